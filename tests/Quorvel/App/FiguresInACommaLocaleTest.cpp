// Under a locale that writes "1,5" every figure the tools show still reads
// "1.5", and the kernel's own "12345.67" still parses: numbers are written
// and read with std::to_chars/from_chars, ICU with an explicit locale or Qt's
// C-locale QString::number, never with printf, strtod or a stream.
#include "Quorvel/Tools/Revenue/SalesSubscriptionCards.h"
#include "Quorvel/Tools/System/SystemTexts.h"
#include "QuorvelKit/Base/Figures.h"
#include "QuorvelKit/Revenue/SalesToolFigures.h"
#include "QuorvelKit/Stocks/StockQuote.h"
#include "QuorvelKit/System/ProcText.h"
#include "QuorvelKit/System/SystemReading.h"
#include "QuorvelKit/Weather/WeatherReport.h"
#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace QuorvelKit;

TEST(FiguresInACommaLocale, FormattersAndKernelReadersIgnoreTheProcessLocale) {
    QuorvelTest::CommaLocale comma;
    ASSERT_TRUE(comma.ok()) << comma.error();
    // The locale really is in force: printf would write a comma.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");

    struct Case {
        const char* what;
        std::string got;
        std::string want;
    } cases[] = {
        {"disk free", formatBytes(80.8e9), "80.8 GB"},
        {"memory used", formatBytes(2.77e9), "2.77 GB"},
        {"stock pill", StockQuote::pillText(0.0125), "1.25%"},
        {"stock change", StockQuote::changeText(-0.0125),
         "\xE2\x88\x92"
         "1.25%"},
        {"forecast query", WeatherText::forecastPath(59.91333, 10.73897),
         "/weatherapi/locationforecast/2.0/compact?lat=59.913&lon=10.739"},
        {"sales change", SalesToolMath::changeText(12.4),
         " \xE2\x86\x91"
         "12%"},
        {"conversion points", SalesToolMath::pointsText(-1.5), "\xE2\x86\x93 1.5 pt"},
        {"fixed", Figures::fixed(2.5, 1), "2.5"},
        {"general", Figures::general(0.1, 17), "0.10000000000000001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;

    // /proc/uptime is written by the kernel with a point.
    const auto up = ProcText::uptime("12345.67 54321.00\n");
    ASSERT_TRUE(up);
    EXPECT_DOUBLE_EQ(*up, 12345.67);
    EXPECT_EQ(Figures::parse("0.5"), 0.5);
    EXPECT_FALSE(Figures::parse("0,5")) << "a comma is never a decimal point here";

    // Qt's own formatting (QString::asprintf, QString::number) keeps its point.
    EXPECT_EQ(Quorvel::SystemTexts::gigabytes(2'974'264'115ULL), QStringLiteral("2.77 GB"));
    EXPECT_EQ(Quorvel::SystemTexts::gigabytes(86'758'096'077ULL), QStringLiteral("80.8 GB"));

    // The subscriptions card's churn.
    SubscriptionSummary summary;
    summary.churn = 25.0;
    bool sawChurn = false;
    for (const auto& stat : Quorvel::SalesSubscriptionsCard::stats(summary))
        if (stat.label == QStringLiteral("Churn")) {
            sawChurn = true;
            EXPECT_EQ(stat.value, QStringLiteral("25.0%"));
        }
    EXPECT_TRUE(sawChurn);
}
