/*
 * Checks the stored names of the keep-awake options and the texts made from them. An option and a
 * start time give an end time, and the end time with the current one gives the status line; an
 * absent end means no time limit.
 */
#include "QuorvelKit/System/KeepAwakeOption.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace QuorvelKit;

TEST(KeepAwakeText, OptionsAndTexts) {
    EXPECT_EQ(KeepAwakeText::option("oneHour"), KeepAwakeOption::oneHour);
    for (const char* raw : {"OneHour", "", "onehour", "oneHour "})
        EXPECT_FALSE(KeepAwakeText::option(raw)) << raw;
    for (const auto o : kAllKeepAwakeOptions)
        EXPECT_EQ(KeepAwakeText::option(KeepAwakeText::rawValue(o)), o);
    EXPECT_EQ(KeepAwakeText::started(KeepAwakeOption::twoHours), "Awake for 2 hours");
    EXPECT_EQ(KeepAwakeText::started(KeepAwakeOption::untilOff), "Awake until turned off");
    const Date d = Date::fromUnix(1000);
    // Two hours are 7200 seconds: 1000 + 7200 = 8200.
    EXPECT_EQ(KeepAwakeText::endsAt(KeepAwakeOption::twoHours, d), Date::fromUnix(8200));
    EXPECT_FALSE(KeepAwakeText::endsAt(KeepAwakeOption::untilOff, d));
}

TEST(KeepAwakeText, Status) {
    const Date now = Date::fromUnix(0);
    // Time left is shown in rounded minutes: 3599 seconds become 60 minutes and read "1h left".
    // NaN must end up as "Off", although it compares false with everything.
    struct Case {
        std::optional<double> remaining;
        const char* text;
    } cases[] = {
        {std::nullopt, "On"}, {3600, "1h left"},     {1800, "30m left"},
        {59, "<1m left"},     {5400, "1h 30m left"}, {3599, "1h left"},
        {0, "Off"},           {-10, "Off"},          {std::numeric_limits<double>::quiet_NaN(), "Off"},
    };
    for (const auto& c : cases) {
        const auto end = c.remaining ? std::optional<Date>(now.adding(*c.remaining)) : std::nullopt;
        EXPECT_EQ(KeepAwakeText::status(end, now), c.text);
    }
}
