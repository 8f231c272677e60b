#pragma once
// Everything that waits goes through a Clock, so tests run on virtual time
// and never sleep. The application uses the system clock (QTimer on the main
// thread); tests install a VirtualClock and advance it by hand.
#include "QuorvelKit/Base/Calendar.h"
#include <functional>
#include <memory>

namespace Quorvel {

// A scheduled piece of work. Cancelling is idempotent; a handle that is
// dropped without cancelling still runs (cancel it to call it off).
class WorkItem {
public:
    virtual ~WorkItem() = default;
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
    virtual bool isPending() const = 0; // scheduled, not yet run, not cancelled
};
using WorkHandle = std::shared_ptr<WorkItem>;

class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time.
    virtual QuorvelKit::Date now() const = 0;
    // Monotonic seconds, for measuring intervals and throttles.
    virtual double uptime() const = 0;
    // Runs `work` once on the main thread after `seconds` (0 = next turn).
    virtual WorkHandle after(double seconds, std::function<void()> work) = 0;
    // Runs `work` every `interval` seconds on the main thread until cancelled.
    virtual WorkHandle every(double interval, std::function<void()> work) = 0;

    // The process-wide clock: the system clock unless a test installed
    // another one. Installing nullptr restores the system clock.
    static Clock& shared();
    static void install(std::shared_ptr<Clock> clock);
};

// A clock for tests: time moves only through advance(), which runs every
// item that falls due, in time order, at its own time.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(QuorvelKit::Date start = QuorvelKit::Date::fromUnix(1'700'000'000));
    ~VirtualClock() override;
    QuorvelKit::Date now() const override;
    double uptime() const override;
    WorkHandle after(double seconds, std::function<void()> work) override;
    WorkHandle every(double interval, std::function<void()> work) override;
    void advance(double seconds);
    void setNow(QuorvelKit::Date date); // jumps wall time without running work
    int pendingCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Main-queue helpers over Clock::shared(), the names the stores use.
namespace MainQueue {
inline WorkHandle after(double seconds, std::function<void()> work) {
    return Clock::shared().after(seconds, std::move(work));
}
inline WorkHandle every(double interval, std::function<void()> work) {
    return Clock::shared().every(interval, std::move(work));
}
} // namespace MainQueue

} // namespace Quorvel
