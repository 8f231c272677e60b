// The weather symbols' motion and the rolling temperature on virtual time.
#include "Quorvel/Design/Motion/RollingText.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/CityLookup.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"
#include "Quorvel/Tools/Weather/WeatherSymbolMotion.h"
#include "Quorvel/Tools/Weather/WeatherTool.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/StatusTour.h"
#include "tests/support/WaitFor.h"
#include "tests/Quorvel/Tools/Weather/WeatherSetup.h"

#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace Quorvel;
using namespace QuorvelTest;
using QuorvelTest::waitFor;

namespace {

// The recorded Oslo forecast with its current symbol replaced.
QByteArray osloWith(const QByteArray& symbol) {
    // QUORVEL_FIXTURES is a string literal that the compiler joins with the rest of the path.
    QFile f(QStringLiteral(QUORVEL_FIXTURES "/weather/oslo-compact.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray body = f.readAll();
    // Matched byte for byte, with the space after the colon, so a fixture saved in another layout
    // would not be found.
    const QByteArray from = "\"symbol_code\": \"partlycloudy_day\"";
    const auto at = body.indexOf(from);
    // An EXPECT, since the fatal ASSERT forms can't be used in a function that returns a value.
    EXPECT_GE(at, 0);
    // Replaces the first occurrence alone; later hours keep their own symbols.
    body.replace(at, from.size(), "\"symbol_code\": \"" + symbol + "\"");
    return body;
}

} // namespace

class WeatherMotion : public MotionFixture {};

TEST(WeatherSymbolMotionShape, BounceRisesAndSettlesAndTheBandRunsTopToBottomTwice) {
    EXPECT_DOUBLE_EQ(WeatherSymbolMotion::bounceScale(0), 1);
    EXPECT_DOUBLE_EQ(WeatherSymbolMotion::bounceScale(1), 1);
    // The scale peaks at 1.2 a fifth of the way in, dips a little below 1 and ends at exactly 1.
    EXPECT_NEAR(WeatherSymbolMotion::bounceScale(0.2), 1.2, 1e-9);
    EXPECT_LT(WeatherSymbolMotion::bounceScale(0.7), 1);
    EXPECT_GT(WeatherSymbolMotion::bounceScale(0.7), 0.94);
    // Within the two sweeps the band's place is the fraction of the current one: 1.5 is half way
    // down the second, 0.5. At 0, and from 2 on, the value is -1 and there is no band.
    const struct {
        double sweep, band;
    } bands[] = {{0, -1}, {0.25, 0.25}, {1.5, 0.5}, {1.99, 0.99}, {2, -1}, {3, -1}};
    for (const auto& b : bands)
        EXPECT_NEAR(WeatherSymbolMotion::bandCentre(b.sweep), b.band, 1e-9) << b.sweep;
}

TEST_F(WeatherMotion, WetSymbolsSweepTwiceAtSixtyPercentAndEverySymbolBouncesOnce) {
    const struct {
        const char* code;
        bool sweeps;
    } cases[] = {{"lightrainshowers_day", true},
                 {"heavysleet", true},
                 {"rainandthunder", true},
                 {"clearsky_night", false},
                 {"fog", false}};
    for (const auto& c : cases) {
        WeatherSymbolMotion m(c.code);
        EXPECT_FALSE(m.isPlaying());
        m.play();
        EXPECT_EQ(m.sweeps(), c.sweeps) << c.code;
        EXPECT_TRUE(m.isPlaying());
        // A fifth of the bounce, where the scale is near its peak.
        frames_->run(WeatherSymbolMotion::kBounceDuration * 0.2, 0.01);
        EXPECT_GT(WeatherSymbolMotion::bounceScale(m.bounceProgress()), 1)
            << "early in the bounce the symbol is up";
        // Together with the step before, 1.2 bounce durations have passed, so the bounce is over
        // and what still plays can only be the sweep.
        frames_->run(WeatherSymbolMotion::kBounceDuration, 0.01);
        EXPECT_DOUBLE_EQ(m.bounceProgress(), 1);
        // A speed below 1 lengthens the sweeps, so the time is divided by it.
        const double sweepTime = WeatherSymbolMotion::kSweeps * WeatherSymbolMotion::kSweepDuration /
                                 WeatherSymbolMotion::kSweepSpeed;
        EXPECT_EQ(m.isPlaying(), c.sweeps) << "the sweep outlasts the bounce";
        // Counted from here and not from the start, so it ends well after the sweeps do. For the
        // dry symbols nothing is left to play and the time just passes.
        frames_->run(sweepTime, 0.01);
        EXPECT_FALSE(m.isPlaying());
        EXPECT_FALSE(driver().isTicking()) << "nothing repeats";
    }

    // Reduce Motion leaves the sweep out; the bounce still says "here".
    driver().setReduceMotion(true);
    // Made and played after the setting is changed. "rain" is a wet code, so the missing sweep is
    // owed to Reduce Motion and not to the symbol.
    WeatherSymbolMotion rain("rain");
    rain.play();
    EXPECT_FALSE(rain.sweeps());
    EXPECT_TRUE(rain.isPlaying());
    frames_->run(WeatherSymbolMotion::kBounceDuration * 0.2, 0.01);
    EXPECT_GT(WeatherSymbolMotion::bounceScale(rain.bounceProgress()), 1);
    frames_->run(1, 0.01);
    EXPECT_FALSE(rain.isPlaying());
}

TEST_F(WeatherMotion, TheToolPlaysItsSymbolsOnEachAppearanceAndRollsTheTemperature) {
    // The reply carries light rain as the current symbol, so the report's symbol is one that
    // sweeps.
    WeatherSetup setup(HttpReply::json(osloWith("lightrain")));
    {
        // The city prompt's symbol bounces once as it comes on screen.
        WeatherStore empty(setup.defaults, setup.cities);
        WeatherTool tool(empty, Theme::accent(ToolID::weather));
        tool.resize(640, 230);
        tool.show();
        QApplication::processEvents();
        ASSERT_NE(tool.promptSymbol(), nullptr);
        EXPECT_TRUE(tool.promptSymbol()->isPlaying());
        EXPECT_FALSE(tool.promptSymbol()->sweeps());
        frames_->run(1);
        EXPECT_FALSE(tool.promptSymbol()->isPlaying());
    }
    // Set before the store is built, which then gets its report without a city being asked for.
    setup.placeInOslo();
    WeatherStore store(setup.defaults, setup.cities);
    WeatherTool tool(store, Theme::accent(ToolID::weather));
    tool.resize(640, 230);
    tool.show();
    ASSERT_TRUE(waitFor([&] { return store.report().has_value(); }));
    QApplication::processEvents();
    ASSERT_NE(tool.reportSymbol(), nullptr);
    EXPECT_TRUE(tool.reportSymbol()->isPlaying());
    EXPECT_TRUE(tool.reportSymbol()->sweeps()) << "rain sweeps";
    // The day bars grow in column after column: the first 0.15 s after the
    // report shows, each next one 0.05 s later.
    EXPECT_DOUBLE_EQ(tool.reportDayGrown(0), 0);
    frames_->run(0.2, 0.01);
    EXPECT_GT(tool.reportDayGrown(0), tool.reportDayGrown(1));
    EXPECT_GT(tool.reportDayGrown(1), 0);
    // The seventh column starts at 0.15 + 6 × 0.05 = 0.45 s, so at 0.2 s it has not begun.
    EXPECT_DOUBLE_EQ(tool.reportDayGrown(6), 0);
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        tourShot(tool, "motion", "weather-rain-sweep");
    }
    // Long enough for the bounce, both sweeps and the last bar to end.
    frames_->run(4);
    EXPECT_FALSE(tool.reportSymbol()->isPlaying());

    // The figure: shown as it is first, rolled on a change of unit.
    const RollingText* temperature = tool.reportTemperature();
    ASSERT_NE(temperature, nullptr);
    // The first figure has nothing to roll from, so it stands still although the symbol and the
    // bars have just been moving.
    EXPECT_FALSE(temperature->isRolling());
    const QString celsius = temperature->text();
    // The unit changes on a report that is already there. The new text is in place at once, and
    // the old one is kept as the figure to roll away from.
    store.setUseFahrenheit(true);
    EXPECT_NE(temperature->text(), celsius);
    EXPECT_EQ(temperature->previous(), celsius);
    EXPECT_TRUE(temperature->isRolling());
    frames_->run(2);
    EXPECT_FALSE(temperature->isRolling());
    EXPECT_FALSE(tool.reportSymbol()->isPlaying()) << "a store change does not replay the symbol";
    EXPECT_DOUBLE_EQ(tool.reportDayGrown(6), 1) << "nor regrows the bars";

    // Leaving and coming back plays it again.
    tool.hide();
    tool.show();
    // Tied to the tool's appearing and not to new data: the report is the same as before.
    EXPECT_TRUE(tool.reportSymbol()->isPlaying());
    frames_->run(4);
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(WeatherMotion, OnlyTodaysBarCastsTheAccentShadowAndOnlyUnderNeon) {
    WeatherSetup setup;
    setup.placeInOslo();
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        SCOPED_TRACE(lookName(look).toStdString());
        LookGuard guard(look);
        const QColor accent = Theme::accent(ToolID::weather, look);
        // Store and tool are built anew for each look, and the tool gets the accent of that look.
        WeatherStore store(setup.defaults, setup.cities);
        WeatherTool tool(store, accent);
        tool.resize(640, 230);
        tool.show();
        ASSERT_TRUE(waitFor([&] { return store.report().has_value(); }));
        // The bars have to be fully grown and at rest before their pixels are compared.
        frames_->run(2);
        EXPECT_FALSE(driver().isTicking());
        // The pixels are read from this one picture, so both bars are judged at the same moment.
        const QImage shot = tourShot(tool, "weather", "report");
        const QRectF today = tool.reportBarRect(0);
        const QRectF tomorrow = tool.reportBarRect(1);
        ASSERT_FALSE(today.isEmpty());
        ASSERT_FALSE(tomorrow.isEmpty());
        // Next to a bar, against the same column's plain background a little
        // further out: the shadow reaches a few points, not twenty.
        const auto lift = [&](const QRectF& bar) {
            // Measured at half the bar's height, away from its ends.
            const int y = int(bar.center().y());
            const QColor near = shot.pixelColor(int(bar.left()) - 3, y);
            const QColor far = shot.pixelColor(int(bar.left()) - 16, y);
            // Signed differences per channel. Subtracting the far pixel takes the background out,
            // so 0, 0, 0 means that nothing is cast, whatever colour the look has there.
            return std::array{near.red() - far.red(), near.green() - far.green(), near.blue() - far.blue()};
        };
        const auto todayLift = lift(today);
        const auto tomorrowLift = lift(tomorrow);
        EXPECT_EQ(tomorrowLift, (std::array{0, 0, 0})) << "other days cast no shadow";
        if (look == ThemeStyle::neon) {
            // The shadow is the accent's colour: its strongest channel lifts most.
            const int strongest = std::max({accent.red(), accent.green(), accent.blue()});
            const int channel = strongest == accent.red() ? 0 : strongest == accent.green() ? 1 : 2;
            EXPECT_GT(todayLift[std::size_t(channel)], 10);
            for (int c = 0; c < 3; ++c)
                EXPECT_GE(todayLift[std::size_t(channel)], todayLift[std::size_t(c)]);
        } else {
            EXPECT_EQ(todayLift, (std::array{0, 0, 0}));
        }
        // A close look at today's column for people.
        const QRect column = today.toAlignedRect().adjusted(-22, -30, 22, 30).intersected(shot.rect());
        // Enlarged three times for the eye; the checks above used the picture at its own size.
        Testing::savePicture(
            shot.copy(column).scaled(column.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
            QStringLiteral("weather"), QStringLiteral("today-bar-") + lookName(look));
    }
}
