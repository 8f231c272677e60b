#include "Quorvel/Foundation/ArmedAction.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {
struct ArmedActionTest : ::testing::Test {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    void SetUp() override { Clock::install(clock); }
    void TearDown() override { Clock::install(nullptr); }
};
} // namespace

TEST_F(ArmedActionTest, ToggleArmsAndDisarmsWithoutActingAndCancelsTheFallBack) {
    ArmedAction arm;
    QSignalSpy spy(&arm, &ArmedAction::armedChanged);
    EXPECT_FALSE(arm.armed());
    arm.toggle();
    EXPECT_TRUE(arm.armed());
    EXPECT_EQ(clock->pendingCount(), 1);
    clock->advance(1);
    arm.toggle();
    EXPECT_FALSE(arm.armed());
    EXPECT_EQ(clock->pendingCount(), 0); // the first fall-back was called off
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

TEST_F(ArmedActionTest, SecondPressWithinThreeSecondsActsOnce) {
    ArmedAction arm;
    int runs = 0;
    bool armedWhileRunning = true;
    auto action = [&] {
        ++runs;
        armedWhileRunning = arm.armed();
    };
    arm.confirm(action);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(arm.armed());
    clock->advance(2.9);
    arm.confirm(action);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(armedWhileRunning); // disarmed is published before the action runs
    EXPECT_FALSE(arm.armed());
    QSignalSpy spy(&arm, &ArmedAction::armedChanged);
    clock->advance(5); // the cancelled fall-back's time passes
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(runs, 1);
}

TEST_F(ArmedActionTest, FallsBackAfterThreeSecondsAndThenOnlyArmsAgain) {
    ArmedAction arm;
    int runs = 0;
    arm.confirm([&] { ++runs; });
    clock->advance(2.999);
    EXPECT_TRUE(arm.armed());
    clock->advance(0.001);
    EXPECT_FALSE(arm.armed());
    arm.confirm([&] { ++runs; }); // after the fall-back this is a first press again
    EXPECT_TRUE(arm.armed());
    EXPECT_EQ(runs, 0);
}

TEST_F(ArmedActionTest, AnOldFallBackNeverCutsALaterArmingShort) {
    ArmedAction arm;
    arm.toggle(); // armed at t=0, fall-back due at 3
    clock->advance(1);
    arm.toggle();        // disarmed at t=1
    arm.toggle();        // armed again at t=1, fall-back due at 4
    clock->advance(2.5); // t=3.5: the first fall-back would have fired
    EXPECT_TRUE(arm.armed());
    clock->advance(0.5);
    EXPECT_FALSE(arm.armed());
}

TEST_F(ArmedActionTest, ClosingTheViewWhileArmedChangesNothingLater) {
    auto arm = std::make_unique<ArmedAction>();
    arm->toggle();
    arm.reset();
    clock->advance(5); // must not touch the destroyed object
    EXPECT_EQ(clock->pendingCount(), 0);
}
