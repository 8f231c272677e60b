/*
 * Derives the time left from whichever optional is set: the end moment while running, the stored
 * remainder while paused, otherwise the full length. Starting and pausing convert one form into
 * the other, so at most one of them is set after either call.
 */
#include "QuorvelKit/Timers/CountdownClock.h"

#include <cmath>
#include <cstdint>

namespace QuorvelKit {

double CountdownClock::remaining(Date at) const {
    if (endsAt) {
        const double left = endsAt->secondsSince(at);
        return std::isfinite(left) && left > 0 ? left : 0;
    }
    return pausedRemaining ? *pausedRemaining : duration;
}

double CountdownClock::progress(Date at) const {
    if (!(duration > 0)) return 0;
    return 1 - remaining(at) / duration;
}

void CountdownClock::start(Date at) {
    // Read before the fields change, since the remainder of a paused clock is cleared below.
    double left = remaining(at);
    if (!(left > 0)) left = duration;
    endsAt = at.adding(left);
    pausedRemaining.reset();
}

void CountdownClock::pause(Date at) {
    // Must come before endsAt is cleared, or the full length would be stored in place of the time
    // left.
    pausedRemaining = remaining(at);
    endsAt.reset();
}

void CountdownClock::reset(std::optional<double> newDuration) {
    if (newDuration) duration = *newDuration;
    endsAt.reset();
    pausedRemaining.reset();
}

namespace {
void appendTwo(std::string& out, std::int64_t v) {
    out += char('0' + v / 10 % 10);
    out += char('0' + v % 10);
}
} // namespace

std::string CountdownClock::text(double seconds) {
    // Beyond about 3000 years the figure means nothing; keep the integer sane.
    if (!std::isfinite(seconds) || seconds <= 0) return "00:00";
    // Rounding up comes before the hour test, so 3599.5 reads "1:00:00" and 0.2 reads "00:01".
    const double up = std::ceil(std::min(seconds, 1e11));
    const auto s = static_cast<std::int64_t>(up);
    std::string out;
    if (s < 3600) {
        appendTwo(out, s / 60 % 60);
        out += ':';
        appendTwo(out, s % 60);
        return out;
    }
    out = std::to_string(s / 3600);
    out += ':';
    appendTwo(out, s / 60 % 60);
    out += ':';
    appendTwo(out, s % 60);
    return out;
}

} // namespace QuorvelKit
