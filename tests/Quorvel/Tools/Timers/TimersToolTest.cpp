/*
 * Checks how the timers look and behave on screen, in three layers. The static functions of
 * TimersTool and TimerRing turn a store and a moment into texts, ring values and tick times, and
 * are tested without a widget. TimersTool and TimerCard are then shown and driven by clicks, keys
 * and the virtual clock, with the store as the state behind them; the card learns of it through
 * LiveStatus alone. The motion tests step animation frames by hand, apart from the virtual clock,
 * and expect the frame driver to go idle once a movement has settled.
 */
#include "Quorvel/Tools/Timers/TimerCard.h"
#include "Quorvel/Tools/Timers/TimersTool.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Platform/ThemeSound.h"
#include "Quorvel/Shell/LiveStatus.h"

#include "tests/support/MotionFixture.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"
#include "Quorvel/Foundation/KeyboardFocus.h"

#include <QTest>
#include <memory>
#include <gtest/gtest.h>

using namespace Quorvel;
namespace UserInput = QuorvelTest::UserInput;
using Mode = TimersStore::Mode;
using QuorvelKit::Date;

namespace {
struct TimersToolTest : ::testing::Test {
    std::shared_ptr<VirtualClock> clock =
        std::make_shared<VirtualClock>(Date::fromUnix(1'773'000'000)); // a whole second
    LiveStatus live;
    std::unique_ptr<TimersStore> store;
    void SetUp() override {
        Clock::install(clock);
        // Sounds go to an empty handler, so a timer that ends in a test does not reach the real
        // sound output.
        ThemeSound::install([](const QString&) {});
        store = std::make_unique<TimersStore>(live);
    }
    void TearDown() override {
        store.reset();
        ThemeSound::install({});
        Clock::install(nullptr);
    }
    Date now() const { return clock->now(); }
};
} // namespace

TEST_F(TimersToolTest, DialValuesPerMode) {
    // Idle countdown: full ring, ready.
    store->setMode(Mode::countdown);
    auto s = TimersTool::dialState(*store, now());
    EXPECT_EQ(s, (TimersDialState{QStringLiteral("10:00"), 1, QStringLiteral("Countdown")}));
    EXPECT_EQ(TimersTool::statusNote(*store), QStringLiteral("Ready"));
    EXPECT_EQ(TimersTool::countdownStat(*store, now()).title, QStringLiteral("Start now, ends"));

    // A paused focus phase with 754.2 s left.
    store->setMode(Mode::pomodoro);
    store->toggle();
    // The remaining 754.2 s is rounded up to 755 for the text, giving 12:35, while the ring uses
    // the exact value: 754.2 / 1500 = 0.5028.
    clock->advance(1500 - 754.2);
    store->toggle();
    s = TimersTool::dialState(*store, now());
    EXPECT_EQ(s.text, QStringLiteral("12:35"));
    EXPECT_NEAR(s.progress, 0.5028, 1e-9);
    EXPECT_EQ(s.caption, QStringLiteral("Focus"));
    EXPECT_EQ(TimersTool::statusNote(*store), QStringLiteral("Paused"));

    // The stopwatch fills its ring once a minute.
    store->setMode(Mode::stopwatch);
    store->toggle();
    const Date start = now();
    // The stopwatch rounds down, so 59.9 s reads 00:59 and fills 59/60 of the ring. Progress
    // counts whole turns and is not wrapped here: 120 s gives 2. The moment is passed in, so the
    // clock need not move.
    const struct {
        double at;
        const char* text;
        double progress;
    } cases[] = {{59.9, "00:59", 59.0 / 60},
                 {60, "01:00", 1},
                 {61, "01:01", 61.0 / 60},
                 {120, "02:00", 2},
                 {3723, "1:02:03", 3723.0 / 60}};
    for (const auto& c : cases) {
        s = TimersTool::dialState(*store, start.adding(c.at));
        EXPECT_EQ(s.text, c.text);
        EXPECT_DOUBLE_EQ(s.progress, c.progress);
    }
    EXPECT_EQ(TimersTool::statusNote(*store), QStringLiteral("Running"));
}

TEST_F(TimersToolTest, SmallTexts) {
    const struct {
        int minutes;
        const char* text;
    } durations[] = {{0, "0m"}, {50, "50m"}, {75, "1h 15m"}, {120, "2h 0m"}, {300, "5h 0m"}};
    for (const auto& d : durations)
        EXPECT_EQ(TimersTool::durationText(d.minutes), d.text);
    // The dots fill in rounds of four. A finished round stays full, so 4 and 8 sessions both show
    // four dots, and the fifth session starts again at one.
    const int dots[][2] = {{0, 0}, {3, 3}, {4, 4}, {5, 1}, {8, 4}};
    for (const auto& d : dots)
        EXPECT_EQ(TimersTool::filledDots(d[0]), d[1]) << d[0];
    // Exactly one turn is drawn as a full ring. Past that only the part of the current turn is
    // left, so 1.25 gives 0.25 and 2 gives 0, and a negative value is held at 0.
    EXPECT_DOUBLE_EQ(TimerRing::shownFraction(1), 1);
    EXPECT_DOUBLE_EQ(TimerRing::shownFraction(1.25), 0.25);
    EXPECT_DOUBLE_EQ(TimerRing::shownFraction(2), 0);
    EXPECT_DOUBLE_EQ(TimerRing::shownFraction(-1), 0);
    EXPECT_FALSE(TimerRing::showsDot(0.002));
    EXPECT_TRUE(TimerRing::showsDot(0.0021));
}

TEST_F(TimersToolTest, TicksAlignJustAfterTheShownSecondChanges) {
    // A stopwatch that ran 10.4 s and is resumed at a whole second.
    store->setMode(Mode::stopwatch);
    store->toggle();
    clock->advance(10.4);
    store->toggle();
    clock->setNow(Date::fromUnix(1'773'000'100));
    store->toggle();
    const Date anchor = TimersTool::tickAnchor(*store, now());
    // At 10.4 s the shown second changes in 0.6 s. The tick comes 0.02 s after that, so the text
    // read then is already the new one.
    EXPECT_NEAR(TimersTool::nextTick(anchor, now()).secondsSince(now()), 0.62, 1e-6);
    // A countdown that ends half a second past a whole second.
    store->setMode(Mode::countdown);
    store->startCountdown(600);
    // Moving the clock back puts the end 600.5 s away. The shown second changes in 0.5 s, and the
    // same 0.02 s is added.
    clock->setNow(now().adding(-0.5));
    EXPECT_NEAR(TimersTool::nextTick(TimersTool::tickAnchor(*store, now()), now()).secondsSince(now()), 0.52,
                1e-6);
}

TEST_F(TimersToolTest, ToolDrivesTheStoreAndTicksOnlyWhileRunningOnScreen) {
    TimersTool tool(*store);
    tool.resize(640, 240);
    tool.show();
    EXPECT_EQ(tool.primaryTitle(), QStringLiteral("Start"));
    EXPECT_FALSE(tool.isTicking());
    EXPECT_TRUE(tool.skipButton()->isVisible());
    EXPECT_EQ(tool.skipTitle(), QStringLiteral("Skip to break"));

    // A click anywhere in the tool (here on the dial) asks for the keyboard
    // and gives the tool the focus, so Space reaches it through the window.
    int requests = 0;
    // Adding the bool counts just the calls that ask to take the keyboard. The handler refers to a
    // local variable, so it is removed again before the test ends.
    KeyboardFocus::setHandler([&](bool take, QWidget*) { requests += take; });
    UserInput::clickAt(tool.dial(), tool.dial()->rect().center());
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(tool.hasFocus());
    UserInput::key(&tool, Qt::Key_Space);
    EXPECT_TRUE(store->isRunning());
    EXPECT_EQ(tool.primaryTitle(), QStringLiteral("Pause"));
    EXPECT_TRUE(tool.isTicking());
    // The extra 0.02 s reaches the tick that follows the change of second. 1498.98 s are left,
    // which rounds up to 1499, or 24:59.
    clock->advance(1.02);
    EXPECT_EQ(tool.dial()->state().text, QStringLiteral("24:59"));

    // The focus was running, so the skip counts it and starts the break at once, at its full 300
    // s.
    UserInput::click(tool.skipButton());
    EXPECT_EQ(store->sessions(), 1);
    EXPECT_EQ(requests, 2) << "a press on a button of the tool asks for the keyboard too";
    KeyboardFocus::setHandler({});
    EXPECT_EQ(tool.dial()->state().text, QStringLiteral("05:00"));
    EXPECT_EQ(tool.dial()->state().caption, QStringLiteral("Break"));
    EXPECT_EQ(tool.skipTitle(), QStringLiteral("Skip to focus"));

    // Switching to the stopwatch leaves the focus timer running.
    tool.modeChips()->clickChip(2);
    EXPECT_EQ(store->mode(), Mode::stopwatch);
    EXPECT_TRUE(store->pomodoro().isRunning());
    EXPECT_FALSE(tool.skipButton()->isVisible());
    // Ticking follows the mode on show. The stopwatch is idle, so the tool rests although the
    // pomodoro clock runs on in the store.
    EXPECT_FALSE(tool.isTicking());

    tool.modeChips()->clickChip(1);
    tool.presetChips()->clickChip(3);
    EXPECT_EQ(store->countdownMinutes(), 25);
    UserInput::click(tool.resetButton());
    UserInput::click(tool.resetButton());
    EXPECT_EQ(tool.resetSpins(), 2);
    UserInput::click(tool.minutesStepper()->plusButton());
    EXPECT_EQ(store->countdownMinutes(), 26);
    // 26 minutes matches no preset, so the chips must drop their selection instead of keeping 25
    // marked.
    EXPECT_FALSE(tool.presetChips()->selectedIndex());
    store->setCountdownMinutes(1);
    // One minute is the lowest setting, so there is nothing left to step down to.
    EXPECT_FALSE(tool.minutesStepper()->minusButton()->isEnabled());
    store->toggle();
    EXPECT_FALSE(tool.presetChips()->isEnabled());
    EXPECT_TRUE(tool.dial()->note().startsWith(QStringLiteral("Ends ")));

    // The countdown is still running in the store; being hidden is enough to stop the tool's own
    // ticks.
    tool.hide();
    EXPECT_FALSE(tool.isTicking());
}

TEST_F(TimersToolTest, HomeCardCountsDownOnlyWhileATimerRuns) {
    TimerCard card(live);
    card.resize(150, 80);
    card.show();
    EXPECT_EQ(card.figure(), QStringLiteral("25:00"));
    EXPECT_EQ(card.caption(), QStringLiteral("Start a focus session"));
    EXPECT_FALSE(card.isTicking());
    // 3725 s is 1 h, 2 min and 5 s. The card follows the running timer without being told by the
    // test, as it listens to the LiveStatus it shares with the store.
    store->startCountdown(3725);
    EXPECT_EQ(card.figure(), QStringLiteral("1:02:05"));
    EXPECT_EQ(card.caption(), QStringLiteral("Running"));
    EXPECT_TRUE(card.isTicking());
    clock->advance(5);
    EXPECT_EQ(card.figure(), QStringLiteral("1:02:00"));
    store->pause(Mode::countdown);
    // A paused timer does not stay on the card: it returns to the focus length, not to the 3720 s
    // that were left.
    EXPECT_EQ(card.figure(), QStringLiteral("25:00"));
    EXPECT_FALSE(card.isTicking());
}

namespace {
struct TimersMotionTest : MotionFixture {
    const QColor accent{0xFF, 0x9F, 0x0A};
};
} // namespace

TEST_F(TimersMotionTest, ChangedDigitsRollInTheCountingDirectionAndSettle) {
    TimersDial dial(accent);
    dial.resize(260, 260);
    dial.setState({QStringLiteral("10:00"), 1, QStringLiteral("Countdown")}, false, QStringLiteral("Ready"));
    EXPECT_FALSE(dial.isRolling()); // the first values are drawn as they are
    // The last row also changes the length of the text, from seven characters to five, so the roll
    // must cope with digits that have no partner.
    const struct {
        bool down;
        const char* from;
        const char* to;
    } cases[] = {{true, "10:00", "09:59"}, {false, "00:59", "01:00"}, {true, "1:00:00", "59:59"}};
    for (const auto& c : cases) {
        dial.setCountsDown(c.down);
        dial.setState({QString::fromLatin1(c.from), 0.5, QStringLiteral("Countdown")}, true,
                      QStringLiteral("Running"));
        // Lets any roll into the starting text finish, so that the roll checked below begins from
        // that text and not from the previous row's.
        frames_->run(2);
        dial.setState({QString::fromLatin1(c.to), 0.5, QStringLiteral("Countdown")}, true,
                      QStringLiteral("Running"));
        EXPECT_TRUE(dial.isRolling()) << c.to;
        EXPECT_EQ(dial.rollingFrom(), QString::fromLatin1(c.from));
        // Short enough to catch the roll on its way, strictly between its start at 0 and its end
        // at 1.
        frames_->run(0.05);
        EXPECT_GT(dial.digitRoll(), 0);
        EXPECT_LT(dial.digitRoll(), 1);
        // Mid-roll, both lengths: a picture to look at.
        Testing::saveWidgetPicture(dial, QStringLiteral("timers"),
                                   QStringLiteral("dial-rolling-") +
                                       QString::fromLatin1(c.to).remove(QLatin1Char(':')));
        frames_->run(2);
        EXPECT_FALSE(dial.isRolling());
        EXPECT_FALSE(driver().isTicking());
    }
    // The same text again rolls nothing; under Reduce Motion nothing rolls.
    dial.setState({QStringLiteral("59:59"), 0.4, QStringLiteral("Countdown")}, false,
                  QStringLiteral("Paused"));
    EXPECT_FALSE(dial.isRolling());
    driver().setReduceMotion(true);
    dial.setState({QStringLiteral("59:58"), 0.4, QStringLiteral("Countdown")}, true,
                  QStringLiteral("Running"));
    EXPECT_FALSE(dial.isRolling());
    // No frame has run since the ring's value went from 0.5 to 0.4, so the driver has to be idle
    // at once, not after a movement has played out.
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(TimersMotionTest, RingGlidesLinearlyWhileRunningAndSpringsOtherwise) {
    TimersDial dial(accent);
    dial.resize(260, 260);
    dial.setState({QStringLiteral("05:00"), 0.5, QStringLiteral("Break")}, false, QStringLiteral("Ready"));
    // Running: half of the step after half a second.
    dial.setState({QStringLiteral("04:57"), 0.49, QStringLiteral("Break")}, true, QStringLiteral("Running"));
    frames_->run(0.5);
    // While running, the ring takes one second per step at an even pace, so the drop from 0.5 to
    // 0.49 stands at 0.495 halfway.
    EXPECT_NEAR(dial.drawnProgress(), 0.495, 5e-4);
    frames_->run(1);
    EXPECT_DOUBLE_EQ(dial.drawnProgress(), 0.49);
    EXPECT_FALSE(driver().isTicking());
    // Stopped: the same step with the 0.7 s spring is nearly done after half a second.
    dial.setState({QStringLiteral("04:57"), 0.5, QStringLiteral("Break")}, false, QStringLiteral("Paused"));
    // Brings the ring to rest at 0.5, so that the spring below starts from a known place and
    // covers the same step as the glide.
    frames_->run(2);
    dial.setState({QStringLiteral("04:57"), 0.49, QStringLiteral("Break")}, false, QStringLiteral("Paused"));
    EXPECT_TRUE(dial.ringIsMoving());
    frames_->run(0.5);
    // The two bounds leave room for a spring: at least 85 % of the 0.01 step must be done, and it
    // may swing past 0.49 by less than half a step.
    EXPECT_LT(dial.drawnProgress(), 0.4915);
    EXPECT_GT(dial.drawnProgress(), 0.485);
    frames_->run(2);
    EXPECT_FALSE(dial.ringIsMoving());
    EXPECT_FALSE(driver().isTicking());
    // A reset mid-glide springs on from where the ring is drawn, not from its last target.
    dial.setState({QStringLiteral("04:56"), 0.3, QStringLiteral("Break")}, true, QStringLiteral("Running"));
    frames_->run(0.5);
    // The ring is now between 0.49 and its target 0.3. The new target must not make it jump, so
    // the place drawn before and after the call has to agree with no frame in between.
    const double drawn = dial.drawnProgress();
    dial.setState({QStringLiteral("05:00"), 1, QStringLiteral("Break")}, false, QStringLiteral("Ready"));
    EXPECT_NEAR(dial.drawnProgress(), drawn, 1e-9);
    frames_->run(3);
    EXPECT_NEAR(dial.drawnProgress(), 1, 1e-3);
}

TEST_F(TimersMotionTest, AFinishedSessionsDotPopsIn) {
    // This fixture is the one for motion, so the clock and the silent sound handler are installed
    // here. The inner block ends the tool and the store before both are taken out again.
    auto clock = std::make_shared<VirtualClock>(Date::fromUnix(1'773'000'000));
    Clock::install(clock);
    ThemeSound::install([](const QString&) {});
    {
        LiveStatus live;
        TimersStore store(live);
        store.setMode(Mode::pomodoro);
        TimersTool tool(store);
        tool.resize(640, 250);
        tool.show();
        // Lets the movements of the first showing settle, so the frames below belong to the new
        // dot alone.
        frames_->run(3);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(tool.sessionDotScale(i), 0) << i;
        // Skipping an idle focus still counts a session. Passing false leaves the break idle, so
        // no running timer keeps the driver busy at the end.
        store.advancePhase(false); // focus done: one session
        frames_->run(0.04);
        EXPECT_GT(tool.sessionDotScale(0), 0);
        EXPECT_LT(tool.sessionDotScale(0), 1);
        EXPECT_EQ(tool.sessionDotScale(1), 0);
        frames_->run(3);
        EXPECT_NEAR(tool.sessionDotScale(0), 1, 1e-3);
        EXPECT_FALSE(driver().isTicking());
    }
    ThemeSound::install({});
    Clock::install(nullptr);
}

// A ring at rest is drawn once and placed on each frame that repaints the
// dial, and a new dial (the next visit to the tool) showing the same ring
// reuses it; a moving ring is drawn as it moves, and once it settles its
// new place is drawn once more.
TEST_F(TimersMotionTest, AStillRingIsDrawnOnceAcrossFramesAndVisits) {
    Testing::LookGuard guard(ThemeStyle::neon);
    const TimersDialState ready{QStringLiteral("25:00"), 1, QStringLiteral("Focus")};
    auto dial = std::make_unique<TimersDial>(accent);
    dial->resize(260, 260);
    dial->setState(ready, false, QStringLiteral("Ready"));
    Testing::renderWidget(*dial);
    // The count is shared by all dials and may already stand above zero, so the test compares
    // against this value instead of a fixed number.
    const int first = TimersDial::ringPictures();
    for (int frame = 0; frame < 20; ++frame)
        Testing::renderWidget(*dial);
    // The first dial is gone from here on. The ring picture must therefore be kept outside the
    // widget for the count to stay the same.
    dial = std::make_unique<TimersDial>(accent);
    dial->resize(260, 260);
    dial->setState(ready, false, QStringLiteral("Ready"));
    for (int frame = 0; frame < 20; ++frame)
        Testing::renderWidget(*dial);
    EXPECT_EQ(TimersDial::ringPictures(), first);

    dial->setState({QStringLiteral("25:00"), 0.4, QStringLiteral("Focus")}, false, QStringLiteral("Ready"));
    int moving = 0;
    // A frame is advanced before the ring is asked whether it moves, and each moving frame is
    // rendered. More than ten such frames prove that the loop really saw the movement.
    for (frames_->advance(1.0 / 60); dial->ringIsMoving(); frames_->advance(1.0 / 60), ++moving)
        Testing::renderWidget(*dial);
    EXPECT_GT(moving, 10);
    // Frames drawn in motion add nothing to the count, as a picture of a place the ring leaves at
    // once would not be used again.
    EXPECT_EQ(TimersDial::ringPictures(), first);
    for (int frame = 0; frame < 5; ++frame)
        Testing::renderWidget(*dial);
    EXPECT_EQ(TimersDial::ringPictures(), first + 1);
}
