/*
 * Pins the short texts for limit windows: the time left until a reset and the age of a report.
 * Time left is rounded up to whole minutes, while an age is cut down to a whole unit.
 */
#include "QuorvelKit/Agents/AILimitText.h"
#include "QuorvelKit/Agents/AILimits.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using QuorvelKit::AILimitText;

TEST(AILimitText, DurationTable) {
    struct Case {
        double seconds;
        const char* text;
    };
    // 3541 seconds are just over 59 minutes, round up to 60 and read "1h". From one day on the
    // minutes are dropped, so 86460 is "1d". Below a minute, negative or not a number gives "<1m".
    const Case cases[] = {
        {-5, "<1m"},       {0, "<1m"},
        {45, "<1m"},       {59.9, "<1m"},
        {60, "1m"},        {61, "2m"},
        {2700, "45m"},     {3541, "1h"},
        {3600, "1h"},      {3601, "1h 1m"},
        {5400, "1h 30m"},  {7199.5, "2h"},
        {7500, "2h 5m"},   {86340, "23h 59m"},
        {86400, "1d"},     {86460, "1d"},
        {90000, "1d 1h"},  {93600, "1d 2h"},
        {612000, "7d 2h"}, {std::numeric_limits<double>::quiet_NaN(), "<1m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AILimitText::duration(c.seconds), c.text) << c.seconds;
    // Enormous spans stay well-defined.
    EXPECT_NE(AILimitText::duration(1e300).find("d"), std::string::npos);
    EXPECT_EQ(AILimitText::duration(std::numeric_limits<double>::infinity()), "<1m");
}

using QuorvelKit::AILimitWindow;
using QuorvelKit::Date;
using Kind = AILimitWindow::Kind;

TEST(AILimitText, ResetAndAgeTexts) {
    const Date now = Date::fromUnix(2'000'000);
    // Without a reset time there is no text at all.
    EXPECT_FALSE(AILimitText::reset(AILimitWindow(Kind::week, 1), now));
    EXPECT_EQ(AILimitText::reset(AILimitWindow(Kind::week, 1, now.adding(30)), now), "Resets in <1m");
    // The reset moment itself already counts as past.
    EXPECT_EQ(AILimitText::reset(AILimitWindow(Kind::week, 1, now), now), "Reset");

    const std::pair<double, const char*> ages[] = {
        {45, "45s ago"}, {119, "1m ago"}, {7200, "2h ago"}, {200000, "2d ago"}, {-30, "0s ago"}};
    // A time 30 seconds ahead of now is held at an age of 0.
    for (const auto& [ago, text] : ages)
        EXPECT_EQ(AILimitText::ago(now.adding(-ago), now), text) << ago;
}
