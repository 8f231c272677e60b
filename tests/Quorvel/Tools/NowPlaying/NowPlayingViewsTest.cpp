// The Now Playing views offscreen, driven through a stand-in player layer,
// and their pictures in every look.
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/NowPlaying/LyricsService.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingArt.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingCard.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingControls.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingModule.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingLyrics.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingTool.h"
#include "tests/support/FakeMediaPlayers.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/ShapingCount.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TimeToolsTour.h"
#include "tests/support/UserInput.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

using namespace Quorvel;
using namespace Quorvel::Testing;

namespace {

// Everything the views need to run without a desktop player: the fake players feed the service,
// and the service feeds the tool and the card. Members are declared in the order they depend on
// one another, since C++ destroys them in reverse: the lyrics service goes before the playback
// service it asks for the track, and both go before the players, defaults and network they were
// given.
struct ViewsRig {
    // Kept here as well as installed, so a test can move time by hand: `clock->advance(0.5)` is
    // half a second with no waiting.
    std::shared_ptr<VirtualClock> clock =
        std::make_shared<VirtualClock>(QuorvelKit::Date::fromUnix(1'773'000'000));
    TestFiles::Scratch scratch;
    FakePlayers players;
    LiveStatus live;
    // Its path is made from `scratch`, so the scratch folder has to be declared, and thus built,
    // before it.
    UserDefaults defaults{QString::fromStdString(scratch / "defaults.json")};
    QNetworkAccessManager network;
    std::unique_ptr<NowPlayingService> np;
    std::unique_ptr<LyricsService> lyrics;
    ViewsRig() {
        // Installed before the services exist, so the time they read while being built or started
        // is the virtual one.
        Clock::install(clock);
        // No lyrics server: the feature stays off in these pictures.
        defaults.set(QString::fromLatin1(LyricsService::kEnabledKey), false);
        np = std::make_unique<NowPlayingService>(players, live, defaults, network);
        // The lambda looks the track up when it is called, so lyrics follow later song changes. It
        // holds the rig's address and is valid just as long as the rig.
        lyrics = std::make_unique<LyricsService>(defaults, network, [this] { return np->track(); });
        np->start();
    }
    // A destructor's body runs before its members go, so the services are destroyed after the
    // virtual clock is uninstalled; the `clock` member keeps the object itself alive until then.
    ~ViewsRig() { Clock::install(nullptr); }
};

// A picture to serve as the song's artwork. A new QImage has undefined pixels, so the gradient is
// filled over its whole rectangle before the disc is drawn.
QImage coverArt() {
    QImage art(300, 300, QImage::Format_RGB32);
    QPainter p(&art);
    QLinearGradient g(0, 0, 300, 300);
    g.setColorAt(0, QColor(250, 120, 40));
    g.setColorAt(1, QColor(120, 20, 160));
    p.fillRect(art.rect(), g);
    p.setBrush(QColor(255, 230, 120));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(150, 170), 70, 70);
    return art;
}

} // namespace

TEST(NowPlayingTool, NothingPlayingScreenFollowsWhetherAPlayerRuns) {
    ViewsRig rig;
    NowPlayingTool tool(*rig.np, *rig.lyrics, Qt::white);
    tool.resize(640, 250);
    tool.show();
    QApplication::processEvents();
    ASSERT_NE(tool.emptyScreen(), nullptr);
    EXPECT_EQ(tool.player(), nullptr);
    ASSERT_NE(tool.emptyScreen()->secondaryButton(), nullptr) << "Open Music without a player";
    // With no player there is nowhere to send the command, so the click has to leave `sent` empty
    // and show up as the service's last error instead.
    QuorvelTest::UserInput::click(tool.emptyScreen()->actionButton());
    EXPECT_TRUE(rig.players.sent.isEmpty());
    EXPECT_EQ(rig.np->lastError(), "No music player is running");

    // A player runs but is stopped: no secondary button, Play / Pause reaches it.
    QuorvelKit::MprisPlayerState stopped;
    stopped.busName = "org.mpris.MediaPlayer2.vlc";
    stopped.playbackStatus = "Stopped";
    stopped.canControl = true;
    // Replacing the fake's list tells nobody; the signal after it is what makes the service and
    // the tool look again.
    rig.players.states = {stopped};
    Q_EMIT rig.players.playersChanged();
    // Asked for again, not kept from above: the screen's buttons depend on whether a player runs,
    // so the earlier pointer may be out of date.
    ASSERT_NE(tool.emptyScreen(), nullptr);
    EXPECT_EQ(tool.emptyScreen()->secondaryButton(), nullptr);
    // Qt posts layout requests as events, so they are delivered before the button is clicked.
    QApplication::processEvents();
    QuorvelTest::UserInput::click(tool.emptyScreen()->actionButton());
    EXPECT_EQ(rig.players.sent.last(), "org.mpris.MediaPlayer2.vlc PlayPause");
}

TEST(NowPlayingTool, PlayerShowsTheSongAndDrivesThePlayer) {
    ViewsRig rig;
    rig.players.play("org.mpris.MediaPlayer2.spotify", "Night Drive", true);
    NowPlayingTool tool(*rig.np, *rig.lyrics, QColor(0xFF2E88));
    tool.resize(640, 250);
    tool.show();
    // This pointer is used through the pause and the seek below, so a change of state in the same
    // song has to update the view in place. It must not be used once the player has left.
    NowPlayingPlayer* player = tool.player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->titleBlock()->title(), "Night Drive");
    EXPECT_EQ(player->badge()->accessibleName(), "Playing in Spotify");
    EXPECT_EQ(player->playPause()->accessibleName(), "Pause");
    EXPECT_TRUE(player->meter()->isTicking());
    EXPECT_TRUE(player->titleBlock()->showsAlbum());

    QuorvelTest::UserInput::click(player->playPause());
    ASSERT_FALSE(rig.players.sent.isEmpty()) << "the click did not reach Play / Pause";
    EXPECT_EQ(rig.players.sent.last(), "org.mpris.MediaPlayer2.spotify PlayPause");
    EXPECT_EQ(player->playPause()->taps(), 1);

    // Paused: the button offers Play, the meter rests.
    rig.players.play("org.mpris.MediaPlayer2.spotify", "Night Drive", false);
    // Half a second passes while paused and the position stays put: 65 s of 210 s reads 1:05, and
    // the 145 s left read -2:25.
    rig.clock->advance(0.5);
    EXPECT_EQ(player->playPause()->accessibleName(), "Play");
    EXPECT_FALSE(player->meter()->isTicking());
    EXPECT_EQ(player->scrubber()->leftText(), "1:05");
    EXPECT_EQ(player->scrubber()->rightText(), "-2:25");
    EXPECT_EQ(player->scrubber()->accessibleDescription(), "1:05 of 3:30");

    // A click at a quarter of the bar seeks once, to a quarter of the song.
    NowPlayingScrubber* bar = player->scrubber();
    // Integer division drops the remainder, so the expected times are worked out from `x`, not
    // from a fixed quarter. On a bar 402 wide, x is 100 and the seek goes to 210 * 100 / 402 =
    // 52.24 s, not 52.5 s.
    const int x = bar->width() / 4;
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(x, 7));
    // The time shown during the press is the bar's own preview, as the player has not been told
    // yet.
    EXPECT_EQ(bar->leftText(),
              QString::fromStdString(QuorvelKit::PlaybackText::time(210.0 * x / bar->width())));
    EXPECT_TRUE(rig.players.sent.filter("SetPosition").isEmpty())
        << "nothing is sent while the pointer is down";
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x, 7));
    ASSERT_EQ(rig.players.sent.filter("SetPosition").size(), 1);
    // The service's track moves to the new position without the test supplying another player
    // state.
    EXPECT_NEAR(rig.np->track()->position, 210.0 * x / bar->width(), 0.01);

    // The player leaves: the nothing-playing screen.
    rig.players.states.clear();
    Q_EMIT rig.players.playersChanged();
    EXPECT_EQ(tool.player(), nullptr);
    EXPECT_NE(tool.emptyScreen(), nullptr);
}

// The position bar from the keyboard: Tab reaches it, the arrows seek 5 s
// back and on, Home to the start; the shown and spoken position of a
// player that reports more than the song's length stops at the length.
TEST(NowPlayingTool, ThePositionBarSeeksByArrowsAndStopsAtTheLength) {
    ViewsRig rig;
    rig.players.play("org.mpris.MediaPlayer2.spotify", "Night Drive", false);
    NowPlayingTool tool(*rig.np, *rig.lyrics, QColor(0xFF2E88));
    tool.resize(640, 250);
    tool.show();
    tool.activateWindow();
    // Qt gives keyboard focus to a widget in the active window. Asserted, since otherwise the key
    // checks below would fail for a reason that has nothing to do with the bar.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
    NowPlayingPlayer* player = tool.player();
    ASSERT_NE(player, nullptr);
    NowPlayingScrubber* bar = player->scrubber();
    EXPECT_TRUE(bar->focusPolicy() & Qt::TabFocus) << "Tab reaches the bar";
    bar->setFocus(Qt::TabFocusReason);
    // The fake song starts at 65 s, so Right gives 70 s and the two Lefts go through 65 s to 60 s.
    // Home gives 0, where one more Left stays at 0 and does not become -5.
    QuorvelTest::UserInput::key(&tool, Qt::Key_Right);
    ASSERT_EQ(rig.players.sent.filter("SetPosition").size(), 1);
    EXPECT_NEAR(rig.np->track()->position, 65 + 5, 0.01);
    QuorvelTest::UserInput::key(&tool, Qt::Key_Left);
    QuorvelTest::UserInput::key(&tool, Qt::Key_Left);
    EXPECT_NEAR(rig.np->track()->position, 60, 0.01);
    QuorvelTest::UserInput::key(&tool, Qt::Key_Home);
    EXPECT_NEAR(rig.np->track()->position, 0, 0.01);
    QuorvelTest::UserInput::key(&tool, Qt::Key_Left);
    EXPECT_NEAR(rig.np->track()->position, 0, 0.01) << "never before the start";

    // 12:09 reported of a 3:30 song.
    rig.players.play("org.mpris.MediaPlayer2.spotify", "Night Drive", false, 729'000'000);
    rig.clock->advance(0.5);
    // MPRIS counts positions in microseconds, so the 729'000'000 above is 729 s, well past the 210
    // s length. Both the spoken and the shown time are capped at 210 s.
    EXPECT_EQ(bar->accessibleDescription(), "3:30 of 3:30");
    EXPECT_EQ(bar->leftText(), "3:30");
}

// The strip gets a reading of the track and the moment it was taken, and works out the present
// position from the clock by itself. Lines therefore change as time passes, with no further
// reading.
TEST(LyricsStrip, RowsAndWakes) {
    auto clock = std::make_shared<VirtualClock>(QuorvelKit::Date::fromUnix(1'773'000'000));
    Clock::install(clock);
    // The stamp at 20 s has no words. It is kept as a line of its own, so the gap from 20 s to 40
    // s shows the note and does not leave "First line" standing.
    const auto lyrics = QuorvelKit::LRC::parse("[00:12]First line\n[00:20]\n[00:40]Last");
    QuorvelKit::TrackInfo t;
    t.position = 3;
    LyricsStrip strip(lyrics, t, clock->now(), Qt::red);
    strip.resize(300, 64);
    strip.show();
    // At 3 s no line has started: the note stands in as the current one, and the empty row above
    // holds a space, not an empty string.
    EXPECT_EQ(strip.previousText(), " ");
    EXPECT_EQ(strip.currentText(), "\u266A");
    EXPECT_EQ(strip.nextText(), "First line");
    EXPECT_EQ(strip.accessibleName(), "Lyrics");
    EXPECT_FALSE(strip.hasWake()) << "no timer while paused";

    // Playing: the wake comes at the next line start.
    t.playing = true;
    t.position = 11.99;
    strip.setReading(t, clock->now());
    EXPECT_TRUE(strip.hasWake());
    // 11.99 + 0.02 = 12.01 s, just past the first stamp. The next steps reach 20.11 s, inside the
    // wordless gap, and 40.21 s, past the last stamp.
    clock->advance(0.02);
    EXPECT_EQ(strip.currentText(), "First line");
    clock->advance(8.1);
    EXPECT_EQ(strip.currentText(), "\u266A");
    EXPECT_EQ(strip.accessibleName(), "Lyrics: \u266A");
    clock->advance(20.1);
    EXPECT_EQ(strip.currentText(), "Last");
    EXPECT_FALSE(strip.hasWake()) << "after the last line no wake is left";
    // The strip is still in scope when the clock is taken away, so it is hidden first.
    strip.hide();
    Clock::install(nullptr);
}

TEST(NowPlayingTour, ToolAndCardEmptyAndFilledInEveryLook) {
    TourMotion motion;
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        const QString suffix = QStringLiteral("-") + lookName(look);
        const QColor accent = Theme::accent(ToolID::nowPlaying);
        // A new rig for each look starts with no player, so the empty pictures can be taken again
        // after the previous look's song.
        ViewsRig rig;
        {
            // This scope destroys the empty tool and card before the song starts; the playing
            // pictures come from views built with the song already there.
            NowPlayingTool tool(*rig.np, *rig.lyrics, accent);
            tool.resize(640, 250);
            tool.show();
            ASSERT_TRUE(saveTour(tool, "nowplaying", "tool-empty" + suffix));
            expectShows(tool, {"Nothing playing", "Open Music"}, "tool-empty" + suffix);
            NowPlayingCard card(*rig.np);
            card.resize(160, 70);
            card.show();
            ASSERT_TRUE(saveTour(card, "nowplaying", "card-empty" + suffix));
            expectShows(card, {"Now Playing\tNothing playing"}, "card-empty" + suffix);
        }
        // A playing song with artwork.
        const QString art = QString::fromStdString(rig.scratch / "cover.png");
        ASSERT_TRUE(coverArt().save(art));
        rig.players.play("org.mpris.MediaPlayer2.vlc", "Night Drive", true);
        // The artwork and the longer title are put in after play() has run, so the signal emitted
        // below is what carries them to the service.
        rig.players.states[0].metadata["mpris:artUrl"] = ("file://" + art).toStdString();
        rig.players.states[0].metadata["xesam:title"] = std::string("Another Night Drive");
        Q_EMIT rig.players.playersChanged();
        // The artwork arrives some time after the signal, so the event loop runs until it is
        // there, for three seconds at the longest.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.np->artwork().isNull(); }, 3000));
        NowPlayingTool tool(*rig.np, *rig.lyrics, accent);
        tool.resize(640, 250);
        tool.show();
        ASSERT_TRUE(saveTour(tool, "nowplaying", "tool-playing" + suffix));
        expectShows(tool, {"Another Night Drive\tThe Examples", "Playback position\t1:05 of 3:30", "Pause"},
                    "tool-playing" + suffix);
        NowPlayingCard card(*rig.np);
        card.resize(160, 70);
        card.show();
        ASSERT_TRUE(saveTour(card, "nowplaying", "card-playing" + suffix));
        expectShows(card, {"Now Playing\tAnother Night Drive, The Examples"}, "card-playing" + suffix);
    }
}

TEST(NowPlayingModule, ViewAndCardCountAsViewersOfThePosition) {
    ViewsRig rig;
    rig.players.play("org.mpris.MediaPlayer2.vlc", "Night Drive", true);
    const ToolModule module = nowPlayingModule(*rig.np, *rig.lyrics);
    EXPECT_EQ(module.id, ToolID::nowPlaying);
    ASSERT_TRUE(module.homeCard);
    EXPECT_EQ(module.homeCard->widget, QuorvelKit::HomeWidget::nowPlaying);
    // Compared by address: the module has to hand out the service's own counter, since a copy
    // would count viewers without the service noticing.
    EXPECT_EQ(module.viewers, &rig.np->watchers());
    // A song is playing, yet nothing is polled until somebody is looking at the position.
    EXPECT_FALSE(rig.np->isPolling());
    module.homeCard->appear();
    EXPECT_TRUE(rig.np->isPolling());
    module.homeCard->disappear();
    module.homeCard->disappear(); // an extra one never goes below zero
    EXPECT_FALSE(rig.np->isPolling());
    // Made without a parent, the widgets belong to the caller, hence the unique_ptr. Being
    // declared after the rig, they go before the service they show.
    std::unique_ptr<QWidget> view(module.makeView(nullptr));
    EXPECT_NE(dynamic_cast<NowPlayingTool*>(view.get()), nullptr);
    std::unique_ptr<QWidget> card(module.homeCard->make(nullptr));
    EXPECT_EQ(static_cast<NowPlayingCard*>(card.get())->title(), "Night Drive");
}

// The record slides out of its sleeve once, as each nothing-playing screen
// appears. Its frames draw the moving record and lay the sleeve, drawn once,
// over it; after that, what repaints it (the panel's colour glide, the
// screen's entrance) shows the picture kept of both. Only a new size or look
// draws the sleeve again.
TEST(VinylArt, OnlyTheMovingRecordIsDrawnAgain) {
    TourMotion motion;
    LookGuard guard(ThemeStyle::neon);
    VinylArt art(Theme::accent(ToolID::nowPlaying));
    art.resize(150, 150);
    art.show();
    // Each frame drawn whole, as a transition's picture of it is.
    int frames = 0;
    // Frames are advanced by hand at 60 a second. The limit of 300, five seconds of motion, ends
    // the loop if the record does not arrive, and the progress check below then fails.
    for (; frames < 300 && art.progress() < 1; ++frames) {
        motion.frames->advance(1.0 / 60);
        (void)art.grab();
    }
    EXPECT_GT(frames, 20) << "the record slides out";
    EXPECT_GT(art.drawings(), 20) << "the moving record is drawn on its frames";
    EXPECT_EQ(art.sleeveDrawings(), 1) << "the sleeve stands still";
    motion.frames->run(3.0);
    ASSERT_DOUBLE_EQ(art.progress(), 1);
    // This grab comes before the count is read because it may itself draw the picture at rest. The
    // ten after it must match it and add nothing to the count.
    const QImage rest = art.grab().toImage();
    const int drawings = art.drawings();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(art.grab().toImage(), rest);
    EXPECT_EQ(art.drawings(), drawings) << "the same record at rest was drawn again";
    art.resize(160, 160);
    (void)art.grab();
    // A new size costs one drawing of the record and takes the sleeve from 1 to 2; the change of
    // look below costs one more of each.
    EXPECT_EQ(art.drawings(), drawings + 1);
    EXPECT_EQ(art.sleeveDrawings(), 2);
    {
        LookGuard minimal(ThemeStyle::minimal);
        (void)art.grab();
        EXPECT_EQ(art.drawings(), drawings + 2);
        EXPECT_EQ(art.sleeveDrawings(), 3);
    }
}

// The record's disc and sheen turn together without changing shape: they
// are drawn once for a pixel ratio and that picture is turned and slid with
// the record on each frame, looking as the disc drawn directly does (its
// grooves and label are drawn over it on each frame still).
TEST(VinylArt, TheTurningFaceIsDrawnOnceAndLooksAsDrawnDirectly) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        for (double ratio : {1.0, 2.0}) {
            TourMotion motion;
            LookGuard guard(look);
            VinylArt art(Theme::accent(ToolID::nowPlaying));
            art.resize(150, 150);
            art.show();
            auto draw = [&] {
                // At a ratio of 2 the 150-unit widget needs 300 pixels a side; setting the ratio
                // on the image keeps the painting in 150 logical units.
                QImage image(art.size() * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                // A new image has undefined pixels, and DrawChildren alone leaves out the window
                // background, so a fixed colour goes under both pictures to make them comparable.
                image.fill(QColor(12, 14, 18));
                art.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                return image;
            };
            int frames = 0, compared = 0;
            for (; frames < 300 && art.progress() < 1; ++frames) {
                motion.frames->advance(1.0 / 60);
                const QImage kept = draw();
                // Compares frames 3, 10, 17, 24 and so on. Having more than three comparisons
                // therefore also requires the slide to last at least 25 frames.
                if (frames % 7 != 3) continue;
                // The same frame is drawn again with the kept face turned off and no time passing,
                // so both pictures show the record at one angle. The face count must still be 1 at
                // the end, so this switch may not cost the kept picture.
                art.setKeepsFace(false);
                const QImage direct = draw();
                art.setKeepsFace(true);
                EXPECT_LE(QuorvelTest::largestChannelDifference(direct, kept), 2)
                    << lookName(look).toStdString() << " at " << ratio << "x, progress " << art.progress();
                ++compared;
            }
            EXPECT_GT(compared, 3);
            EXPECT_GT(art.drawings(), 20) << "the moving record is drawn on its frames";
            EXPECT_EQ(art.faceDrawings(), 1) << "the face is drawn once for the slide";
        }
    }
}

// Drawing a view again with the same texts shapes none of them: the panel
// draws the tool afresh on each frame of an entrance or a glide.
TEST(NowPlayingTool, DrawingTheSameTextsAgainShapesNone) {
    TourMotion motion;
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        const std::string name = lookName(look).toStdString();
        const QColor accent = Theme::accent(ToolID::nowPlaying);
        ViewsRig rig;
        // Lets three seconds of motion play out, then grabs once so that layouts can be made and
        // kept. The counter is a running total, so the five grabs that follow are judged by its
        // difference.
        const auto shapesNone = [&](QWidget& view, const char* what) {
            motion.frames->run(3.0);
            (void)view.grab();
            const std::uint64_t before = QuorvelTest::shapingCalls();
            for (int i = 0; i < 5; ++i)
                (void)view.grab();
            EXPECT_EQ(QuorvelTest::shapingCalls() - before, 0u) << what << " in " << name;
        };
        // The tool and its card, each drawn again; the tool stays for more.
        const auto viewsShapeNone = [&](const char* toolWhat, const char* cardWhat) {
            auto tool = std::make_unique<NowPlayingTool>(*rig.np, *rig.lyrics, accent);
            tool->resize(640, 250);
            tool->show();
            shapesNone(*tool, toolWhat);
            NowPlayingCard card(*rig.np);
            card.resize(160, 70);
            card.show();
            shapesNone(card, cardWhat);
            // The card ends here, while the tool passes to the caller: the empty one is dropped at
            // once, the playing one is kept for the change of song.
            return tool;
        };
        (void)viewsShapeNone("the nothing-playing screen", "the empty card");
        rig.players.play("org.mpris.MediaPlayer2.spotify", "A Rather Long Title For A Night Drive", true);
        const auto player = viewsShapeNone("the player", "the card");
        NowPlayingTool& tool = *player;
        // A new song's lines are shaped once, then kept.
        rig.players.play("org.mpris.MediaPlayer2.spotify", ("Morning in " + name).c_str(), true);
        motion.frames->run(3.0);
        std::uint64_t before = QuorvelTest::shapingCalls();
        (void)tool.grab();
        // The title holds the look's name, so a layout kept from an earlier look cannot serve it.
        // The rise also proves that the counter notices shaping, without which the zeros elsewhere
        // would mean nothing.
        EXPECT_GT(QuorvelTest::shapingCalls() - before, 0u);
        shapesNone(tool, "the player after a new song");
    }
}

// The lyrics' three lines, the current one shrunk to fit, are drawn from
// kept layouts on the frames after the first.
TEST(LyricsStrip, DrawingTheSameLinesAgainShapesNone) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        auto clock = std::make_shared<VirtualClock>(QuorvelKit::Date::fromUnix(1'773'000'000));
        Clock::install(clock);
        const auto lyrics = QuorvelKit::LRC::parse("[00:00]First line\n[00:10]A second line much too long to "
                                                   "fit the strip at its full size\n[00:20]\n");
        QuorvelKit::TrackInfo track;
        // 12 s lies between the stamps at 10 s and 20 s, so the overlong line is the current one,
        // and being paused keeps it there.
        track.position = 12;
        track.playing = false;
        LyricsStrip strip(lyrics, track, clock->now(), QColor(240, 120, 60));
        strip.resize(260, 64);
        strip.show();
        ASSERT_EQ(strip.currentText().left(8), QStringLiteral("A second"));
        // The first three paints may still shape something; the fourth may not, nor may the three
        // that follow.
        EXPECT_EQ(QuorvelTest::shapingPerPaint(strip, 4)[3], 0u) << lookName(look).toStdString();
        const auto again = QuorvelTest::shapingPerPaint(strip, 3);
        EXPECT_EQ(again, (std::vector<std::uint64_t>{0, 0, 0})) << lookName(look).toStdString();
        strip.hide();
        Clock::install(nullptr);
    }
}
