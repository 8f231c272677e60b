// The welcome film through the real media pipeline: the film form, its
// end, the notch demonstration, a damaged film, and pictures of both.
#include "SetupStepsFixture.h"

#include "Quorvel/Features/FirstRun/WelcomeFilm.h"
#include "Quorvel/Features/FirstRun/WelcomeFilmFrames.h"
#include "Quorvel/Features/FirstRun/WelcomeStep.h"
#include "tests/support/SessionPromise.h"
#include "tests/support/SinkRecording.h"
#include "tests/support/UserInput.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMediaPlayer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Quorvel;
using namespace Quorvel::Testing;

namespace {

// As the application does: frames reach us in memory, not through GL, on
// every X server the tests run on. Set before the application object.
const bool kSoftwareVideo = [] {
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
    return true;
}();

// MARK: welcome, film form (real media pipeline)

class WelcomeFilmIntegration : public SetupStepsTest {};

TEST_F(WelcomeFilmIntegration, GetStartedOnlyAfterTheEndThenTheNotchOpensAndCloses) {
    placeFilm("welcome.webm");
    WelcomeStep step(context);
    step.resize(760, 540);
    ASSERT_TRUE(step.filmForm());
    step.show();
    EXPECT_TRUE(WelcomeStep::filmPlayed());
    EXPECT_FALSE(step.actions());
    EXPECT_FALSE(step.getStarted()->isEnabled());
    // Return does nothing while the film plays.
    EXPECT_TRUE(step.pressDefault());
    EXPECT_EQ(nexts, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return step.film()->ended(); }, 30000));
    EXPECT_FALSE(step.film()->failed());
    EXPECT_FALSE(step.film()->picture().isNull()); // the last frame stays
    EXPECT_TRUE(step.actions());
    EXPECT_TRUE(step.getStarted()->isEnabled());
    tick(1);
    EXPECT_NEAR(step.actionsShown(), 1, 0.01);
    // The real notch opened on Home and closes 1.6 s later.
    EXPECT_EQ(homes, 1);
    EXPECT_EQ(opens, std::vector<bool>({true}));
    tick(0.7);
    EXPECT_EQ(opens, std::vector<bool>({true, false}));
    EXPECT_TRUE(step.pressDefault());
    EXPECT_EQ(nexts, 1);
    EXPECT_TRUE(step.card()->replayButton()->isVisible());

    // Back to the step: no replay, Get started at once, no second demo.
    WelcomeStep again(context);
    again.show();
    EXPECT_TRUE(again.actions());
    EXPECT_NEAR(again.actionsShown(), 1, 1e-9);
    EXPECT_EQ(homes, 1);
}

TEST_F(WelcomeFilmIntegration, PinnedOrAlreadyOpenNotchIsLeftAlone) {
    placeFilm("welcome.webm");
    notchOpen = true;
    WelcomeStep step(context);
    step.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return step.film()->ended(); }, 30000));
    tick(2);
    EXPECT_TRUE(opens.empty());
    EXPECT_EQ(homes, 0);
    EXPECT_TRUE(WelcomeStep::demoShown());
}

TEST_F(WelcomeFilmIntegration, ADamagedFilmFallsBackToTheDrawnWelcome) {
    placeFilm("corrupt.webm");
    WelcomeStep step(context);
    step.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !step.filmForm(); }, 30000));
    ASSERT_NE(step.art(), nullptr);
    EXPECT_TRUE(step.pressDefault());
    EXPECT_EQ(nexts, 1);
}

// The media backend can stay silent on a damaged film, neither loading it
// nor reporting an error (seen under load with corrupt.webm: still loading
// after 30 s); the load limit stands in for the error it never sends. A
// limit of zero gives up before any backend can load, and only once.
TEST_F(WelcomeFilmIntegration, AFilmStillLoadingAtItsLimitIsGivenUp) {
    WelcomeFilm stuck(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/first-run/welcome.webm"), nullptr,
                      0);
    int failures = 0;
    QObject::connect(&stuck, &WelcomeFilm::failedChanged, [&] { ++failures; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stuck.failed(); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(failures, 1);
    stuck.playFromStart(); // a given-up film stays given up
    EXPECT_TRUE(stuck.failed());
}

TEST_F(WelcomeFilmIntegration, FilmObjectEndsOnceSkipsAndMutes) {
    WelcomeFilm missing(std::nullopt, nullptr);
    EXPECT_FALSE(missing.hasFilm());
    EXPECT_TRUE(missing.ended());
    missing.skipToEnd(true);
    EXPECT_FALSE(missing.muted());

    WelcomeFilm film(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/first-run/welcome.webm"), nullptr);
    int ends = 0;
    film.onEnd = [&] { ++ends; };
    film.skipToEnd(true);
    EXPECT_TRUE(film.muted());
    EXPECT_TRUE(film.ended());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !film.picture().isNull(); }, 30000));
    EXPECT_EQ(ends, 0); // skipping is not an end
    film.playFromStart();
    EXPECT_FALSE(film.ended());
    ASSERT_TRUE(QTest::qWaitFor([&] { return film.ended(); }, 30000));
    EXPECT_EQ(ends, 1);
    // Sound button: label and symbol follow the muted flag.
    WelcomeFilmCard card(
        film, [] {}, 18);
    card.resize(640, 360); // as the welcome page shows it
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_EQ(card.soundButton()->accessibleName(), QStringLiteral("Turn sound on"));
    QuorvelTest::UserInput::click(card.soundButton());
    EXPECT_FALSE(film.muted());
    EXPECT_EQ(card.soundButton()->accessibleName(), QStringLiteral("Turn sound off"));
}

// The film the build makes, beside the binaries.
QString builtFilm() {
    return QFileInfo(QStringLiteral(QUORVEL_BINARY)).dir().filePath(QStringLiteral("Welcome.webm"));
}

// How far apart two pictures are: the mean difference of their channels
// (0 … 255) at a small size, so encoding noise stays far below a change
// of scene.
double pictureDistance(const QImage& a, const QImage& b) {
    const QImage x = a.scaled(64, 36, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    const QImage y = b.scaled(64, 36, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

// Skipping to the end (a revisited Welcome step, Reduce Motion) lands on the
// last frame even though the film has only just been opened: the seek waits
// for the first picture, or the media pipeline drops it and the card shows
// the opening frame.
TEST_F(WelcomeFilmIntegration, SkipToEndShowsTheFilmsOwnLastFrame) {
    ASSERT_TRUE(QFileInfo(builtFilm()).isFile()) << qPrintable(builtFilm());
    WelcomeFilm natural(builtFilm(), nullptr);
    natural.setMuted(true);
    natural.playFromStart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !natural.picture().isNull(); }, 30000));
    const QImage first = natural.picture();
    ASSERT_TRUE(QTest::qWaitFor([&] { return natural.ended(); }, 30000));
    const QImage last = natural.picture();
    ASSERT_GT(pictureDistance(first, last), 8) << "the film's first and last frames look alike";

    for (bool muted : {true, false}) {
        SCOPED_TRACE(muted ? "muted" : "with sound");
        WelcomeFilm skipped(builtFilm(), nullptr);
        int ends = 0;
        skipped.onEnd = [&] { ++ends; };
        skipped.skipToEnd(muted);
        EXPECT_TRUE(skipped.ended());
        const qint64 duration = [&] {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return skipped.player() && skipped.player()->duration() > 0; }, 30000));
            return skipped.player()->duration();
        }();
        // The picture settles on the end and the player stays there, paused.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !skipped.picture().isNull() && pictureDistance(skipped.picture(), last) < 4; },
            30000))
            << "distance to the last frame "
            << (skipped.picture().isNull() ? -1 : pictureDistance(skipped.picture(), last));
        QTest::qWait(300);
        EXPECT_LT(pictureDistance(skipped.picture(), last), 4);
        EXPECT_GE(skipped.player()->position(), duration - 100);
        EXPECT_NE(skipped.player()->playbackState(), QMediaPlayer::PlayingState);
        EXPECT_FALSE(skipped.failed()); // the seek did not stop the pipeline
        EXPECT_EQ(ends, 0);
    }
}

// The film the build makes has a sound track, heard through the session's
// sound server on its first play and on every Replay after its end; the
// card's sound button silences a Replay that would otherwise be heard.
TEST_F(WelcomeFilmIntegration, EveryPlayOfTheBuiltFilmIsHeardUnlessTheSoundButtonSilencesIt) {
    QuorvelTest::SinkRecording sink;
    QUORVEL_NEEDS(sink.start(), "sound");
    ASSERT_TRUE(QFileInfo(builtFilm()).isFile()) << qPrintable(builtFilm());
    WelcomeFilm film(builtFilm(), nullptr);
    // Replay does what the Welcome step's Replay does.
    WelcomeFilmCard card(
        film, [&] { film.playFromStart(); }, 18);
    card.resize(640, 360);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));

    // One play, from `start` until all of it has passed through the sound
    // server (the recording trails the player); false when the film did
    // not come to its end.
    const auto play = [&](const char* what, bool heard, const std::function<void()>& start) {
        SCOPED_TRACE(what);
        const auto quiet = [&] { return sink.quietFor(300); };
        if (!QuorvelTest::waitFor(quiet, 5000)) {
            ADD_FAILURE() << "the sink did not fall quiet before the play";
            return false;
        }
        const qsizetype from = sink.mark();
        start();
        if (!QuorvelTest::waitFor([&] { return film.ended(); }, 30000)) {
            ADD_FAILURE() << "the film did not come to its end";
            return false;
        }
        EXPECT_FALSE(film.failed());
        EXPECT_TRUE(QuorvelTest::waitFor(quiet, 5000)) << "the sink did not fall quiet after the play";
        const double loudest = sink.loudest(from);
        if (heard)
            EXPECT_GT(loudest, 0.02) << "the play was silent";
        else
            EXPECT_LT(loudest, 0.002) << "the muted play was heard";
        return true;
    };
    const auto replay = [&] {
        ASSERT_TRUE(card.replayButton()->isVisible());
        QuorvelTest::UserInput::click(card.replayButton());
    };

    ASSERT_TRUE(play("first play", true, [&] { film.playFromStart(); }));
    ASSERT_TRUE(play("first replay", true, replay));
    ASSERT_TRUE(play("second replay", true, replay));

    EXPECT_EQ(card.soundButton()->accessibleName(), QStringLiteral("Turn sound off"));
    QuorvelTest::UserInput::click(card.soundButton());
    EXPECT_TRUE(film.muted());
    EXPECT_EQ(card.soundButton()->accessibleName(), QStringLiteral("Turn sound on"));
    ASSERT_TRUE(play("muted replay", false, replay));

    // The same Replay with the sound back on is heard: the silence above
    // was the button's doing.
    QuorvelTest::UserInput::click(card.soundButton());
    EXPECT_FALSE(film.muted());
    EXPECT_EQ(card.soundButton()->accessibleName(), QStringLiteral("Turn sound off"));
    ASSERT_TRUE(play("replay with the sound back on", true, replay));
}

// The media framework's helper that indexes its plug-ins, found where the
// distribution installs it.
QString pluginScanner() {
    QStringList places{QStringLiteral("/usr/libexec/gstreamer-1.0")};
    for (const QFileInfo& lib :
         QDir(QStringLiteral("/usr/lib")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        places << lib.filePath() + QStringLiteral("/gstreamer1.0/gstreamer-1.0");
    places << QStringLiteral("/usr/lib/gstreamer1.0/gstreamer-1.0");
    for (const QString& place : places) {
        const QFileInfo scanner(place + QStringLiteral("/gst-plugin-scanner"));
        if (scanner.isExecutable()) return scanner.filePath();
    }
    return {};
}

// The first film of a process starts the media framework, and on a first
// start, after its plug-ins changed or on a busy machine, the framework
// indexes every plug-in first: seconds in which the window must keep
// answering. Here the index is empty and its helper takes 2 s, as under
// load. Runs in a process of its own, in which nothing has started the
// framework yet.
class WelcomeFilmFirstStartIntegration : public SetupStepsTest {
protected:
    void SetUp() override {
        SetupStepsTest::SetUp();
        installSetupSteps();
    }
};

TEST_F(WelcomeFilmFirstStartIntegration, TheWindowKeepsAnsweringWhileTheMediaFrameworkStarts) {
    const QString scanner = pluginScanner();
    ASSERT_FALSE(scanner.isEmpty()) << "the media framework's plug-in scanner is not installed";
    const QString slow = dir.filePath("slow-scanner");
    {
        QFile script(slow);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nsleep 2\nexec '" + scanner.toUtf8() + "' \"$@\"\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    qputenv("GST_REGISTRY", dir.filePath("registry.bin").toUtf8());
    qputenv("GST_PLUGIN_SCANNER", slow.toUtf8());
    placeFilm("welcome.webm");

    // The longest the interface thread went without getting to a timer due
    // every 10 ms, from the moment the window is asked for.
    qint64 longest = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    sinceTick.start();
    ticker.start();
    onboardingController.show(0);
    longest = std::max(longest, sinceTick.elapsed());
    auto* step = dynamic_cast<WelcomeStep*>(onboardingController.view()->stepView());
    ASSERT_NE(step, nullptr);
    ASSERT_TRUE(step->filmForm());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !step->film()->picture().isNull(); }, 30000));
    EXPECT_FALSE(step->film()->failed());
    EXPECT_TRUE(WelcomeStep::filmPlayed());
    EXPECT_LT(longest, 1000) << "the interface thread stood still for " << longest << " ms";
}

class WelcomeFilmTourIntegration : public SetupStepsTest {
protected:
    void SetUp() override {
        SetupStepsTest::SetUp();
        installSetupSteps();
    }
};

TEST_F(WelcomeFilmTourIntegration, WelcomeFilmPlayingAndEnded) {
    const QString folder = QStringLiteral(QUORVEL_TOUR_DIR) + "/first-run";
    QDir().mkpath(folder);
    QDir().mkpath(dir.filePath("data/quorvel"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/first-run/welcome.webm"),
                            dir.filePath("data/quorvel/Welcome.webm")));
    WelcomeFilm::resetLookup();
    auto& onboarding = onboardingController;
    onboarding.show(0);
    auto* step = dynamic_cast<WelcomeStep*>(onboarding.view()->stepView());
    ASSERT_NE(step, nullptr);
    ASSERT_TRUE(step->filmForm());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !step->film()->picture().isNull(); }, 30000));
    tick(1);
    ASSERT_TRUE(onboarding.window()->grab().save(folder + "/welcome-film-playing.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return step->film()->ended(); }, 30000));
    tick(1.5);
    ASSERT_TRUE(onboarding.window()->grab().save(folder + "/welcome-film-ended.png"));
}

} // namespace
