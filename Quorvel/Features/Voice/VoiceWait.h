#pragma once
// Bounded waits for the voice skills, on the main thread and the shared
// clock (so tests run them on virtual time):
//
//   until(store, &Store::changed, getter, limit, condition)
//       true when a value of the store satisfied the condition before the
//       limit passed, false otherwise. The current value is tested first,
//       at the next turn of the main queue; pass `nextChange` to wait for a
//       change instead (any later signal then ends the wait).
//   result(limit, operation)
//       the operation's result when it finished within the limit, nothing
//       otherwise. The operation is not cancelled: it runs to its end and
//       its effects remain; only a late result is dropped.
//
// The waiting caller is resumed exactly once, by whichever comes first. A
// limit of zero or less is zero; values a store emits are tested at the next
// turn of the main queue, with the value it held when it signalled. A store
// is expected to signal on every reload that completes, also when the value
// stayed the same, so a waiter never sits out its limit for nothing.
#include "Quorvel/Foundation/Clock.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <cmath>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace Quorvel::VoiceWait {

// Waits longer than this are cut to it (also for an infinite or NaN limit,
// which reads as zero).
inline constexpr double kLongestLimit = 1.0e9;

inline double boundedLimit(double seconds) {
    if (!(seconds > 0)) return 0;
    return std::min(seconds, kLongestLimit);
}

enum class Start { currentValue, nextChange };

// One wait: resumed once, by the first finish().
template <class T> class Gate : public std::enable_shared_from_this<Gate<T>> {
public:
    void finish(std::optional<T> value) {
        if (subscription) QObject::disconnect(subscription);
        subscription = {};
        if (finished_) return;
        finished_ = true;
        value_ = std::move(value);
        if (timeout) timeout->cancel();
        timeout.reset();
        if (waiter_) std::exchange(waiter_, {}).resume();
    }
    bool finished() const { return finished_; }

    struct Awaiter {
        std::shared_ptr<Gate> gate;
        bool await_ready() const noexcept { return gate->finished_; }
        void await_suspend(std::coroutine_handle<> h) noexcept { gate->waiter_ = h; }
        std::optional<T> await_resume() { return std::move(gate->value_); }
    };
    Awaiter wait() { return Awaiter{this->shared_from_this()}; }

    QMetaObject::Connection subscription;
    WorkHandle timeout;

private:
    std::coroutine_handle<> waiter_;
    std::optional<T> value_;
    bool finished_ = false;
};

// Sleeps on the shared clock.
QCoro::Task<> sleep(double seconds);

template <class Store, class Signal, class Getter, class Condition>
QCoro::Task<bool> until(Store* store, Signal signal, Getter current, double within, Condition condition,
                        Start start = Start::currentValue) {
    using Value = std::decay_t<decltype(current())>;
    auto gate = std::make_shared<Gate<bool>>();
    auto test = [gate, condition](Value value) {
        MainQueue::after(0, [gate, condition, value = std::move(value)] {
            if (!gate->finished() && condition(value)) gate->finish(true);
        });
    };
    if (store) {
        gate->subscription =
            QObject::connect(store, signal, store, [store, current, test] { test(current()); });
        if (start == Start::currentValue) test(current());
    }
    gate->timeout = MainQueue::after(boundedLimit(within), [gate] { gate->finish(false); });
    const std::optional<bool> met = co_await gate->wait();
    co_return met.value_or(false);
}

namespace Detail {
// Owns the task in its own frame, so it may run on after the caller let go.
template <class T> QCoro::Task<> deliver(QCoro::Task<T> task, std::shared_ptr<Gate<T>> gate) {
    T value = co_await task;
    gate->finish(std::move(value));
}
} // namespace Detail

template <class T>
QCoro::Task<std::optional<T>> result(double within, std::function<QCoro::Task<T>()> operation) {
    auto gate = std::make_shared<Gate<T>>();
    gate->timeout = MainQueue::after(boundedLimit(within), [gate] { gate->finish(std::nullopt); });
    if (operation) {
        // Runs on by itself: the gate keeps the first of the two outcomes.
        Detail::deliver<T>(operation(), gate);
    }
    co_return co_await gate->wait();
}

} // namespace Quorvel::VoiceWait
