#pragma once
// One countdown: a fixed length, the wall-clock moment it reaches zero
// while it runs, and what was left when it was paused. Pure arithmetic: the
// moment is always passed in, so the same inputs give the same answer.
#include "QuorvelKit/Base/Calendar.h"

#include <optional>
#include <string>

namespace QuorvelKit {

struct CountdownClock {
    double duration = 0;                   // seconds; the idle time and a fresh run's length
    std::optional<Date> endsAt;            // present exactly while it runs
    std::optional<double> pausedRemaining; // present while paused

    CountdownClock() = default;
    explicit CountdownClock(double length) : duration(length) {}

    // Stays true after the end has passed until the owner acts on it.
    bool isRunning() const { return endsAt.has_value(); }
    bool isPaused() const { return pausedRemaining.has_value(); }
    // Running: time to the end, floored at 0; else the paused remainder or
    // the full length.
    double remaining(Date at) const;
    // 1 − remaining / duration, unclamped; 0 when the length is not positive.
    double progress(Date at) const;
    // Idle runs the full length, paused resumes, running keeps its end, and
    // a clock with nothing left starts over with the full length.
    void start(Date at);
    // Keeps the time left at that moment (0 once the end has passed).
    void pause(Date at);
    // Idle again, with a new length when one is given.
    void reset(std::optional<double> newDuration = std::nullopt);

    // "MM:SS" below an hour, "H:MM:SS" from it, seconds rounded up; ASCII
    // digits whatever the locale. Negative or undefined values read 00:00.
    static std::string text(double seconds);

    friend bool operator==(const CountdownClock&, const CountdownClock&) = default;
};

} // namespace QuorvelKit
