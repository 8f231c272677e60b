// Media skills against a real MPRIS player on the session bus.
#include "tests/Quorvel/Features/VoiceSkills/VoiceSkillsRig.h"

#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/Freedesktop/MprisPlayers.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"
#include "tests/support/TestMprisPlayer.h"
#include "tests/support/WaitFor.h"

#include <QNetworkAccessManager>

using namespace QuorvelTest;
using QuorvelKit::VoiceIntent;
using QuorvelKit::VoiceMediaCommand;
using QuorvelTest::waitFor;

namespace {

// Holds the media skills over the real player service, on real time since no virtual clock is
// installed. The members' order matters: the service is built from the four members above it, and
// the skills reach the service, so each is constructed after what it uses and destroyed before it.
struct MediaRig {
    TestFiles::Scratch scratch;
    MprisPlayers players{QDBusConnection::sessionBus()};
    LiveStatus live;
    UserDefaults defaults{QString::fromStdString(scratch / "defaults.json")};
    QNetworkAccessManager network;
    NowPlayingService service{players, live, defaults, network};
    // Only the now-playing entry of the table is filled, so this rig suits media intents and no
    // others. The lambda captures this, so the rig must stay where it was constructed.
    VoiceSkills skills{VoiceSkillStores{.nowPlaying = [this]() -> NowPlayingService& { return service; }},
                       VoiceSkills::Environment{.fullName = [] { return QString(); },
                                                .calendar = [] { return QuorvelKit::Calendar("UTC"); }}};

    // Turns the asynchronous answer into a plain return value. The lambda captures nothing and
    // gets what it needs as parameters, because a coroutine keeps its parameters in its own frame
    // but not its captures.
    VoiceAnswer ask(VoiceIntent intent) {
        std::optional<VoiceAnswer> out;
        auto drive = [](VoiceSkills& s, VoiceIntent i, std::optional<VoiceAnswer>& o) -> QCoro::Task<> {
            o = co_await s.answer(i, QString());
        };
        // The task starts running at this call and goes on after the returned handle is dropped;
        // the wait below turns until it has filled out.
        drive(skills, intent, out);
        waitFor([&] { return out.has_value(); });
        // After a timeout the answer has an empty text, so the caller's text check fails.
        return out ? *out : VoiceAnswer(QString());
    }
};

} // namespace

TEST(VoiceSkillsMediaIntegration, CommandsReachThePlayerAndUndoSendsTheOpposite) {
    QuorvelTest::TestMprisPlayer player("quorvelvoice", "voice-player");
    ASSERT_TRUE(player.isRegistered());
    player.setTracks(
        {{"Night Drive", "The Examples", "Roads", 215'500'000, QString(), "/org/quorvel/test/track/1"},
         {"Second Song", "The Examples", "Roads", 180'000'000, QString(), "/org/quorvel/test/track/2"}});
    // Set before the service starts, so that it finds a song already playing.
    player.setStatus("Playing");
    MediaRig rig;
    rig.service.start();
    // The service learns of the player asynchronously. A question put before this holds could be
    // answered as if nothing were playing.
    ASSERT_TRUE(waitFor([&] { return rig.service.track() && rig.service.track()->playing; }));

    const VoiceAnswer playing = rig.ask(VoiceIntent::bare(VoiceIntent::Case::nowPlaying));
    EXPECT_EQ(playing.text, "This is Night Drive by The Examples.");
    EXPECT_EQ(playing.detail, "Roads \u00b7 Music");
    EXPECT_EQ(playing.seconds, 8);

    const VoiceAnswer paused = rig.ask(VoiceIntent::media(VoiceMediaCommand::pause));
    EXPECT_EQ(paused.text, "Paused.");
    EXPECT_EQ(paused.detail, "Night Drive \u00b7 The Examples");
    // The answer is checked at once but the player is polled, as the command has to cross the bus
    // first.
    EXPECT_TRUE(waitFor([&] { return player.status() == "Paused"; }));
    paused.undo();
    // Playback has to be back before the skip below, so that each step starts from a playing song.
    EXPECT_TRUE(waitFor([&] { return player.status() == "Playing"; }));

    const VoiceAnswer skipped = rig.ask(VoiceIntent::media(VoiceMediaCommand::next));
    EXPECT_EQ(skipped.text, "Skipped.");
    EXPECT_EQ(skipped.detail, "Was Night Drive \u00b7 The Examples");
    // Skipping moves the index from 0 to 1, and the undo brings it back to 0.
    EXPECT_TRUE(waitFor([&] { return player.trackIndex() == 1; }));
    skipped.undo();
    EXPECT_TRUE(waitFor([&] { return player.trackIndex() == 0; }));

    // Paused already: nothing to pause, nothing sent.
    player.setStatus("Paused");
    // The service must have seen the pause. If it still took the song for playing, the request
    // below would be sent to the player.
    ASSERT_TRUE(waitFor([&] { return rig.service.track() && !rig.service.track()->playing; }));
    // Counted after the waits above, so the earlier commands and their undos are already in it.
    const int calls = int(player.calls().size());
    const VoiceAnswer nothing = rig.ask(VoiceIntent::media(VoiceMediaCommand::pause));
    EXPECT_EQ(nothing.text, "Nothing is playing.");
    EXPECT_FALSE(nothing.undo);
    // A play sent after it reaches the player alone: calls arrive in order,
    // so the pause had its chance first.
    const VoiceAnswer resumed = rig.ask(VoiceIntent::media(VoiceMediaCommand::play));
    EXPECT_TRUE(resumed.text.startsWith("Playing")) << resumed.text.toStdString();
    ASSERT_TRUE(waitFor([&] { return player.status() == "Playing"; }));
    // One more call than before is the play alone; a pause sent as well would make it two.
    EXPECT_EQ(int(player.calls().size()), calls + 1) << player.calls().join(' ').toStdString();
}

TEST(VoiceSkillsMediaIntegration, NoPlayerAndNoTrackSendsNothing) {
    MediaRig rig;
    rig.service.start();
    // The condition never holds, so this spends the whole wait, giving the service time to look
    // for players.
    waitFor([] { return false; }, 300);
    // A player left open on the desktop's session bus stops the test here, before a command could
    // reach it.
    ASSERT_FALSE(rig.service.isPlayerRunning());
    for (const auto command : {VoiceMediaCommand::play, VoiceMediaCommand::pause, VoiceMediaCommand::next,
                               VoiceMediaCommand::previous}) {
        const VoiceAnswer answer = rig.ask(VoiceIntent::media(command));
        EXPECT_EQ(answer.text, "Nothing is playing.");
        EXPECT_FALSE(answer.undo);
        EXPECT_EQ(answer.tone, VoiceTone::neutral);
    }
    // Shows that the four commands left no error in the service either, which the answers' text
    // alone would not tell.
    EXPECT_TRUE(rig.service.lastError().isEmpty());
    const VoiceAnswer what = rig.ask(VoiceIntent::bare(VoiceIntent::Case::nowPlaying));
    EXPECT_EQ(what.text, "Nothing is playing.");
    EXPECT_EQ(what.detail, "Music and Spotify are closed.");
}

// A player that says it cannot skip: asked to, the assistant says so and
// sends nothing (no "Skipped." over a song that plays on), with no undo.
TEST(VoiceSkillsMediaIntegration, ACommandThePlayerCannotTakeIsAnsweredAndNotSent) {
    QuorvelTest::TestMprisPlayer player("quorvelvoice", "voice-player-unable");
    ASSERT_TRUE(player.isRegistered());
    player.setTracks({{"Night Drive", "The Examples", "Roads", 215'500'000, QString(), "/t/1"},
                      {"Second Song", "The Examples", "Roads", 180'000'000, QString(), "/t/2"}});
    player.setStatus("Playing");
    // Withdrawn before the service starts, so its first look at the player already finds skipping
    // unavailable.
    player.setCan("CanGoNext", false);
    MediaRig rig;
    rig.service.start();
    ASSERT_TRUE(waitFor([&] { return rig.service.track() && rig.service.track()->playing; }));

    const VoiceAnswer next = rig.ask(VoiceIntent::media(VoiceMediaCommand::next));
    EXPECT_EQ(next.text.toStdString(), "This player can't skip to the next song.");
    EXPECT_EQ(next.tone, VoiceTone::warning);
    EXPECT_FALSE(next.undo);
    // What it can do still goes through, alone: calls arrive in order.
    const VoiceAnswer paused = rig.ask(VoiceIntent::media(VoiceMediaCommand::pause));
    EXPECT_EQ(paused.text, "Paused.");
    ASSERT_TRUE(waitFor([&] { return player.status() == "Paused"; }));
    // The whole log is compared: a skip sent earlier would stand before this entry. The pause
    // arrives as PlayPause, which toggles, so sending it to a paused player would start the music.
    EXPECT_EQ(player.calls().join(' ').toStdString(), "PlayPause");
}
