#include "Quorvel/Foundation/Clock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace Quorvel {

namespace {

// Delays arrive as doubles from settings and arithmetic; anything that is not
// a sensible number of seconds runs as soon as possible.
double sanitisedDelay(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return 0;
    return seconds;
}

// A repeating interval of zero would spin; one millisecond is the floor.
constexpr double kMinimumInterval = 0.001;
double sanitisedInterval(double seconds) {
    if (!std::isfinite(seconds) || seconds < kMinimumInterval) return kMinimumInterval;
    return seconds;
}

// QTimer counts whole milliseconds in an int (about 24.8 days).
constexpr double kMaximumTimerSeconds = double(INT_MAX) / 1000.0;

int timerMilliseconds(double seconds) {
    return int(std::ceil(std::min(seconds, kMaximumTimerSeconds) * 1000.0 - 1e-6));
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool onOwnerThread() {
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Runs `fn` on the thread of the application object (the main thread), now
// when already there, else queued.
template <class Fn> void onMainThread(Fn fn) {
    if (onOwnerThread()) {
        fn();
    } else {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
    }
}

// One timer-backed work item. The QTimer owns the item through its slot's
// capture, so a handle that is dropped still runs; the item refers to the
// timer weakly. Work and timer are touched only on the main thread; the
// state is atomic so any thread may ask or cancel.
class TimerItem final : public WorkItem, public std::enable_shared_from_this<TimerItem> {
public:
    enum State { Pending, Ran, Cancelled };

    TimerItem(double seconds, bool repeating, std::function<void()> work)
        : seconds_(seconds), repeating_(repeating), work_(std::move(work)) {}

    void cancel() override {
        int expected = Pending;
        if (!state_.compare_exchange_strong(expected, Cancelled)) return;
        std::weak_ptr<TimerItem> weak = weak_from_this();
        onMainThread([weak] {
            if (auto self = weak.lock()) self->tearDown();
        });
    }
    bool isCancelled() const override { return state_.load() == Cancelled; }
    bool isPending() const override { return state_.load() == Pending; }

    // Creates the timer; main thread only.
    void arm() {
        if (state_.load() != Pending) {
            work_ = nullptr;
            return;
        }
        deadline_ = steadySeconds() + seconds_;
        auto* timer = new QTimer(QCoreApplication::instance());
        timer_ = timer;
        timer->setSingleShot(!repeating_);
        if (repeating_ && seconds_ < 1.0) timer->setTimerType(Qt::PreciseTimer);
        auto self = shared_from_this();
        QObject::connect(timer, &QTimer::timeout, timer, [self] { self->fire(); });
        timer->start(timerMilliseconds(seconds_));
    }

private:
    void fire() {
        if (state_.load() != Pending) return tearDown();
        if (!repeating_) {
            // Delays beyond what one QTimer can count are chained.
            double remaining = deadline_ - steadySeconds();
            if (remaining > 0.0005 && seconds_ > kMaximumTimerSeconds) {
                timer_->start(timerMilliseconds(remaining));
                return;
            }
            int expected = Pending;
            if (!state_.compare_exchange_strong(expected, Ran)) return tearDown();
            auto work = std::move(work_);
            work_ = nullptr;
            tearDown();
            if (work) work();
            return;
        }
        // The work may cancel its own item: run a moved-out copy so its
        // captures stay alive while it runs.
        auto work = std::move(work_);
        work_ = nullptr;
        if (work) work();
        if (state_.load() == Pending) work_ = std::move(work);
    }

    void tearDown() {
        work_ = nullptr;
        if (QTimer* timer = timer_.data()) {
            timer_.clear();
            timer->stop();
            timer->deleteLater(); // releases the capture that owns this item
        }
    }

    double seconds_;
    bool repeating_;
    double deadline_ = 0;
    std::function<void()> work_;
    QPointer<QTimer> timer_;
    std::atomic<int> state_{Pending};
};

class SystemClock final : public Clock {
public:
    QuorvelKit::Date now() const override {
        using namespace std::chrono;
        auto since = duration<double>(system_clock::now().time_since_epoch()).count();
        return QuorvelKit::Date::fromUnix(since);
    }
    double uptime() const override { return steadySeconds(); }
    WorkHandle after(double seconds, std::function<void()> work) override {
        return schedule(sanitisedDelay(seconds), false, std::move(work));
    }
    WorkHandle every(double interval, std::function<void()> work) override {
        return schedule(sanitisedInterval(interval), true, std::move(work));
    }

private:
    static WorkHandle schedule(double seconds, bool repeating, std::function<void()> work) {
        auto item = std::make_shared<TimerItem>(seconds, repeating, std::move(work));
        onMainThread([item] { item->arm(); });
        return item;
    }
};

struct SharedClock {
    std::mutex mutex;
    std::shared_ptr<Clock> installed;
};

SharedClock& sharedClock() {
    static auto* shared = new SharedClock; // outlives every static that may schedule work
    return *shared;
}

Clock& systemClock() {
    static auto* clock = new SystemClock;
    return *clock;
}

} // namespace

Clock& Clock::shared() {
    auto& shared = sharedClock();
    std::lock_guard lock(shared.mutex);
    if (shared.installed) return *shared.installed;
    return systemClock();
}

void Clock::install(std::shared_ptr<Clock> clock) {
    auto& shared = sharedClock();
    std::shared_ptr<Clock> previous;
    {
        std::lock_guard lock(shared.mutex);
        previous = std::exchange(shared.installed, std::move(clock));
    }
    // `previous` is released outside the lock: its destructor may cancel work.
}

// MARK: - Virtual clock

namespace clock_detail {
class VirtualItem;

struct VirtualState {
    using Key = std::pair<double, std::uint64_t>; // (due uptime, order of scheduling)
    mutable std::recursive_mutex mutex;
    double wall = 0;   // unix seconds
    double uptime = 0; // seconds
    std::uint64_t sequence = 0;
    std::map<Key, std::shared_ptr<VirtualItem>> queue;
};

class VirtualItem final : public WorkItem {
public:
    VirtualItem(std::weak_ptr<VirtualState> state, double interval, std::function<void()> work)
        : state_(std::move(state)), interval_(interval), work_(std::move(work)) {}

    void cancel() override {
        auto state = state_.lock();
        std::shared_ptr<VirtualItem> keepAlive;
        std::function<void()> dropped;
        if (state) {
            std::lock_guard lock(state->mutex);
            if (cancelled_ || ran_) return;
            cancelled_ = true;
            auto it = state->queue.find(key_);
            if (it != state->queue.end()) {
                keepAlive = std::move(it->second);
                state->queue.erase(it);
            }
            if (!running_) dropped = std::move(work_);
        } else {
            if (cancelled_ || ran_) return;
            cancelled_ = true;
            dropped = std::move(work_);
        }
        // The captures are released here, outside the lock.
    }
    bool isCancelled() const override { return cancelled_; }
    bool isPending() const override { return !cancelled_ && !ran_; }

    std::weak_ptr<VirtualState> state_;
    VirtualState::Key key_{};
    double interval_; // 0 for a one-shot item
    std::function<void()> work_;
    bool cancelled_ = false;
    bool ran_ = false;
    bool running_ = false;
};

} // namespace clock_detail

using clock_detail::VirtualItem;
struct VirtualClock::State : clock_detail::VirtualState {};

VirtualClock::VirtualClock(QuorvelKit::Date start) : state_(std::make_shared<State>()) {
    state_->wall = start.unixSeconds;
    state_->uptime = 1000;
}

VirtualClock::~VirtualClock() {
    std::map<State::Key, std::shared_ptr<VirtualItem>> queue;
    {
        std::lock_guard lock(state_->mutex);
        queue.swap(state_->queue);
    }
    // Work that never fell due never runs; its handles report it cancelled.
    for (auto& [key, item] : queue) {
        item->cancelled_ = true;
        item->work_ = nullptr;
    }
}

QuorvelKit::Date VirtualClock::now() const {
    std::lock_guard lock(state_->mutex);
    return QuorvelKit::Date::fromUnix(state_->wall);
}

double VirtualClock::uptime() const {
    std::lock_guard lock(state_->mutex);
    return state_->uptime;
}

WorkHandle VirtualClock::after(double seconds, std::function<void()> work) {
    auto item = std::make_shared<VirtualItem>(state_, 0.0, std::move(work));
    std::lock_guard lock(state_->mutex);
    item->key_ = {state_->uptime + sanitisedDelay(seconds), state_->sequence++};
    state_->queue.emplace(item->key_, item);
    return item;
}

WorkHandle VirtualClock::every(double interval, std::function<void()> work) {
    double step = sanitisedInterval(interval);
    auto item = std::make_shared<VirtualItem>(state_, step, std::move(work));
    std::lock_guard lock(state_->mutex);
    item->key_ = {state_->uptime + step, state_->sequence++};
    state_->queue.emplace(item->key_, item);
    return item;
}

void VirtualClock::advance(double seconds) {
    auto state = state_; // the work may destroy this clock's last other owner
    double target;
    {
        std::lock_guard lock(state->mutex);
        target = state->uptime + sanitisedDelay(seconds);
    }
    for (;;) {
        std::shared_ptr<VirtualItem> item;
        std::function<void()> work;
        {
            std::lock_guard lock(state->mutex);
            auto first = state->queue.begin();
            if (first == state->queue.end() || first->first.first > target) break;
            item = std::move(first->second);
            state->queue.erase(first);
            double due = item->key_.first;
            if (due > state->uptime) {
                state->wall += due - state->uptime;
                state->uptime = due;
            }
            if (item->interval_ > 0) {
                // Re-armed before it runs so that the work can cancel itself.
                item->key_ = {due + item->interval_, state->sequence++};
                state->queue.emplace(item->key_, item);
                item->running_ = true;
                work = std::move(item->work_);
            } else {
                item->ran_ = true;
                work = std::move(item->work_);
            }
        }
        if (work) work();
        if (item->interval_ > 0) {
            std::lock_guard lock(state->mutex);
            item->running_ = false;
            if (!item->cancelled_) item->work_ = std::move(work);
        }
        work = nullptr; // released outside the lock
    }
    std::lock_guard lock(state->mutex);
    if (target > state->uptime) {
        state->wall += target - state->uptime;
        state->uptime = target;
    }
}

void VirtualClock::setNow(QuorvelKit::Date date) {
    std::lock_guard lock(state_->mutex);
    state_->wall = date.unixSeconds;
}

int VirtualClock::pendingCount() const {
    std::lock_guard lock(state_->mutex);
    return int(state_->queue.size());
}

} // namespace Quorvel
