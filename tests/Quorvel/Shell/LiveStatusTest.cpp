/*
 * Pins down when the live status changes and when it signals, on a virtual clock. Each showFlash
 * starts its own 1.4 s timer, which clears the flash only if the text is still the one it was
 * started for. The live flag is separate from that: it holds while music plays or a timer end is
 * set, and signals only when the combined result flips.
 */
#include "Quorvel/Shell/LiveStatus.h"

#include "Quorvel/Foundation/Clock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {
struct LiveStatusTest : ::testing::Test {
    // Created with the fixture but installed only in SetUp, so status is constructed before the
    // virtual clock takes over.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    LiveStatus status;
    void SetUp() override { Clock::install(clock); }
    void TearDown() override { Clock::install(nullptr); }
};
} // namespace

TEST_F(LiveStatusTest, FlashClearsAfterOnePointFourSeconds) {
    QSignalSpy spy(&status, &LiveStatus::flashChanged);
    status.showFlash(QStringLiteral("Copied"));
    EXPECT_EQ(status.flash(), QStringLiteral("Copied"));
    clock->advance(1.39);
    EXPECT_EQ(status.flash(), QStringLiteral("Copied"));
    clock->advance(0.01);
    EXPECT_FALSE(status.flash());
    // One signal for the text appearing and one for it clearing.
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(LiveStatusTest, ANewerDifferentTextIsNeverCutShort) {
    status.showFlash(QStringLiteral("A"));
    clock->advance(0.5);
    status.showFlash(QStringLiteral("B"));
    clock->advance(0.9); // the first call's timer finds B and leaves it
    EXPECT_EQ(status.flash(), QStringLiteral("B"));
    // Now 1.89 s after the first call, B has had 1.39 s of its own 1.4 s.
    clock->advance(0.49);
    EXPECT_EQ(status.flash(), QStringLiteral("B"));
    clock->advance(0.01); // 1.9 s after the first call
    EXPECT_FALSE(status.flash());
}

TEST_F(LiveStatusTest, TheSameTextTwiceClearsWithTheFirstTimer) {
    status.showFlash(QStringLiteral("Saved"));
    clock->advance(1.0);
    status.showFlash(QStringLiteral("Saved"));
    // At 1.4 s the first timer finds the text it was started for and clears it, although the
    // second call is only 0.4 s old.
    clock->advance(0.4);
    EXPECT_FALSE(status.flash());
    clock->advance(1.0); // the second timer finds nothing
    EXPECT_FALSE(status.flash());
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST_F(LiveStatusTest, AFlashPendingWhenTheObjectGoesDoesNothing) {
    auto doomed = std::make_unique<LiveStatus>();
    doomed->showFlash(QStringLiteral("Bye"));
    // Destroyed well before the 1.4 s are up, so the flash is still pending at this point.
    doomed.reset();
    clock->advance(2); // must not touch the destroyed object
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST_F(LiveStatusTest, HasLiveFollowsMusicAndTheTimerEndsPresence) {
    QSignalSpy live(&status, &LiveStatus::hasLiveChanged);
    QSignalSpy playing(&status, &LiveStatus::musicPlayingChanged);
    EXPECT_FALSE(status.hasLive());
    status.setMusicPlaying(true);
    EXPECT_TRUE(status.hasLive());
    status.setMusicPlaying(true); // no change, no signal
    EXPECT_EQ(playing.count(), 1);
    status.setTimerEndsAt(clock->now().adding(60));
    status.setMusicPlaying(false); // paused, timer running
    EXPECT_TRUE(status.hasLive());
    status.setTimerEndsAt(clock->now().adding(-60)); // in the past still counts
    EXPECT_TRUE(status.hasLive());
    status.setTimerEndsAt(std::nullopt);
    EXPECT_FALSE(status.hasLive());
    // Just two flips: music starting, and the timer end being removed. Pausing the music while a
    // timer was set signalled nothing.
    ASSERT_EQ(live.count(), 2);
    EXPECT_TRUE(live.at(0).at(0).toBool());
    EXPECT_FALSE(live.at(1).at(0).toBool());
}

TEST_F(LiveStatusTest, ArtworkSignalsOnlyWhenItChanges) {
    QSignalSpy spy(&status, &LiveStatus::musicArtworkChanged);
    // A null image over the initial null image is no change, whereas the null image further down
    // replaces real artwork and must signal.
    status.setMusicArtwork(QImage());
    EXPECT_EQ(spy.count(), 0);
    QImage art(4, 4, QImage::Format_ARGB32);
    art.fill(Qt::red);
    status.setMusicArtwork(art);
    status.setMusicArtwork(art);
    EXPECT_EQ(spy.count(), 1);
    status.setMusicArtwork(QImage());
    EXPECT_TRUE(status.musicArtwork().isNull());
    EXPECT_EQ(spy.count(), 2);
}
