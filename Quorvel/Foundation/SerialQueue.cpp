#include "Quorvel/Foundation/SerialQueue.h"

#include <QLoggingCategory>

#include <exception>

#include <pthread.h>

namespace Quorvel {

Q_LOGGING_CATEGORY(lcQueue, "quorvel.queue")

void postToMain(std::function<void()> fn) {
    auto* app = QCoreApplication::instance();
    if (!app) return; // no event loop will ever run it
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void postToMain(QObject* context, std::function<void()> fn) {
    QPointer<QObject> guard(context);
    postToMain([guard, fn = std::move(fn)] {
        if (guard) fn();
    });
}

SerialQueue::SerialQueue(std::string label, std::chrono::milliseconds idleTimeout)
    : label_(std::move(label)), idleTimeout_(idleTimeout) {}

SerialQueue::~SerialQueue() {
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        worker = std::move(worker_);
    }
    wake_.notify_all();
    if (worker.joinable()) worker.join();
}

void SerialQueue::async(std::function<void()> job) {
    if (!job) return;
    std::unique_lock lock(mutex_);
    jobs_.push_back(std::move(job));
    if (running_) {
        lock.unlock();
        wake_.notify_one();
        return;
    }
    // The previous worker has said it is leaving (running_ is false) and
    // touches nothing after that, so joining it here is quick.
    if (worker_.joinable()) worker_.join();
    running_ = true;
    worker_ = std::thread([this] { run(); });
}

bool SerialQueue::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void SerialQueue::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void SerialQueue::run() {
    std::string name = label_.substr(0, 15);
    pthread_setname_np(pthread_self(), name.c_str());

    std::unique_lock lock(mutex_);
    for (;;) {
        if (jobs_.empty()) {
            idle_.notify_all();
            if (stopping_) break;
            bool woken = wake_.wait_for(lock, idleTimeout_, [this] { return !jobs_.empty() || stopping_; });
            if (!woken) break; // idle: the next job starts a new thread
            continue;
        }
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        // A job that throws is a fault of that job alone: it is logged and
        // the queue goes on, instead of the exception ending the process.
        try {
            job();
        } catch (const std::exception& e) {
            qCCritical(lcQueue) << "a job on" << label_.c_str() << "failed:" << e.what();
        } catch (...) {
            qCCritical(lcQueue) << "a job on" << label_.c_str() << "failed with an unknown exception";
        }
        job = nullptr; // captures are released on the worker, outside the lock
        lock.lock();
        busy_ = false;
    }
    running_ = false;
}

} // namespace Quorvel
