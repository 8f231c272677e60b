/*
 * Runs a TimersStore on a virtual clock and checks what comes out of it: its own state, the end
 * time and flash texts it passes to LiveStatus, and the sounds it asks ThemeSound for. The fixture
 * swaps in the clock and a sound recorder before it builds the store and takes them out after the
 * store is gone. Each test then starts, pauses or skips timers and moves the clock by hand, so
 * ends fall at exact instants and nothing waits in real time.
 */
#include "Quorvel/Tools/Timers/TimersStore.h"
#include "Quorvel/Platform/ThemeSound.h"
#include "Quorvel/Shell/LiveStatus.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Quorvel;
using Mode = TimersStore::Mode;
using Phase = TimersStore::Phase;
using QuorvelKit::Date;

namespace {
struct TimersStoreTest : ::testing::Test {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    LiveStatus live;
    std::unique_ptr<TimersStore> store;
    QStringList sounds;
    QStringList flashes;
    Date t0;

    void SetUp() override {
        Clock::install(clock);
        t0 = clock->now();
        ThemeSound::install([this](const QString& id) { sounds << id; });
        // The signal also comes when a flash is cleared, so an empty value is passed over and the
        // list holds just the texts that were shown.
        QObject::connect(&live, &LiveStatus::flashChanged, [this] {
            if (live.flash()) flashes << *live.flash();
        });
        store = std::make_unique<TimersStore>(live);
    }
    void TearDown() override {
        // The store goes first, while the clock and the sound handler it may still use are in
        // place. The handler captures this fixture, so it must not outlive the test.
        store.reset();
        ThemeSound::install({});
        Clock::install(nullptr);
    }
    Date now() const { return clock->now(); }
};
} // namespace

TEST_F(TimersStoreTest, StartsFreshWithNoTicker) {
    EXPECT_EQ(store->mode(), Mode::pomodoro);
    EXPECT_EQ(store->phase(), Phase::focus);
    EXPECT_EQ(store->pomodoro(), QuorvelKit::CountdownClock(1500));
    EXPECT_EQ(store->countdown(), QuorvelKit::CountdownClock(600));
    EXPECT_EQ(store->countdownMinutes(), 10);
    EXPECT_FALSE(store->hasTicker());
    EXPECT_EQ(clock->pendingCount(), 0);
    EXPECT_FALSE(live.timerEndsAt());
}

TEST_F(TimersStoreTest, FocusRunsOutPlaysFlashesAndLeavesAnIdleRest) {
    store->toggle();
    EXPECT_TRUE(store->isRunning());
    EXPECT_EQ(live.timerEndsAt(), t0.adding(1500));
    EXPECT_TRUE(store->hasTicker());
    // Half a second is left of the 1500 s here, so a sound at this point would mean the phase
    // ended early.
    clock->advance(1499.5);
    EXPECT_TRUE(sounds.isEmpty());
    clock->advance(0.5);
    EXPECT_EQ(sounds, QStringList{QString::fromLatin1(TimersStore::kEndSound)});
    EXPECT_EQ(flashes, QStringList{QStringLiteral("Time's up")});
    EXPECT_EQ(store->sessions(), 1);
    EXPECT_EQ(store->phase(), Phase::rest);
    EXPECT_EQ(store->pomodoro(), QuorvelKit::CountdownClock(300));
    EXPECT_FALSE(live.timerEndsAt());
    EXPECT_FALSE(store->hasTicker());
    EXPECT_EQ(clock->pendingCount(), 1); // only the flash's own clearing

    // A rest that runs out adds no session and leaves an idle focus.
    store->toggle();
    clock->advance(300);
    EXPECT_EQ(store->sessions(), 1);
    EXPECT_EQ(store->phase(), Phase::focus);
    EXPECT_EQ(store->pomodoro(), QuorvelKit::CountdownClock(1500));
}

TEST_F(TimersStoreTest, NearestEndMovesBetweenTimersAndStopwatchNeverTicks) {
    store->setMode(Mode::stopwatch);
    store->toggle();
    EXPECT_FALSE(store->hasTicker());
    EXPECT_FALSE(live.timerEndsAt());

    // 90 s is a minute and a half, and the minutes setting rounds up to 2. The countdown itself
    // still runs for 90 s.
    store->startCountdown(90);
    EXPECT_EQ(store->countdownMinutes(), 2);
    store->resume(Mode::pomodoro);
    EXPECT_EQ(live.timerEndsAt(), t0.adding(90));
    // The spy is set up after both timers have started, so it sees a single change: from t0 + 90
    // to t0 + 1500 when the countdown ends.
    QSignalSpy endSpy(&live, &LiveStatus::timerEndsAtChanged);
    clock->advance(90);
    EXPECT_EQ(live.timerEndsAt(), t0.adding(1500));
    EXPECT_EQ(store->countdown(), QuorvelKit::CountdownClock(120)); // idle at the minutes setting
    EXPECT_EQ(endSpy.count(), 1);
    // The stopwatch is still running after this pause, yet it has no end to wait for, so neither
    // the ticker nor a published end time remains.
    store->pause(Mode::pomodoro);
    EXPECT_FALSE(live.timerEndsAt());
    EXPECT_FALSE(store->hasTicker());
    EXPECT_EQ(store->pausedMode(), Mode::pomodoro);
}

TEST_F(TimersStoreTest, BothEndingInOneTickPlayTwice) {
    // Focus lengths are given in minutes and countdown lengths in seconds, so both timers end at
    // 60 s. The sound belongs to each timer rather than to the tick, while only the focus adds a
    // session.
    store->startFocus(1);
    store->startCountdown(60);
    clock->advance(60);
    EXPECT_EQ(sounds.size(), 2);
    EXPECT_EQ(store->sessions(), 1);
    EXPECT_FALSE(store->hasTicker());
}

TEST_F(TimersStoreTest, SkipCountsAndStartsOnlyWhatRan) {
    store->toggle();
    // The argument says whether the next phase starts at once. The focus was running, so the rest
    // runs too and ends 300 s from now.
    store->advancePhase(store->pomodoro().isRunning());
    EXPECT_EQ(store->sessions(), 1);
    EXPECT_EQ(store->phase(), Phase::rest);
    EXPECT_EQ(store->pomodoro().endsAt, now().adding(300));

    // The reset drops the running rest and goes back to a focus phase, which is why the skip below
    // counts a second session.
    store->reset(Mode::pomodoro);
    EXPECT_EQ(store->sessions(), 1); // reset keeps the count
    store->toggle();
    clock->advance(100);
    store->toggle(); // paused focus
    // A focus paused with 1400 s left still counts as a session, but the rest after it stays idle
    // at its full 300 s.
    store->advancePhase(store->pomodoro().isRunning());
    EXPECT_EQ(store->sessions(), 2);
    EXPECT_EQ(store->pomodoro(), QuorvelKit::CountdownClock(300));

    store->advancePhase(false); // skipping an idle rest
    EXPECT_EQ(store->sessions(), 2);
    EXPECT_EQ(store->phase(), Phase::focus);
}

TEST_F(TimersStoreTest, CountdownMinutesClampAndSpareARunningCountdown) {
    // The setting is held between 1 and 600 minutes, and an idle countdown follows it directly: 25
    // becomes 1500 s.
    const struct { int in, stored; } cases[] = {{0, 1}, {-5, 1}, {601, 600}, {25, 25}};
    for (const auto& c : cases) {
        store->setCountdownMinutes(c.in);
        EXPECT_EQ(store->countdownMinutes(), c.stored);
        EXPECT_EQ(store->countdown(), QuorvelKit::CountdownClock(c.stored * 60.0));
    }
    store->setMode(Mode::countdown);
    store->toggle();
    const auto end = store->countdown().endsAt;
    store->setCountdownMinutes(5);
    EXPECT_EQ(store->countdown().endsAt, end);
    store->toggle(); // paused: a new setting drops the remainder
    store->setCountdownMinutes(7);
    EXPECT_EQ(store->countdown(), QuorvelKit::CountdownClock(420));
}

TEST_F(TimersStoreTest, RequestsClampTheirLengths) {
    // The length is held between 1 s and 36000 s, and the minutes setting is taken from the held
    // value: 100000 s becomes 36000 s, which is 600 minutes.
    const struct {
        int seconds;
        double length;
        int minutes;
    } cases[] = {{0, 1, 1}, {90, 90, 2}, {100000, 36000, 600}};
    for (const auto& c : cases) {
        store->startCountdown(c.seconds);
        EXPECT_EQ(store->mode(), Mode::countdown);
        EXPECT_EQ(store->countdown().endsAt, now().adding(c.length));
        EXPECT_EQ(store->countdownMinutes(), c.minutes);
    }
    store->startFocus(0);
    EXPECT_EQ(store->pomodoro().endsAt, now().adding(60));
    store->startFocus(1000);
    EXPECT_EQ(store->pomodoro().endsAt, now().adding(36000));
}

TEST_F(TimersStoreTest, RunningAndPausedModes) {
    store->setMode(Mode::countdown);
    store->toggle();
    store->resume(Mode::pomodoro);
    store->setMode(Mode::countdown);
    // With two timers running, the mode on show wins. Once the idle stopwatch is shown and the
    // countdown paused, the pomodoro is the one left to report.
    EXPECT_EQ(store->runningMode(), Mode::countdown);
    store->setMode(Mode::stopwatch);
    store->pause(Mode::countdown);
    EXPECT_EQ(store->runningMode(), Mode::pomodoro);
    store->reset(Mode::countdown);
    store->pause(Mode::pomodoro);
    store->reset(Mode::pomodoro);
    // A reset timer is idle, not paused, so after both resets no mode is reported.
    EXPECT_FALSE(store->pausedMode());
    store->toggle(); // stopwatch
    clock->advance(3);
    store->toggle();
    EXPECT_EQ(store->pausedMode(), Mode::stopwatch);
    EXPECT_DOUBLE_EQ(store->stopwatchElapsed(now()), 3);
    store->toggle();
    store->reset(Mode::stopwatch);
    EXPECT_FALSE(store->stopwatchStart());
    EXPECT_EQ(store->stopwatchAccum(), 0);
}

TEST_F(TimersStoreTest, ASnapshotRestoredLateFinishesOnTheNextTick) {
    store->startCountdown(30);
    const auto snapshot = store->snapshot();
    store->reset(Mode::countdown);
    EXPECT_FALSE(store->hasTicker());
    clock->setNow(now().adding(120)); // the computer slept past the end
    store->restore(snapshot);
    // Restoring takes the state over as it was, even though its end is already 90 s in the past.
    // The finish is left to the ticker, which handles it once, with one sound.
    EXPECT_EQ(store->snapshot(), snapshot);
    EXPECT_TRUE(store->hasTicker());
    clock->advance(0.5);
    EXPECT_EQ(sounds.size(), 1);
    EXPECT_FALSE(store->countdown().isRunning());
}
