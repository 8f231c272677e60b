// Pictures of the Weather tool and its Home card under each look: the city
// prompt, a failed first fetch, the loading state and a forecast.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/CityLookup.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"
#include "Quorvel/Tools/Weather/WeatherTool.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/StatusTour.h"
#include "tests/support/UserInput.h"
#include "tests/support/WaitFor.h"
#include "tests/Quorvel/Tools/Weather/WeatherSetup.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;
using QuorvelTest::waitFor;

// Walks the Weather tool through its states under each theme style, taking a picture at each stop
// and checking the state and the texts it shows. Each pass builds a fresh setup, and the defaults
// steer the tool: no stored place gives the prompt, a wrong base address gives the error, and the
// right one gives the forecast. Stores are built after the defaults they depend on are written.
// Further tests cover the geometry of the day bars and changing the place while a forecast is
// still loading.
class WeatherTour : public MotionFixture {};

TEST_F(WeatherTour, EveryLook) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        WeatherSetup setup;
        UserDefaults& defaults = setup.defaults;
        {
            // No place has been stored yet in this pass, which is what brings up the city prompt.
            // The block ends this store and its views before a place is written.
            WeatherStore empty(defaults, setup.cities);
            WeatherTool tool(empty, Theme::accent(ToolID::weather, look));
            tool.resize(640, 230);
            tool.show();
            QApplication::processEvents();
            EXPECT_EQ(tool.state(), WeatherTool::State::cityPrompt);
            frames_->run(1);
            tourShot(tool, "weather", "prompt");
            expectShows(tool, {"e.g. Istanbul", "Set"}, "prompt");
            // The setup's city search finds nothing, so this ends in the prompt again, now after a
            // failed search.
            empty.search(QStringLiteral("Atlantis"));
            ASSERT_TRUE(waitFor([&] { return !empty.loading(); }));
            frames_->run(1);
            tourShot(tool, "weather", "prompt-no-city");
            expectShows(tool, {"e.g. Istanbul", "Set"}, "prompt-no-city");
            WeatherCard card(empty);
            card.resize(180, 80);
            card.show();
            EXPECT_TRUE(drewSomething(tourShot(card, "weather", "card-empty")));
        }
        setup.placeInOslo();
        {
            // A first fetch that fails: the error state.
            defaults.set(WeatherStore::baseUrlKey, setup.server.baseUrl() + QStringLiteral("/nothing"));
            // The base address now ends in an extra path segment, so the request misses the
            // server's one route and the first fetch fails with no earlier report to fall back on.
            WeatherStore failing(defaults, setup.cities);
            WeatherTool tool(failing, Theme::accent(ToolID::weather, look));
            tool.resize(640, 230);
            tool.show();
            QApplication::processEvents();
            // Checked and pictured before any wait, because waiting would let the reply in and
            // replace the loading state with the error.
            EXPECT_EQ(tool.state(), WeatherTool::State::loading);
            tourShot(tool, "weather", "loading");
            expectShows(tool, {"Loading"}, "loading");
            ASSERT_TRUE(waitFor([&] { return !failing.loading(); }));
            frames_->run(1);
            EXPECT_EQ(tool.state(), WeatherTool::State::error);
            tourShot(tool, "weather", "error");
            expectShows(tool, {"Couldn't load the forecast.", "Try again"}, "error");
        }
        // Put back before the next store is built, so that its first fetch reaches the forecast
        // route.
        defaults.set(WeatherStore::baseUrlKey, setup.server.baseUrl());
        WeatherStore store(defaults, setup.cities);
        WeatherTool tool(store, Theme::accent(ToolID::weather, look));
        tool.resize(640, 230);
        tool.show();
        QApplication::processEvents();
        ASSERT_TRUE(waitFor([&] { return store.report().has_value(); }));
        frames_->run(2); // the day bars have grown in, column after column
        EXPECT_EQ(tool.state(), WeatherTool::State::report);
        EXPECT_TRUE(drewSomething(tourShot(tool, "weather", "report")));
        expectShows(tool, {"Change city\tOslo", "Today\tHigh 17°, low 14°, Showers", "Saturday\t"}, "report");
        store.setUseFahrenheit(true);
        frames_->run(1); // the new figure has rolled in
        tourShot(tool, "weather", "report-fahrenheit");
        // Fahrenheit comes from the unrounded reading, not from the Celsius figure on screen. A
        // high of 16.8 shows as 17° and, being 62.24 °F, as 62°; converting the rounded 17 would
        // give 62.6 and show 63°.
        expectShows(tool, {"Switch units\t°F", "Today\tHigh 62°, low 56°, Showers"}, "report-fahrenheit");
        // Back to Celsius, so the card, which shares this store, is pictured in the same unit
        // under each look.
        store.setUseFahrenheit(false);
        WeatherCard card(store);
        card.resize(180, 80);
        card.show();
        EXPECT_TRUE(drewSomething(tourShot(card, "weather", "card")));
    }
}

TEST(WeatherTool, RangeBarOnTheSharedScale) {
    // The scale runs from 3 to 25, the day from 5 to 20, on a bar 100 high. Offsets count down
    // from the warm end: the top is (25 - 20) / 22 × 100 = 22.7 and the bottom (25 - 5) / 22 × 100
    // = 90.9.
    const auto first = WeatherTool::rangeBar(3, 25, 5, 20, 12.0, 100);
    EXPECT_NEAR(first.top, 22.7, 0.05);
    EXPECT_NEAR(first.top + first.height, 90.9, 0.05);
    // A scale narrower than one degree is treated as one degree, so a 0.4 degree day fills 40 of
    // 100 rather than the whole bar. With no current temperature the marker is -1.
    const auto narrow = WeatherTool::rangeBar(10, 10.4, 10, 10.4, std::nullopt, 100);
    EXPECT_NEAR(narrow.height, 40, 1e-9);
    EXPECT_EQ(narrow.marker, -1);
    // Equal high and low would give a bar of no height; 6 is the least it gets, so the day stays
    // visible.
    EXPECT_EQ(WeatherTool::rangeBar(0, 20, 7, 7, std::nullopt, 100).height, 6);
    EXPECT_DOUBLE_EQ(WeatherTool::rangeBar(0, 20, 5, 10, -4.0, 100).marker, 100); // held at the scale's low
}

TEST_F(WeatherTour, ASlowForecastStillLetsThePlaceBeChanged) {
    // The forecast server drips a byte now and then and never finishes in
    // time: the tool shows it is loading, and the place can be changed.
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        // 200 bytes at 100 ms each take about 20 seconds, so the request is still running through
        // the steps below.
        WeatherSetup setup(HttpReply::drip(QByteArray(200, ' '), 100));
        // Without a stored place the tool would open on the prompt and never show the loading
        // state.
        setup.placeInOslo();
        WeatherStore store(setup.defaults, setup.cities);
        WeatherTool tool(store, Theme::accent(ToolID::weather, look));
        tool.resize(640, 230);
        tool.show();
        QApplication::processEvents();
        ASSERT_EQ(tool.state(), WeatherTool::State::loading);
        frames_->run(1);
        tourShot(tool, "weather", "loading-change-city");
        auto* change = tool.findChild<QWidget*>(QStringLiteral("changeCity"));
        ASSERT_TRUE(change);
        // Clicked with no wait for loading to end: the control has to work while the request is
        // still open.
        UserInput::click(change);
        QApplication::processEvents();
        EXPECT_EQ(tool.state(), WeatherTool::State::cityPrompt);
        // The state alone could change without the view following, so the city field itself must
        // be there too.
        EXPECT_TRUE(tool.findChild<QWidget*>(QStringLiteral("cityField")));
    }
}
