// The Now Playing service against real players on the session's own bus:
// each test starts small MPRIS players on connections of their own, and the
// service follows them through the bus's change signals.
#include "Quorvel/Platform/Freedesktop/MprisPlayers.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/NowPlaying/LyricsService.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingControls.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingTool.h"
#include "tests/support/PalettePicture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMprisPlayer.h"
#include "tests/support/UserInput.h"
#include "tests/support/WaitFor.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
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

// A player says what it can do now (a radio stream cannot pause, the
// first song has no previous one). The transport buttons stay as they are,
// but a press the player says it cannot take is not sent: the header
// flashes why. What it can take still goes through.
TEST(NowPlayingServiceIntegration, APressThePlayerSaysItCannotTakeFlashesWhyAndIsNotSent) {
    struct Case {
        const char* property; // what the player turns off
        const char* status;
        TransportButton* (NowPlayingPlayer::*pressed)() const;
        const char* reason;
        TransportButton* (NowPlayingPlayer::*allowed)() const;
        const char* allowedCall;
    };
    const Case cases[] = {
        {"CanGoNext", "Playing", &NowPlayingPlayer::next, "This player can't skip to the next song",
         &NowPlayingPlayer::previous, "Previous"},
        {"CanGoPrevious", "Playing", &NowPlayingPlayer::previous, "This player can't go back a song",
         &NowPlayingPlayer::next, "Next"},
        {"CanPause", "Playing", &NowPlayingPlayer::playPause, "This player can't pause", &NowPlayingPlayer::next,
         "Next"},
        {"CanPlay", "Paused", &NowPlayingPlayer::playPause, "This player can't play", &NowPlayingPlayer::next,
         "Next"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        TestMprisPlayer player("quorveltest", QStringLiteral("player-abilities-") + c.property);
        ASSERT_TRUE(player.isRegistered());
        player.setTracks(twoTracks());
        player.setStatus(c.status);
        player.setCan(c.property, false);
        ServiceRig rig;
        rig.defaults.set(QString::fromLatin1(LyricsService::kEnabledKey), false);
        LyricsService lyrics(rig.defaults, rig.network, [&rig] { return rig.service.track(); });
        rig.service.start();
        NowPlayingTool tool(rig.service, lyrics, Qt::white);
        tool.resize(640, 250);
        tool.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
        ASSERT_TRUE(waitFor([&] { return tool.player() != nullptr; }));
        NowPlayingPlayer* shown = tool.player();

        QuorvelTest::UserInput::click((shown->*c.pressed)());
        EXPECT_EQ(rig.live.flash().value_or("(none)").toStdString(), c.reason);
        EXPECT_EQ(rig.service.lastError().toStdString(), c.reason);

        // A press it can take reaches it; calls arrive in order, so a
        // refused one sent before would be there first.
        QuorvelTest::UserInput::click((shown->*c.allowed)());
        ASSERT_TRUE(waitFor([&] { return !player.calls().isEmpty(); }));
        EXPECT_EQ(player.calls().join(", ").toStdString(), c.allowedCall);
        EXPECT_TRUE(waitFor([&] { return rig.service.lastError().isEmpty(); })) << "the player's answer never came";
    }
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
