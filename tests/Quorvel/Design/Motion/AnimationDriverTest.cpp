/*
 * Drives spring and timed values through the animation driver and compares them with the
 * closed-form curves. Under the fixture the clock is manual: advance() moves time and delivers a
 * frame, advanceTime() moves time alone, and run() steps through many frames. A value joins the
 * driver when it starts moving and leaves when it settles or is destroyed, which is why so many
 * tests end by checking that ticking has stopped. The last test uses the real timer instead and
 * must put the manual source back.
 */
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "tests/support/MotionFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <QCoreApplication>
#include <QElapsedTimer>

using namespace Quorvel;
using QuorvelKit::Spring;

namespace {
const Spring appear{0.36, 0.82};
} // namespace

TEST_F(MotionFixture, DriverTicksOnlyWhileSomethingMoves) {
    EXPECT_FALSE(driver().isTicking());
    SpringValue v(0);
    int changes = 0;
    v.setOnChange([&] { ++changes; });
    EXPECT_FALSE(driver().isTicking()) << "an idle value costs nothing";

    v.setTarget(100, appear);
    EXPECT_TRUE(driver().isTicking());
    EXPECT_EQ(driver().activeCount(), 1);

    const int frames = frames_->run(3.0);
    EXPECT_FALSE(driver().isTicking()) << "the timer stops once the spring has settled";
    EXPECT_LT(frames, 3 * 60) << "settled well before three seconds";
    EXPECT_EQ(v.value(), 100);
    EXPECT_EQ(v.velocity(), 0);
    // Equality also shows that the final landing on 100 is reported by the last frame itself, not
    // by an extra callback.
    EXPECT_EQ(changes, frames) << "one change per frame, none after settling";

    // Setting the same target again starts nothing.
    v.setTarget(100, appear);
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(MotionFixture, SpringValueFollowsTheClosedFormFrameByFrame) {
    SpringValue v(0);
    v.setTarget(1, appear);
    for (int i = 1; i <= 12; ++i) {
        frames_->advance(1.0 / 60);
        // evaluate() works in distance from the target: starting at 0 with target 1 gives -1, and
        // adding the target back gives the value.
        const double expected = 1 + appear.evaluate(-1, 0, i / 60.0).displacement;
        EXPECT_NEAR(v.value(), expected, 1e-12) << "frame " << i;
    }
    // An uneven frame lands on the same curve.
    frames_->advance(0.1);
    // The time is the total since the start, 0.2 + 0.1 = 0.3 s, so the size of a single frame must
    // not matter.
    EXPECT_NEAR(v.value(), 1 + appear.evaluate(-1, 0, 12 / 60.0 + 0.1).displacement, 1e-12);
}

TEST_F(MotionFixture, RetargetCarriesVelocityOver) {
    SpringValue v(0);
    v.setTarget(100, appear);
    frames_->run(0.1);
    const double value = v.value(), velocity = v.velocity();
    ASSERT_GT(velocity, 100) << "moving fast towards 100";

    // Between frames, a new target: the state is brought to this instant
    // and the motion continues from it with the same velocity.
    frames_->advanceTime(0.005);
    // The last 5 ms still belong to the old spring and its target of 100; only then does the new
    // spring take over.
    const auto expected = appear.evaluate(value - 100, velocity, 0.005);
    v.setTarget(-50, Spring{0.26, 0.86});
    EXPECT_NEAR(v.value(), 100 + expected.displacement, 1e-9);
    EXPECT_NEAR(v.velocity(), expected.velocity, 1e-9);
    EXPECT_GT(v.velocity(), 0) << "still moving up at the turn, no restart from rest";

    frames_->advance(1.0 / 60);
    const Spring press{0.26, 0.86};
    // Distance is now measured from -50, so the starting displacement is the value plus 50.
    const auto after = press.evaluate(100 + expected.displacement + 50, expected.velocity, 1.0 / 60);
    EXPECT_NEAR(v.value(), -50 + after.displacement, 1e-9);
    frames_->run(3);
    EXPECT_EQ(v.value(), -50);
}

TEST_F(MotionFixture, DelayedTargetHoldsUntilItsTime) {
    SpringValue v(0);
    v.setTarget(1, appear, 0.14);
    // The driver has to tick during the delay too, since frames are what notice that the 0.14 s
    // are over.
    EXPECT_TRUE(driver().isTicking());
    frames_->run(0.13);
    EXPECT_EQ(v.value(), 0);
    frames_->run(0.02);
    EXPECT_GT(v.value(), 0);
    frames_->run(3);
    EXPECT_EQ(v.value(), 1);
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(MotionFixture, RetargetAfterADelayedTargetFellDueBetweenFrames) {
    SpringValue v(0);
    v.setTarget(1, appear, 0.1);
    frames_->run(0.05);
    ASSERT_EQ(v.value(), 0);
    // The delayed target's time passes with no frame; a new target arrives.
    frames_->advanceTime(0.06);
    // About 0.01 s: 0.05 + 0.06 elapsed, less the delay of 0.1. This relies on the driver's clock
    // reading 0 when the delayed target was set.
    const double since = driver().now() - 0.1;
    const auto expected = appear.evaluate(-1, 0, since);
    const Spring press{0.26, 0.86};
    v.setTarget(2, press);
    EXPECT_NEAR(v.value(), 1 + expected.displacement, 1e-9) << "moved towards 1 since it fell due";
    EXPECT_NEAR(v.velocity(), expected.velocity, 1e-9);
    EXPECT_GT(v.velocity(), 0);

    frames_->advance(1.0 / 60);
    const auto after = press.evaluate(1 + expected.displacement - 2, expected.velocity, 1.0 / 60);
    EXPECT_NEAR(v.value(), 2 + after.displacement, 1e-9) << "then follows the new target";
    frames_->run(3);
    EXPECT_EQ(v.value(), 2);
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(MotionFixture, TimedValueEasesOutAndStops) {
    TimedValue v(0);
    v.animateTo(0.8, 0.9);
    frames_->advance(0.45);
    // 0.45 s of 0.9 s is half the time, so the value is 0.8 times the eased progress at 0.5.
    EXPECT_NEAR(v.value(), 0.8 * QuorvelKit::TimingCurve::easeOut().progress(0.5), 1e-9);
    EXPECT_TRUE(driver().isTicking());
    // The total of 0.91 s passes the end at 0.9 s; the value must land exactly on 0.8, without
    // overshooting.
    frames_->advance(0.46);
    EXPECT_EQ(v.value(), 0.8);
    EXPECT_FALSE(driver().isTicking());

    // A change mid-way starts from where the value is.
    v.animateTo(0.2, 0.6);
    frames_->advance(0.3);
    const double mid = v.value();
    v.animateTo(0.6, 0.5);
    EXPECT_EQ(v.value(), mid);
    frames_->run(1);
    EXPECT_EQ(v.value(), 0.6);
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(MotionFixture, ReduceMotionTurnsAnimationsIntoJumps) {
    SpringValue moving(0);
    moving.setTarget(50, appear);
    frames_->advance(0.05);
    ASSERT_TRUE(driver().isTicking());

    int changes = 0;
    // Attached after the motion began, so it counts just the single landing caused by the switch
    // below.
    moving.setOnChange([&] { ++changes; });
    driver().setReduceMotion(true);
    EXPECT_EQ(moving.value(), 50) << "what was moving lands at once";
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(driver().isTicking());

    SpringValue s(0);
    TimedValue t(0);
    // The 0.3 s delay is dropped along with the motion: the value reads 10 straight away.
    s.setTarget(10, appear, 0.3);
    t.animateTo(1, 0.9);
    EXPECT_EQ(s.value(), 10);
    EXPECT_EQ(t.value(), 1);
    EXPECT_FALSE(driver().isTicking());
    driver().setReduceMotion(false);
}

TEST_F(MotionFixture, AFadeMarkedToMoveKeepsMovingUnderReduceMotion) {
    TimedValue fade(0);
    fade.setMovesUnderReduceMotion(true);
    SpringValue rise(10);
    fade.animateTo(1, 0.4);
    rise.setTarget(0, appear);
    frames_->advance(0.1);
    driver().setReduceMotion(true);
    EXPECT_EQ(rise.value(), 0) << "the spring lands at once";
    EXPECT_GT(fade.value(), 0);
    EXPECT_LT(fade.value(), 1) << "the fade goes on where it was";
    EXPECT_TRUE(driver().isTicking());
    frames_->run(0.5);
    EXPECT_EQ(fade.value(), 1);

    // Unlike the fade above, this spring starts while reduce motion is already on, so the mark
    // must also hold for new targets and their delays.
    SpringValue marked(0);
    marked.setMovesUnderReduceMotion(true);
    marked.setTarget(1, appear, 0.2);
    EXPECT_EQ(marked.value(), 0) << "a marked spring waits for its delay and moves";
    frames_->run(0.25);
    EXPECT_GT(marked.value(), 0);
    EXPECT_LT(marked.value(), 1);
    frames_->run(2);
    EXPECT_FALSE(driver().isTicking());
    driver().setReduceMotion(false);
}

TEST_F(MotionFixture, DestroyingAMovingValueStopsTheTicker) {
    auto v = std::make_unique<SpringValue>(0);
    v->setTarget(1, appear);
    SpringValue other(0);
    other.setTarget(5, appear);
    EXPECT_EQ(driver().activeCount(), 2);
    v.reset();
    EXPECT_EQ(driver().activeCount(), 1);
    frames_->run(3);
    EXPECT_FALSE(driver().isTicking());

    // Destroyed from another value's callback in the middle of a frame.
    auto victim = std::make_unique<SpringValue>(0);
    SpringValue killer(0);
    victim->setTarget(1, appear);
    killer.setTarget(1, appear);
    // The driver must cope with an entry vanishing while it delivers a frame. Later frames call
    // this again, when resetting the empty pointer does nothing.
    killer.setOnChange([&] { victim.reset(); });
    frames_->advance(1.0 / 60);
    EXPECT_EQ(driver().activeCount(), 1);
    frames_->run(3);
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(MotionFixture, SettledCallbackMayStartAgain) {
    SpringValue v(0);
    int settles = 0;
    v.setOnSettled([&] {
        // The count goes up before the test, so the second settling starts nothing; otherwise the
        // value would keep restarting.
        if (++settles == 1) v.setTarget(0, appear); // bounce back once
    });
    v.setTarget(1, appear);
    // Stepped singly to stop right at the first settling, before the restarted spring moves. The
    // cap of 300 frames, 5 s, ends the loop if it never settles.
    for (int i = 0; i < 300 && settles == 0; ++i)
        frames_->advance(1.0 / 60);
    EXPECT_EQ(settles, 1);
    EXPECT_EQ(v.value(), 1);
    EXPECT_TRUE(driver().isTicking()) << "restarted from its own settled callback";
    frames_->run(3);
    EXPECT_EQ(settles, 2);
    EXPECT_EQ(v.value(), 0);
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(MotionFixture, NonFiniteTargetsAreIgnored) {
    SpringValue v(3);
    // A NaN target would make the value NaN, and no comparison with it could ever find the spring
    // settled.
    v.setTarget(NAN, appear);
    v.setTarget(INFINITY, appear);
    EXPECT_EQ(v.value(), 3);
    EXPECT_FALSE(driver().isTicking());
}

TEST(AnimationDriverTimer, RealFramesStopWhenSettled) {
    auto& driver = AnimationDriver::shared();
    driver.installFrameSource(nullptr); // the screen-refresh timer
    SpringValue v(0);
    v.setTarget(1, Spring{0.1, 1.0});
    EXPECT_TRUE(driver.isTicking());
    QElapsedTimer waited;
    waited.start();
    // Real time passes here, so the loop needs events to be processed and a 3 s limit in case the
    // spring never settles.
    while (driver.isTicking() && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_FALSE(driver.isTicking());
    EXPECT_EQ(v.value(), 1);
    EXPECT_LT(waited.elapsed(), 2000);
    // The driver is shared, so without this later tests would run on real frames instead of the
    // manual clock.
    driver.installFrameSource(std::make_unique<ManualFrameSource>());
}
