#pragma once
// A named serial queue: blocking work (file scans, decoding, slow D-Bus
// calls) runs on one worker thread, in the order it was queued. The thread
// starts on the first job and ends after it has been idle for a moment, so
// an idle application holds no extra thread; the destructor finishes the
// jobs already queued and joins the thread.
//
// Results come back to the main thread through postToMain() or the
// async(work, context, done) form, which drops the result when `context`
// was destroyed meanwhile.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace Quorvel {

// Runs `fn` on the main thread on a later turn of its event loop.
void postToMain(std::function<void()> fn);
// As postToMain, but only if `context` still exists when it runs.
void postToMain(QObject* context, std::function<void()> fn);

class SerialQueue {
public:
    // `label` names the worker thread (the kernel keeps 15 bytes of it).
    explicit SerialQueue(std::string label,
                         std::chrono::milliseconds idleTimeout = std::chrono::milliseconds(2000));
    ~SerialQueue(); // runs the queued jobs, then joins; never call it from a job
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    void async(std::function<void()> job);

    // Runs `work` on the queue and hands its result to `done` on the main
    // thread, unless `context` is gone by then.
    template <class Work, class Done> void async(Work work, QObject* context, Done done) {
        using Result = std::invoke_result_t<Work&>;
        QPointer<QObject> guard(context);
        async([work = std::move(work), guard, done = std::move(done)]() mutable {
            if constexpr (std::is_void_v<Result>) {
                work();
                postToMain([guard, done]() mutable {
                    if (guard) done();
                });
            } else {
                auto result = std::make_shared<Result>(work());
                postToMain([guard, done, result]() mutable {
                    if (guard) done(std::move(*result));
                });
            }
        });
    }

    // Whether the worker thread currently exists (for tests and diagnostics).
    bool isRunning() const;
    // Blocks until every job queued so far has finished (tests).
    void waitUntilIdle();

private:
    void run();

    std::string label_;
    std::chrono::milliseconds idleTimeout_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    std::thread worker_;
    bool running_ = false;
    bool busy_ = false;
    bool stopping_ = false;
};

} // namespace Quorvel
