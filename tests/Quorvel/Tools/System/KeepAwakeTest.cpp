#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Platform/IdleInhibitor.h"
#include "Quorvel/Tools/System/KeepAwake.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::KeepAwakeOption;

namespace {

struct FakeInhibitor : IdleInhibitor {
    bool refuse = false;
    bool failRelease = false;
    std::set<quint32> held;
    quint32 next = 7;
    std::optional<quint32> inhibit(const QString&, const QString&, QString*) override {
        if (refuse) return std::nullopt;
        held.insert(next);
        return next++;
    }
    bool release(quint32 token, QString*) override {
        if (failRelease) return false;
        held.erase(token);
        return true;
    }
};

struct KeepAwakeTest : ::testing::Test {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    FakeInhibitor inhibitor;
    QStringList flashes;
    std::unique_ptr<KeepAwake> keep;
    void SetUp() override {
        Clock::install(clock);
        keep = std::make_unique<KeepAwake>(inhibitor, [this](const QString& t) { flashes << t; });
    }
    void TearDown() override {
        keep.reset();
        Clock::install(nullptr);
    }
};

} // namespace

TEST_F(KeepAwakeTest, TimedOptionEndsByItself) {
    keep->start(KeepAwakeOption::oneHour);
    EXPECT_TRUE(keep->active());
    EXPECT_EQ(keep->endsAt(), clock->now().adding(3600));
    EXPECT_EQ(flashes, QStringList{"Awake for 1 hour"});
    clock->advance(3600);
    clock->advance(0.01);
    EXPECT_FALSE(keep->active());
    EXPECT_TRUE(inhibitor.held.empty());
    EXPECT_EQ(flashes.last(), "Keep Awake off");
}

TEST_F(KeepAwakeTest, ChoosingAgainReplacesWithoutAnOffFlash) {
    keep->start(KeepAwakeOption::twoHours);
    keep->start(KeepAwakeOption::thirtyMinutes);
    EXPECT_EQ(inhibitor.held.size(), 1u);
    EXPECT_EQ(keep->endsAt(), clock->now().adding(1800));
    EXPECT_EQ(flashes, (QStringList{"Awake for 2 hours", "Awake for 30 minutes"}));
    keep->start(KeepAwakeOption::untilOff);
    EXPECT_FALSE(keep->endsAt());
    clock->advance(10'000);
    EXPECT_TRUE(keep->active());
    EXPECT_TRUE(keep->stop(true));
    EXPECT_EQ(flashes.last(), "Keep Awake off");
    flashes.clear();
    EXPECT_TRUE(keep->stop(true)); // already off: nothing to say
    EXPECT_TRUE(flashes.isEmpty());
}

TEST_F(KeepAwakeTest, RefusedInhibitionStaysOff) {
    inhibitor.refuse = true;
    keep->start(KeepAwakeOption::oneHour);
    EXPECT_FALSE(keep->active());
    EXPECT_EQ(flashes, QStringList{"Couldn't keep awake"});
}

TEST_F(KeepAwakeTest, FailedReleaseStaysActiveAndIsRetried) {
    keep->start(KeepAwakeOption::untilOff);
    inhibitor.failRelease = true;
    EXPECT_FALSE(keep->stop(true));
    EXPECT_TRUE(keep->active()) << "never shown off while the inhibition is held";
    EXPECT_EQ(flashes.last(), "Couldn't turn Keep Awake off");
    clock->advance(KeepAwake::kReleaseRetry);
    EXPECT_TRUE(keep->active());
    inhibitor.failRelease = false;
    clock->advance(KeepAwake::kReleaseRetry);
    EXPECT_FALSE(keep->active());
    EXPECT_TRUE(inhibitor.held.empty());
    EXPECT_EQ(flashes.last(), "Keep Awake off");
}
