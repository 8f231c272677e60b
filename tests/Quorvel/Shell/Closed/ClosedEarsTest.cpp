/*
 * Checks what the closed notch shows on either side of the camera: which pair of ears a style
 * builds, how each ear follows the values behind it, and which tool a tap opens. Values arrive
 * through two fixture objects: feeds, whose callbacks supply figures, and live, which carries the
 * music and timer state. A virtual clock and a fixed theme are in place before each test body, so
 * countdowns and colours do not depend on the machine. Time moves by two separate means:
 * clock->advance drives the countdown, frames_->run drives the animations.
 */
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/Closed/ClosedEars.h"
#include "Quorvel/Shell/NotchController.h"
#include "tests/support/Tour.h"
#include "tests/support/FakeNotchPlatform.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/NotchTestStores.h"
#include "tests/support/UserInput.h"
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::ClosedStyle;
using QuorvelKit::Date;
using QuorvelKit::Ear;
using QuorvelKit::ToolID;

namespace {

class ClosedEarsTest : public MotionFixture {
protected:
    // The base fixture is set up first and torn down last, so the virtual clock comes and goes
    // while the base is in place.
    void SetUp() override {
        MotionFixture::SetUp();
        clock = std::make_shared<VirtualClock>();
        Clock::install(clock);
        Theme::setCurrent(QuorvelKit::ThemeStyle::neon);
    }
    void TearDown() override {
        // The installed clock is static state; left in place, it would outlive the test that
        // created it.
        Clock::install(nullptr);
        MotionFixture::TearDown();
    }
    std::shared_ptr<VirtualClock> clock;
    // As fixture members, live and feeds are destroyed after the test body's locals, so they
    // outlive the ears built from them.
    LiveStatus live;
    ClosedEarFeeds feeds;
};

// Gives null when the widget is of another type, so the tests use it both to check which ear was
// built and to reach its methods.
template <class T> T* as(QWidget* w) {
    return dynamic_cast<T*>(w);
}

} // namespace

TEST_F(ClosedEarsTest, EachStyleBuildsItsEarsAroundTheCamera) {
    const QSizeF closed(185, 32);
    ClosedEars revenue(ClosedStyle::agentRevenue, "🤖", closed, live, feeds);
    // Each ear adds 78 to the camera's width: 185 + 2 * 78 = 341. The right ear therefore starts
    // at 78 + 185 = 263.
    EXPECT_EQ(revenue.sizeHint(), QSize(185 + 156, 32));
    ASSERT_TRUE(as<AgentBadge>(revenue.leftEar()));
    EXPECT_EQ(as<AgentBadge>(revenue.leftEar())->emoji(), "🤖");
    ASSERT_TRUE(as<RevenueEar>(revenue.rightEar()));
    EXPECT_EQ(revenue.earRect(Ear::left), QRectF(0, 0, 78, 32));
    EXPECT_EQ(revenue.earRect(Ear::right), QRectF(78 + 185, 0, 78, 32));

    ClosedEars limit(ClosedStyle::agentLimit, "👾", closed, live, feeds);
    EXPECT_TRUE(as<AgentBadge>(limit.leftEar()));
    EXPECT_TRUE(as<LimitEar>(limit.rightEar()));

    ClosedEars liveEars(ClosedStyle::liveActivity, "🤖", closed, live, feeds);
    EXPECT_TRUE(as<LiveEar>(liveEars.leftEar()));
    EXPECT_TRUE(as<LiveEar>(liveEars.rightEar()));
}

TEST_F(ClosedEarsTest, PlaceholdersUntilTheStoresPublish) {
    ClosedEars ears(ClosedStyle::agentRevenue, "🤖", {185, 32}, live, feeds);
    auto* revenue = as<RevenueEar>(ears.rightEar());
    EXPECT_EQ(revenue->text(), "$—");
    EXPECT_EQ(revenue->textColour(), Palette::tertiary());

    feeds.revenueFigure = [] { return std::optional<QString>("$1.2k"); };
    // The callback is replaced before the signal goes out, so an ear that reads the figure on the
    // signal finds the new one.
    Q_EMIT feeds.revenueChanged();
    EXPECT_EQ(revenue->text(), "$1.2k");
    EXPECT_EQ(revenue->textColour(), Theme::accent(QuorvelKit::ToolID::sales));
    // The theme changes under an ear that already exists, and its colour must follow without a new
    // figure.
    Theme::setCurrent(QuorvelKit::ThemeStyle::minimal);
    EXPECT_EQ(revenue->textColour(), QColor(Qt::white));

    ClosedEars limitEars(ClosedStyle::agentLimit, "🤖", {185, 32}, live, feeds);
    auto* limit = as<LimitEar>(limitEars.rightEar());
    EXPECT_EQ(limit->text(), "—");
    EXPECT_EQ(limit->accessibleName(), "AI limit not known yet");
}

TEST_F(ClosedEarsTest, LimitRingAndTexts) {
    LimitEar ear;
    struct Case {
        int percent;
        double arc;
        const char* text;
    };
    // The arc is the percentage as a fraction, capped at a full ring, while the text keeps the
    // real number: 82 gives 0.82, but 130 gives 1 and still reads 130%.
    for (const Case& c : {Case{0, 0, "0%"}, Case{82, 0.82, "82%"}, Case{130, 1, "130%"}}) {
        ear.setLimit(ClosedEarFeeds::Limit{"claude", QColor("#FFD60A"), c.percent,
                                           ClosedEarFeeds::limitLabel("claude", "fiveHour")});
        EXPECT_DOUBLE_EQ(ear.arcFraction(), c.arc);
        EXPECT_EQ(ear.text(), c.text);
    }
    // The ear still holds the loop's last case, hence the 130 below.
    EXPECT_EQ(ear.accessibleName(), "Claude Code 5-hour limit");
    EXPECT_EQ(ear.accessibleDescription(), "130 percent used");
    EXPECT_EQ(ClosedEarFeeds::limitLabel("codex", "week"), "Codex weekly limit");
    EXPECT_EQ(ClosedEarFeeds::limitLabel("codex", "day"), "Codex daily limit");
    EXPECT_EQ(ClosedEarFeeds::limitLabel("claude", "month"), "Claude Code monthly limit");
    // A window name that is not recognised falls back to the general wording instead of an empty
    // label.
    EXPECT_EQ(ClosedEarFeeds::limitLabel("claude", "other"), "Claude Code plan limit");
}

TEST_F(ClosedEarsTest, LiveEarsFollowMusicAndTimer) {
    LiveEar left(Ear::left, live), right(Ear::right, live);
    // With neither music nor a timer, the ears fall back to the music pair.
    EXPECT_EQ(left.shows(), LiveEar::Shows::musicNote);
    EXPECT_EQ(right.shows(), LiveEar::Shows::equalizer);

    // A running timer without music takes both ears.
    live.setTimerEndsAt(clock->now().adding(4 * 60 + 5));
    EXPECT_EQ(left.shows(), LiveEar::Shows::timerGlyph);
    EXPECT_EQ(right.shows(), LiveEar::Shows::countdown);
    // 4 * 60 + 5 is 245 seconds, and the virtual clock stands still until it is advanced, so the
    // text is exact.
    EXPECT_EQ(right.countdown(), "4:05");
    clock->advance(5);
    EXPECT_EQ(right.countdown(), "4:00");

    // Music starts: both ears switch to music at once.
    live.setMusicPlaying(true);
    // The timer is still set here, so this shows that music takes precedence over it.
    EXPECT_EQ(left.shows(), LiveEar::Shows::musicNote);
    EXPECT_EQ(right.shows(), LiveEar::Shows::equalizer);
    QImage art(40, 30, QImage::Format_RGB32);
    art.fill(Qt::red);
    live.setMusicArtwork(art);
    EXPECT_EQ(left.shows(), LiveEar::Shows::artwork);
}

// Part of a second counts as a whole one, so 0.2 reads 0:01 and zero appears only when the time is
// up. Negative and NaN input also give 0:00. Exactly an hour still reads 60:00, while 3723 = 3600
// + 2 * 60 + 3 is split into 1:02:03.
TEST_F(ClosedEarsTest, CountdownTexts) {
    EXPECT_EQ(countdownText(0), "0:00");
    EXPECT_EQ(countdownText(-30), "0:00");
    EXPECT_EQ(countdownText(0.2), "0:01");
    EXPECT_EQ(countdownText(59 * 60 + 59), "59:59");
    EXPECT_EQ(countdownText(3600), "60:00");
    EXPECT_EQ(countdownText(3723), "1:02:03");
    EXPECT_EQ(countdownText(std::numeric_limits<double>::quiet_NaN()), "0:00");
}

TEST_F(ClosedEarsTest, EqualizerBarsAndItsTimerOnlyWhileShown) {
    for (double s : {0.0, 1.3, 12345.6}) {
        for (double h : Equalizer::barHeights(s)) {
            EXPECT_GE(h, 5);
            EXPECT_LE(h, 14);
        }
    }
    EXPECT_DOUBLE_EQ(Equalizer::barHeights(0)[0], 5);
    // A bar's height is |sin| * 9 + 5, which keeps it between 5 and 14. At time zero the first bar
    // has sin(0) and rests at 5, while the second is one radian ahead at about 12.57.
    EXPECT_DOUBLE_EQ(Equalizer::barHeights(0)[1], std::abs(std::sin(1.0)) * 9 + 5);

    Equalizer eq(Qt::white);
    EXPECT_FALSE(eq.isTicking());
    eq.show();
    EXPECT_TRUE(eq.isTicking());
    eq.hide();
    EXPECT_FALSE(eq.isTicking());
    EXPECT_EQ(clock->pendingCount(), 0) << "nothing left running at rest";
}

TEST_F(ClosedEarsTest, EarClicksReportTheirSideAndTheGapFallsThrough) {
    ClosedEars ears(ClosedStyle::agentRevenue, "🤖", {185, 32}, live, feeds);
    ears.show();
    QSignalSpy taps(&ears, &ClosedEars::earTapped);
    // The left ear spans 0 to 78 and the right one 263 to 341, so x = 20 and x = 303 hit ears,
    // while x = 168 lies in the gap and must report nothing.
    QuorvelTest::UserInput::click(&ears, QPoint(20, 16));
    QuorvelTest::UserInput::click(&ears, QPoint(78 + 185 + 40, 16));
    QuorvelTest::UserInput::click(&ears, QPoint(78 + 90, 16)); // over the camera
    ASSERT_EQ(taps.size(), 2);
    EXPECT_EQ(taps[0][0].value<Ear>(), Ear::left);
    EXPECT_EQ(taps[1][0].value<Ear>(), Ear::right);
}

TEST_F(ClosedEarsTest, TheBadgeHopsOnceWhenItAppears) {
    AgentBadge badge("🤖");
    EXPECT_EQ(badge.hopProgress(), 0);
    badge.show();
    frames_->run(0.1);
    EXPECT_EQ(badge.hopProgress(), 0) << "waits 0.15 s";
    // That makes 2.1 s in all, enough for the wait and the whole hop.
    frames_->run(2);
    EXPECT_NEAR(badge.hopProgress(), 1, 0.01);
}

TEST_F(ClosedEarsTest, TourPictures) {
    // For people to look at: each style's ears on the notch's black, with
    // and without the stores' values.
    QDir().mkpath(QUORVEL_TOUR_DIR);
    // Each picture is also checked: the ears' words where they have them,
    // else that something was drawn on the black.
    const auto save = [&](ClosedEars& ears, const QString& name, const QString& says = {}) {
        // The ears are shown and given 1.5 s of frames first, so the picture is not taken in the
        // middle of an animation.
        ears.resize(ears.sizeHint());
        ears.show();
        frames_->run(1.5);
        // Three pixels per point: 341 by 32 ears give a 1023 by 96 picture, and the device pixel
        // ratio makes the painting fill it.
        QImage image(ears.size() * 3, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(3);
        image.fill(Qt::black);
        // DrawChildren alone leaves out the window background, which would otherwise cover the
        // black fill that the pixel count relies on.
        ears.render(&image, {}, {}, QWidget::DrawChildren);
        EXPECT_TRUE(image.save(QString(QUORVEL_TOUR_DIR) + "/ears-" + name + ".png"));
        if (!says.isEmpty()) {
            EXPECT_TRUE(Testing::shownTexts(ears).contains(says)) << name.toStdString();
            return;
        }
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) > 60) ++lit;
        EXPECT_GT(lit, 50) << name.toStdString() << " drew nothing";
    };
    {
        ClosedEars ears(ClosedStyle::agentRevenue, "🤖", {185, 32}, live, feeds);
        save(ears, "revenue-placeholder", QStringLiteral("$\u2014"));
    }
    // No signal is needed here: the ears above are gone, and those built below must pick the
    // values up on their own.
    feeds.revenueFigure = [] { return std::optional<QString>("$1,284"); };
    feeds.limitGlance = [] {
        return std::optional(ClosedEarFeeds::Limit{"claude", QColor("#FFD60A"), 82,
                                                   ClosedEarFeeds::limitLabel("claude", "fiveHour")});
    };
    {
        ClosedEars ears(ClosedStyle::agentRevenue, "🤖", {185, 32}, live, feeds);
        save(ears, "revenue", QStringLiteral("$1,284"));
    }
    {
        ClosedEars ears(ClosedStyle::agentLimit, "👾", {185, 32}, live, feeds);
        // This is the wording of the limit ear's accessible description, not the 82% it draws.
        save(ears, "limit", QStringLiteral("82 percent used"));
    }
    live.setTimerEndsAt(clock->now().adding(25 * 60));
    {
        ClosedEars ears(ClosedStyle::liveActivity, "🤖", {185, 32}, live, feeds);
        save(ears, "live-timer");
    }
    // Music comes last because it hides the timer, which stays set.
    live.setMusicPlaying(true);
    {
        ClosedEars ears(ClosedStyle::liveActivity, "🤖", {185, 32}, live, feeds);
        save(ears, "live-music");
    }
}

TEST_F(ClosedEarsTest, EarTapsOpenThePanelOnTheirTool) {
    auto fake = std::make_unique<FakePlatform>();
    NotchTestStores notchStores;
    NotchController controller(std::move(fake), notchStores());
    controller.start();
    // Starting on another tool makes sure the tool seen below comes from the tap.
    controller.state().setTool(ToolID::home);

    ClosedEars::performTap(controller, ClosedStyle::agentRevenue, Ear::right);
    EXPECT_EQ(controller.state().tool(), ToolID::sales);
    EXPECT_TRUE(controller.state().open());
    EXPECT_EQ(notchStores.settings.lastTool(), ToolID::sales);

    // Already open: the tool changes, the panel stays as it is.
    controller.state().setPinned(true);
    ClosedEars::performTap(controller, ClosedStyle::liveActivity, Ear::right);
    EXPECT_EQ(controller.state().tool(), ToolID::timers);
    EXPECT_TRUE(controller.state().pinned());
    controller.setOpen(false);

    // The limit ear first hands AI Usage the provider of the limit it shows.
    int chosen = 0;
    notchStores.ears.chooseLimitProvider = [&] { ++chosen; };
    ClosedEars::performTap(controller, ClosedStyle::agentLimit, Ear::right);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(controller.state().tool(), ToolID::aiUsage);
    ClosedEars::performTap(controller, ClosedStyle::agentLimit, Ear::left);
    EXPECT_EQ(chosen, 1) << "the badge opens AI Usage as it is";
    // The callback refers to the local chosen, which is destroyed before the controller, so it is
    // taken out once counted.
    notchStores.ears.chooseLimitProvider = nullptr;
    ClosedEars::performTap(controller, ClosedStyle::plain, Ear::left);
    EXPECT_EQ(controller.state().tool(), ToolID::nowPlaying);
}

TEST_F(ClosedEarsTest, ANewFigureRollsIn) {
    RevenueEar ear;
    ear.show();
    ear.setFigure(QString("$12"));
    // Setting a figure starts the roll at zero, and it moves on only as frames run.
    EXPECT_LT(ear.changeProgress(), 0.01);
    frames_->run(1.5);
    EXPECT_NEAR(ear.changeProgress(), 1, 0.01);
    EXPECT_FALSE(driver().isTicking()) << "at rest nothing ticks";
    ear.setFigure(QString("$12")); // the same text changes nothing
    EXPECT_FALSE(driver().isTicking());
}
