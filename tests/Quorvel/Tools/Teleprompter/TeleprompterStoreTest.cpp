#include "tests/Quorvel/Tools/Teleprompter/TeleprompterFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {
// 1000 points of text in a 200-point viewport: the end is at 940.
void measure(TeleprompterStore& s, double content = 1000, double viewport = 200) {
    s.setViewportHeight(viewport);
    s.setContentHeight(content);
}
} // namespace

class TeleprompterStoreTest : public TeleprompterFixture {};

TEST_F(TeleprompterStoreTest, FreshInstallAndStoredValues) {
    auto& s = makeStore();
    EXPECT_TRUE(s.editing());
    EXPECT_EQ(s.script(), QString());
    EXPECT_EQ(s.speedLabel(), QStringLiteral("1×"));
    EXPECT_EQ(s.fontSize(), 26);
    EXPECT_EQ(s.estimateText(), QStringLiteral("Add a script to start"));

    struct Case {
        double speed, size;
        double readSpeed, readSize;
    };
    const Case cases[] = {{0, 0, 1, 26}, {-3, -1, 1, 26}, {5, 80, 5, 80}, {0.5, 1e9, 0.5, 1e9}};
    for (const Case& c : cases) {
        defaults->set(TeleprompterStore::kSpeedKey, c.speed);
        defaults->set(TeleprompterStore::kFontSizeKey, c.size);
        defaults->set(TeleprompterStore::kScriptKey, QStringLiteral("hello there"));
        auto& t = makeStore();
        EXPECT_EQ(t.speed(), c.readSpeed);
        EXPECT_EQ(t.fontSize(), c.readSize);
        EXPECT_FALSE(t.editing()); // a stored script shows the stage
        EXPECT_LE(t.layoutFontSize(), QuorvelKit::TeleprompterScroll::kLayoutFontCeiling);
    }
    // A stored speed of 5 stays 5 until the first step, which clamps it.
    defaults->set(TeleprompterStore::kSpeedKey, 5.0);
    auto& fast = makeStore();
    EXPECT_EQ(fast.speedLabel(), QStringLiteral("5×"));
    fast.stepSpeed(0.25);
    EXPECT_EQ(fast.speed(), 3);
    // A text where a number belongs reads as the default.
    defaults->set(TeleprompterStore::kSpeedKey, QStringLiteral("fast"));
    EXPECT_EQ(makeStore().speed(), 1);
}

TEST_F(TeleprompterStoreTest, PlayMovesWithTheClockPauseAndResumeDoNotJump) {
    auto& s = makeStore();
    s.setScript(QStringLiteral("one two three"));
    s.play(); // nothing measured yet: playing, no end timer
    EXPECT_TRUE(s.playing());
    EXPECT_FALSE(s.editing());
    EXPECT_FALSE(s.endTimerPending());
    measure(s);
    EXPECT_TRUE(s.endTimerPending()); // the first measurement schedules the end
    clock->advance(2);
    EXPECT_DOUBLE_EQ(offset(), 52);
    s.pause();
    clock->advance(10);
    EXPECT_DOUBLE_EQ(offset(), 52);
    EXPECT_FALSE(s.endTimerPending());
    s.play();
    EXPECT_DOUBLE_EQ(offset(), 52);
    clock->advance(1);
    EXPECT_DOUBLE_EQ(offset(), 78);
    // A speed change keeps the position and moves the end.
    s.stepSpeed(0.25);
    EXPECT_DOUBLE_EQ(offset(), 78);
    clock->advance(2);
    EXPECT_DOUBLE_EQ(offset(), 78 + 2 * 26 * 1.25);
    // The end timer fires when the text reaches the end: (940 − 143) / 32.5 s.
    const double left = (940 - 143) / 32.5;
    clock->advance(left - 0.01);
    EXPECT_TRUE(s.playing());
    clock->advance(0.02);
    EXPECT_FALSE(s.playing());
    EXPECT_DOUBLE_EQ(s.baseOffset(), 940);
    EXPECT_DOUBLE_EQ(s.progress(clock->now()), 1);
    // Play after the end starts at the top.
    s.play();
    EXPECT_DOUBLE_EQ(offset(), 0);
}

TEST_F(TeleprompterStoreTest, RestartEditAndToggle) {
    auto& s = makeStore();
    s.setScript(QStringLiteral("a b c d"));
    measure(s);
    s.play();
    clock->advance(3);
    s.restart(); // playing: from the top, end rescheduled
    EXPECT_TRUE(s.playing());
    EXPECT_DOUBLE_EQ(offset(), 0);
    EXPECT_TRUE(s.endTimerPending());
    clock->advance(1);
    s.togglePlay();
    EXPECT_FALSE(s.playing());
    s.restart(); // paused: to the top, still paused
    EXPECT_FALSE(s.playing());
    EXPECT_DOUBLE_EQ(offset(), 0);
    s.togglePlay();
    clock->advance(4);
    s.editScript();
    EXPECT_TRUE(s.editing());
    EXPECT_FALSE(s.playing());
    EXPECT_DOUBLE_EQ(s.baseOffset(), 104);
    // Present resumes where the run was paused.
    s.play();
    EXPECT_DOUBLE_EQ(offset(), 104);
}

TEST_F(TeleprompterStoreTest, BlankScriptNeverPlays) {
    auto& s = makeStore();
    s.setScript(QStringLiteral("  \n\t "));
    EXPECT_EQ(s.wordCount(), 0u);
    QSignalSpy spy(&s, &TeleprompterStore::changed);
    s.play();
    EXPECT_FALSE(s.playing());
    EXPECT_TRUE(s.editing());
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(TeleprompterStoreTest, ShrunkScriptEndsAtItsNewEnd) {
    auto& s = makeStore();
    s.setScript(QStringLiteral("a long script"));
    measure(s, 5000, 200);
    s.play();
    clock->advance(100); // 2600 points in
    s.editScript();
    s.setScript(QStringLiteral("short"));
    s.play(); // compares with the old measurement: resumes at 2600
    EXPECT_DOUBLE_EQ(offset(), 2600);
    s.setContentHeight(100); // the stage measures the short text
    EXPECT_TRUE(s.endTimerPending());
    clock->advance(0.05);
    EXPECT_FALSE(s.playing());
    EXPECT_DOUBLE_EQ(s.baseOffset(), 40);
    s.play();
    EXPECT_DOUBLE_EQ(offset(), 0);
}

TEST_F(TeleprompterStoreTest, ShortScriptEndsAfterTheMinimumInterval) {
    auto& s = makeStore();
    s.setScript(QStringLiteral("hi"));
    measure(s, 40, 200); // shorter than the space above the reading line
    s.play();
    clock->advance(0.049);
    EXPECT_TRUE(s.playing());
    clock->advance(0.002);
    EXPECT_FALSE(s.playing());
    EXPECT_DOUBLE_EQ(s.baseOffset(), 0);
}

TEST_F(TeleprompterStoreTest, ViewportChangeAloneKeepsTheTimerButCapsAtTheNewEnd) {
    auto& s = makeStore();
    s.setScript(QStringLiteral("words"));
    measure(s, 1000, 200);
    s.play();
    s.setViewportHeight(1000); // end moves to 700, the timer stays at 940 / 26 s
    clock->advance(30);
    EXPECT_TRUE(s.playing());
    EXPECT_DOUBLE_EQ(offset(), 700);
    clock->advance(940.0 / 26 - 30 + 0.01);
    EXPECT_FALSE(s.playing());
    EXPECT_DOUBLE_EQ(s.baseOffset(), 700);
}

TEST_F(TeleprompterStoreTest, HandEditedValuesNeverMakeAnEndlessRun) {
    defaults->set(TeleprompterStore::kSpeedKey, 1e-300);
    defaults->set(TeleprompterStore::kScriptKey, QStringLiteral("one two"));
    auto& s = makeStore();
    EXPECT_EQ(s.speed(), 1e-300); // kept as stored
    measure(s, 1000, 200);
    s.play();
    EXPECT_TRUE(s.endTimerPending());
    clock->advance(940 / (0.01 * 26) + 0.01); // bounded at the slowest pace
    EXPECT_FALSE(s.playing());
    EXPECT_EQ(s.estimateText(), QStringLiteral("About 1 min on screen"));
}

TEST_F(TeleprompterStoreTest, WritesEveryChangeAndPublishesNothingPerFrame) {
    auto& s = makeStore();
    s.setScript(QStringLiteral("Hello world"));
    s.stepFontSize(2);
    s.stepSpeed(-0.25);
    EXPECT_EQ(defaults->stringValue(TeleprompterStore::kScriptKey), QStringLiteral("Hello world"));
    EXPECT_EQ(defaults->doubleValue(TeleprompterStore::kFontSizeKey), 28);
    EXPECT_EQ(defaults->doubleValue(TeleprompterStore::kSpeedKey), 0.75);
    measure(s);
    s.play();
    QSignalSpy spy(&s, &TeleprompterStore::changed);
    for (int i = 0; i < 60; ++i) {
        clock->advance(1.0 / 60);
        (void)offset();
    }
    EXPECT_EQ(spy.count(), 0);
    // The store outlives nothing it scheduled: destroying it cancels the end.
    store.reset();
    clock->advance(1000);
}
