// Choosing a city in the real offline database, as a user types it: a
// qualified name goes straight to its place, a repeated name offers its
// namesakes with their regions and countries, and a click picks one.
#include "Quorvel/Platform/CityLookup.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"
#include "Quorvel/Tools/Weather/WeatherTool.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/StatusTour.h"
#include "tests/support/UserInput.h"
#include "tests/support/WaitFor.h"
#include "tests/Quorvel/Tools/Weather/WeatherSetup.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelTest::waitFor;

namespace {

// Runs the tool on the real city database, with the weather setup supplying the defaults. The
// store is given both of these and the tool is given the store, so they are built in that order
// and taken down in reverse.
struct WeatherCityChoice : MotionFixture {
    WeatherSetup setup;
    std::unique_ptr<CityLookup> cities = CityLookup::offlineDatabase();
    std::unique_ptr<WeatherStore> store;
    std::unique_ptr<WeatherTool> tool;

    void SetUp() override {
        MotionFixture::SetUp();
        store = std::make_unique<WeatherStore>(setup.defaults, *cities);
        tool = std::make_unique<WeatherTool>(*store, Theme::accent(ToolID::weather));
        tool->resize(640, 260);
        tool->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The tool goes before the store it was built on, and both before the base fixture is
        // taken down.
        tool.reset();
        store.reset();
        MotionFixture::TearDown();
    }
    // Types into the city field and presses Return, as the user does.
    void ask(const QString& text) {
        auto* field = tool->findChild<QWidget*>(QStringLiteral("cityField"));
        ASSERT_TRUE(field);
        QuorvelTest::UserInput::click(field);
        QuorvelTest::UserInput::type(field, text);
        QuorvelTest::UserInput::key(field, Qt::Key_Return);
        // Ends as soon as the search is over or a place is known, since loading may go on for the
        // forecast once the place is set. Which result came is left open here, so the tests wait
        // for their own.
        ASSERT_TRUE(waitFor([&] { return !store->loading() || store->place(); }));
    }
    std::vector<QWidget*> choiceButtons() const {
        std::vector<QWidget*> out;
        // Hidden buttons are left out, so the list is what a user could click now.
        for (QWidget* w : tool->findChildren<QWidget*>(QStringLiteral("cityChoice")))
            if (w->isVisible()) out.push_back(w);
        return out;
    }
};

} // namespace

// The country after the comma settles which Victoria is meant, so the store takes the place
// without offering choices. The stored name carries the region, not the country that was typed.
TEST_F(WeatherCityChoice, AQualifiedNameGoesStraightToItsPlace) {
    ask(QStringLiteral("Victoria, Canada"));
    ASSERT_TRUE(waitFor([&] { return store->place().has_value(); }));
    EXPECT_EQ(store->place()->name, "Victoria, British Columbia");
    // Half a degree is wide enough for small differences in the city's coordinates and far too
    // narrow for another Victoria.
    EXPECT_NEAR(store->place()->lat, 48.4, 0.5);
    EXPECT_NEAR(store->place()->lon, -123.4, 0.5);
    EXPECT_TRUE(store->choices().empty());
}

TEST_F(WeatherCityChoice, ARepeatedNameOffersItsNamesakesAndAClickPicksOne) {
    ask(QStringLiteral("Victoria"));
    ASSERT_TRUE(waitFor([&] { return !store->choices().empty(); }));
    // Until one is picked there is no place, and the tool stays at the prompt.
    EXPECT_FALSE(store->place());
    EXPECT_EQ(tool->state(), WeatherTool::State::cityPrompt);
    // Lets the buttons be laid out and the motion finish before the picture is taken and they are
    // read.
    QApplication::processEvents();
    frames_->run(1);
    QuorvelTest::tourShot(*tool, "weather", "prompt-choices");
    const auto buttons = choiceButtons();
    ASSERT_GE(buttons.size(), 3u);
    // The store caps how many namesakes it offers.
    ASSERT_LE(buttons.size(), std::size_t(WeatherStore::kMostChoices));
    QStringList labels;
    QWidget* canada = nullptr;
    for (QWidget* b : buttons) {
        labels << b->accessibleName();
        // A label is the name, a dash, then region and country. Where no region is given the
        // country follows the dash directly, as in "Victoria — Seychelles" below.
        if (b->accessibleName() == QStringLiteral("Victoria \u2014 British Columbia, Canada")) canada = b;
    }
    EXPECT_EQ(labels.front(), QStringLiteral("Victoria \u2014 Seychelles"))
        << labels.join(" | ").toStdString();
    ASSERT_TRUE(canada) << labels.join(" | ").toStdString();
    // Picking a button leads to the same place as typing the qualified name, and it clears the
    // choices and leaves the prompt.
    QuorvelTest::UserInput::click(canada);
    ASSERT_TRUE(waitFor([&] { return store->place().has_value(); }));
    EXPECT_EQ(store->place()->name, "Victoria, British Columbia");
    EXPECT_TRUE(store->choices().empty());
    EXPECT_NE(tool->state(), WeatherTool::State::cityPrompt);
}

// A known name with an unknown qualifier finds nothing; it does not fall back to the plain name's
// namesakes. The message repeats the text as it was typed, qualifier included.
TEST_F(WeatherCityChoice, NothingFoundStillSaysSo) {
    ask(QStringLiteral("Victoria, Atlantis"));
    ASSERT_TRUE(waitFor([&] { return !store->loading(); }));
    EXPECT_EQ(store->error(), QStringLiteral("No city found for \u201CVictoria, Atlantis\u201D."));
    EXPECT_TRUE(store->choices().empty());
    EXPECT_FALSE(store->place());
}
