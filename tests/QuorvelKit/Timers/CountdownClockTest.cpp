/*
 * Checks a countdown that stores either an end instant while running or the seconds left while
 * paused, and derives remaining time and progress from a time passed in. Starting turns seconds
 * left into an end instant and pausing turns it back, so the two fields must never drift apart.
 * The text form is tested on its own from plain seconds.
 */
#include "QuorvelKit/Timers/CountdownClock.h"
#include <gtest/gtest.h>

#include <limits>

using namespace QuorvelKit;

namespace {
const Date t0 = Date::fromUnix(1'700'000'000);
}

TEST(CountdownClock, TextTable) {
    // Seconds round up before formatting, so 00:00 appears only when no time is left: 59.01
    // becomes 60 and shows 01:00. Negative and non-finite input shows 00:00.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},
        {0.2, "00:01"},
        {59.01, "01:00"},
        {59.5, "01:00"},
        {600, "10:00"},
        {3599, "59:59"},
        {3599.01, "1:00:00"},
        {3599.4, "1:00:00"},
        {3600, "1:00:00"},
        {5025, "1:23:45"},
        {36000, "10:00:00"},
        {90000, "25:00:00"},
        {-5, "00:00"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00"},
        {std::numeric_limits<double>::infinity(), "00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountdownClock::text(c.seconds), c.text) << c.seconds;
}

TEST(CountdownClock, RunsPausesAndResumes) {
    CountdownClock clock(600);
    EXPECT_FALSE(clock.isRunning());
    EXPECT_EQ(clock.remaining(t0), 600);
    EXPECT_EQ(clock.progress(t0), 0);

    clock.start(t0);
    ASSERT_TRUE(clock.endsAt);
    EXPECT_EQ(*clock.endsAt, t0.adding(600));
    EXPECT_DOUBLE_EQ(clock.remaining(t0.adding(150)), 450);
    // A quarter of the length has passed: 150 / 600.
    EXPECT_DOUBLE_EQ(clock.progress(t0.adding(150)), 0.25);

    // Starting a running clock keeps its end.
    clock.start(t0.adding(100));
    EXPECT_EQ(*clock.endsAt, t0.adding(600));

    clock.pause(t0.adding(200));
    EXPECT_FALSE(clock.endsAt);
    EXPECT_EQ(clock.pausedRemaining, 400);
    EXPECT_EQ(clock.remaining(t0.adding(10'000)), 400);

    clock.start(t0.adding(1000));
    // The new end is the start time plus the 400 seconds saved by the pause; the 800 seconds spent
    // paused do not count.
    EXPECT_EQ(*clock.endsAt, t0.adding(1400));
    EXPECT_FALSE(clock.pausedRemaining);
}

TEST(CountdownClock, EndAndAfter) {
    CountdownClock clock(60);
    clock.start(t0);
    const Date end = t0.adding(60);
    EXPECT_EQ(clock.remaining(end), 0);
    EXPECT_EQ(clock.progress(end), 1);
    // Reaching zero does not stop the clock; it counts as running until it is paused or reset.
    EXPECT_TRUE(clock.isRunning());
    EXPECT_EQ(clock.remaining(end.adding(3600)), 0);

    CountdownClock restarted = clock;
    restarted.start(end.adding(3600)); // nothing left: the full length again
    EXPECT_EQ(*restarted.endsAt, end.adding(3660));

    clock.pause(end.adding(5));
    // Pausing five seconds late stores 0, not -5, and the next start takes 0 as finished and runs
    // the full 60 again.
    EXPECT_EQ(clock.pausedRemaining, 0);
    clock.start(end.adding(10));
    EXPECT_EQ(*clock.endsAt, end.adding(70));
}

TEST(CountdownClock, IdlePauseZeroLengthAndReset) {
    CountdownClock idle(300);
    idle.pause(t0);
    EXPECT_EQ(idle.pausedRemaining, 300);

    CountdownClock empty(0);
    EXPECT_EQ(empty.progress(t0), 0);
    empty.start(t0);
    // A zero length would mean 0 / 0, so progress stays 0 even after the start.
    EXPECT_EQ(empty.progress(t0.adding(5)), 0);

    CountdownClock clock(300);
    clock.start(t0);
    clock.reset();
    // Equality with a new clock shows that no end or saved remainder survives the reset.
    EXPECT_EQ(clock, CountdownClock(300));
    clock.pause(t0);
    clock.reset(90);
    EXPECT_EQ(clock, CountdownClock(90));
}
