/*
 * Checks that the stored names of settings map to their enum values and back, and which tool and
 * default place the home widgets have.
 */
#include "QuorvelKit/Catalogue/SettingsChoices.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace QuorvelKit;

TEST(SettingsChoices, RawValuesAndHomeWidgetTools) {
    EXPECT_EQ(fromRaw<OpenMode>("click"), OpenMode::click);
    // Names are matched with exact letter case.
    EXPECT_FALSE(fromRaw<OpenMode>("Click").has_value());
    EXPECT_EQ(fromRaw<DisplayChoice>("mouse"), DisplayChoice::mouse);
    EXPECT_EQ(raw(DisplayChoice::automatic), "automatic");
    // Going over all cases means that a new widget is covered as soon as it joins the list.
    for (HomeWidget widget : allCases<HomeWidget>())
        EXPECT_EQ(fromRaw<HomeWidget>(raw(widget)), widget);
    EXPECT_EQ(allCases<HomeWidget>().size(), 10u);
    EXPECT_EQ(tool(HomeWidget::revenue), ToolID::sales);
    EXPECT_EQ(tool(HomeWidget::today), ToolID::calendar);
    EXPECT_EQ(tool(HomeWidget::timer), ToolID::timers);
    std::vector<std::string_view> defaults;
    for (HomeWidget widget : kDefaultHomeWidgets)
        defaults.push_back(raw(widget));
    // Compared as a sequence, so reordering the defaults fails too.
    EXPECT_EQ(defaults, (std::vector<std::string_view>{"revenue", "aiUsage", "system", "nowPlaying", "today",
                                                       "weather"}));
}
