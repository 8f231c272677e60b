// The Now Playing service against real players on the session's own bus:
// each test starts small MPRIS players on connections of their own, and the
// service follows them through the bus's change signals.
#include "Quorvel/Platform/Freedesktop/MprisPlayers.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"
#include "tests/support/PalettePicture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMprisPlayer.h"
#include "tests/support/WaitFor.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace Quorvel;
using QuorvelTest::TestMprisPlayer;
using QuorvelTest::TestTrack;
using QuorvelTest::waitFor;

namespace {

void settle(int ms = 300) {
    waitFor([] { return false; }, ms);
}

std::vector<TestTrack> twoTracks(const QString& art = {}) {
    return {{"Night Drive", "The Examples", "Roads", 215'500'000, art, "/org/quorvel/test/track/1"},
            {"Second Song", "The Examples", "Roads", 180'000'000, art, "/org/quorvel/test/track/2"}};
}

struct ServiceRig {
    TestFiles::Scratch scratch;
    MprisPlayers players{QDBusConnection::sessionBus()};
    LiveStatus live;
    UserDefaults defaults{QString::fromStdString(scratch / "defaults.json")};
    QNetworkAccessManager network;
    NowPlayingService service{players, live, defaults, network};

    std::optional<std::string> title() const {
        const auto& t = service.track();
        return t ? std::optional<std::string>(t->title) : std::nullopt;
    }
};

} // namespace

TEST(NowPlayingServiceIntegration, FollowsPlayPauseTrackChangeAndSeek) {
    TestMprisPlayer player("quorveltest", "player-one");
    ASSERT_TRUE(player.isRegistered());
    player.setTracks(twoTracks());
    player.setPositionMicros(12'000'000);
    player.setStatus("Playing");

    ServiceRig rig;
    rig.service.start();
    ASSERT_TRUE(waitFor([&] { return rig.title() == "Night Drive"; }));
    const auto& track = *rig.service.track();
    EXPECT_EQ(track.artist, "The Examples");
    EXPECT_EQ(track.album, "Roads");
    EXPECT_DOUBLE_EQ(track.duration, 215.5);
    EXPECT_NEAR(track.position, 12, 0.01);
    EXPECT_EQ(track.source, QuorvelKit::TrackInfo::Source::music);
    EXPECT_TRUE(rig.live.musicPlaying());
    // Nobody watches: the changes come from the bus, no timer runs.
    EXPECT_FALSE(rig.service.isPolling());

    // Paused by the player itself.
    player.setStatus("Paused");
    ASSERT_TRUE(waitFor([&] { return !rig.service.track()->playing; }));
    EXPECT_FALSE(rig.live.musicPlaying());

    // Play/Pause from the service reaches the player.
    rig.service.send("playpause");
    ASSERT_TRUE(waitFor([&] { return rig.service.track()->playing; }));
    EXPECT_EQ(player.calls().last(), "PlayPause");
    EXPECT_EQ(player.status(), "Playing");

    // Track change.
    rig.service.send("next track");
    ASSERT_TRUE(waitFor([&] { return rig.title() == "Second Song"; }));
    EXPECT_EQ(player.calls().last(), "Next");

    // A seek is shown at once, then told to the player by track id.
    rig.service.seek(50);
    EXPECT_DOUBLE_EQ(rig.service.track()->position, 50);
    ASSERT_TRUE(waitFor([&] { return player.positionMicros() == 50'000'000; }));
    EXPECT_EQ(player.calls().last(), "SetPosition /org/quorvel/test/track/2 50000000");
    EXPECT_TRUE(rig.service.lastError().isEmpty());
}

TEST(NowPlayingServiceIntegration, RefusedCommandsAreReported) {
    TestMprisPlayer player("quorveltest", "player-refusing");
    ASSERT_TRUE(player.isRegistered());
    player.setTracks(twoTracks());
    player.setStatus("Playing");
    ServiceRig rig;
    QSignalSpy failed(&rig.service, &NowPlayingService::commandFailed);
    rig.service.start();
    ASSERT_TRUE(waitFor([&] { return rig.title().has_value(); }));

    // A D-Bus error from the player.
    player.setRefusal("org.mpris.MediaPlayer2.Error.Refused");
    rig.service.send("playpause");
    ASSERT_TRUE(waitFor([&] { return failed.count() == 1; }));
    EXPECT_EQ(rig.service.lastError(), "The player refused the command");
    EXPECT_EQ(rig.live.flash(), rig.service.lastError());
    EXPECT_TRUE(rig.service.track()->playing) << "the state is the player's, not the command's";

    // A refused seek: the bar goes back to where the player really is.
    player.setPositionMicros(20'000'000);
    ASSERT_TRUE(waitFor([&] { return std::abs(rig.service.track()->position - 20) < 0.01; }));
    rig.service.seek(90);
    ASSERT_TRUE(waitFor([&] { return failed.count() == 2; }));
    ASSERT_TRUE(waitFor([&] { return std::abs(rig.service.track()->position - 20) < 0.01; }));
    player.setRefusal({});

    // A player that cannot seek or be controlled is not asked at all.
    player.setCanSeek(false);
    settle();
    const int calls = int(player.calls().size());
    rig.service.seek(10);
    EXPECT_EQ(failed.count(), 3);
    player.setCanControl(false);
    settle();
    rig.service.send("next track");
    EXPECT_EQ(failed.count(), 4);
    settle();
    EXPECT_EQ(int(player.calls().size()), calls);
}

TEST(NowPlayingServiceIntegration, ChoosesBetweenPlayersAndForgetsOneThatVanishes) {
    TestMprisPlayer other("quorveltest", "player-other");
    other.setTracks({{"Other Song", "A", "", 100'000'000, "", "/t/1"}});
    other.setStatus("Paused");
    auto spotify = std::make_unique<TestMprisPlayer>("spotify", "player-spotify");
    ASSERT_TRUE(spotify->isRegistered());
    spotify->setTracks({{"Streamed Song", "B", "", 100'000'000, "", "/t/2"}});
    spotify->setStatus("Paused");

    ServiceRig rig;
    rig.service.start();
    // Both paused: the streaming player's song.
    ASSERT_TRUE(waitFor([&] { return rig.title() == "Streamed Song"; }));
    EXPECT_EQ(rig.service.track()->source, QuorvelKit::TrackInfo::Source::spotify);
    // The other one plays: its song wins over the paused stream.
    other.setStatus("Playing");
    ASSERT_TRUE(waitFor([&] { return rig.title() == "Other Song"; }));
    // Both play: the stream wins.
    spotify->setStatus("Playing");
    ASSERT_TRUE(waitFor([&] { return rig.title() == "Streamed Song"; }));

    // The stream quits: the other player's song comes back.
    spotify.reset();
    ASSERT_TRUE(waitFor([&] { return rig.title() == "Other Song"; }));
    // The last player quits: nothing is left, the ear goes quiet.
    other.vanish();
    ASSERT_TRUE(waitFor([&] { return !rig.service.track().has_value(); }));
    EXPECT_FALSE(rig.live.musicPlaying());
    EXPECT_FALSE(rig.service.isPlayerRunning());
    EXPECT_FALSE(rig.service.isPolling());
}

TEST(NowPlayingServiceIntegration, PollsOnlyWhileWatchedAndReadsFileArtwork) {
    TestFiles::Scratch art;
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(QColor(220, 30, 30));
    const QString artPath = QString::fromStdString(art / "cover art.png");
    ASSERT_TRUE(red.save(artPath));
    TestMprisPlayer player("quorveltest", "player-art");
    player.setTracks(twoTracks("file://" + QString(artPath).replace(" ", "%20")));
    player.setStatus("Playing");

    ServiceRig rig;
    rig.service.start();
    ASSERT_TRUE(waitFor([&] { return !rig.service.artwork().isNull(); }));
    EXPECT_FALSE(rig.live.musicArtwork().isNull());
    ASSERT_TRUE(rig.service.artworkTint());
    EXPECT_GT(rig.service.artworkTint()->redF(), rig.service.artworkTint()->greenF());

    EXPECT_FALSE(rig.service.isPolling());
    rig.service.watchers().appear();
    EXPECT_TRUE(rig.service.isPolling());
    // The position moves on between the player's signals.
    const auto readAt = rig.service.positionReadAt();
    ASSERT_TRUE(waitFor([&] { return rig.service.positionReadAt() != readAt; }, 3000));
    rig.service.watchers().disappear();
    EXPECT_FALSE(rig.service.isPolling());

    // Artwork a player points outside the allowed host is not fetched.
    player.setTracks({{"Web Song", "A", "", 1, "https://tracker.example/pixel.png", "/t/9"}});
    ASSERT_TRUE(waitFor([&] { return rig.title() == "Web Song"; }));
    ASSERT_TRUE(waitFor([&] { return rig.service.artwork().isNull(); }));
    EXPECT_TRUE(rig.live.musicArtwork().isNull());
}

// A large cover of one bit a pixel with a two-colour palette is made
// smaller in its own colours, not decoded into noise.
TEST(NowPlayingServiceIntegration, APaletteCoverOfOneBitIsMadeSmallerFaithfully) {
    TestFiles::Scratch art;
    const std::string artPath = art / "two colours.png";
    TestFiles::writeText(artPath, twoColourPalettePng(QSize(2000, 1000)).toStdString());
    TestMprisPlayer player("quorveltest", "player-palette");
    player.setTracks(twoTracks("file://" + QString::fromStdString(artPath).replace(" ", "%20")));
    player.setStatus("Playing");

    ServiceRig rig;
    rig.service.start();
    ASSERT_TRUE(waitFor([&] { return !rig.service.artwork().isNull(); }));
    EXPECT_EQ(rig.service.artwork().size(), QSize(600, 300));
    EXPECT_TRUE(showsTheTwoHalves(rig.service.artwork()));
}
