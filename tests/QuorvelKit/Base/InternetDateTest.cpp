/*
 * Runs InternetDate::parse over date-time texts and compares the optional result with Unix
 * seconds, or with nullopt for texts it must refuse. One table covers the default rules; the
 * second test varies the two style arguments, which set the fraction and the numeric offset form
 * independently.
 */
#include "QuorvelKit/Base/InternetDate.h"
#include <gtest/gtest.h>

using QuorvelKit::InternetDate;

TEST(InternetDate, FormsTable) {
    struct Case {
        const char* text;
        std::optional<double> unix;
    };
    // The offset is subtracted to reach UTC, so 15:05+01:00 and 09:05-05:00 are both 14:05Z. 2000
    // is a leap year and 2100 is not, as century years need to divide by 400. A result of -1 is a
    // valid time, one second before the epoch, so failure can't be signalled by a negative number.
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2025-03-09T14:05:00Z", 1741529100},
        {"2025-03-09T14:05:00.250Z", 1741529100.25},
        {"2025-03-09T15:05:00+01:00", 1741529100},
        {"2025-03-09T09:05:00-05:00", 1741529100},
        {"2024-02-29T00:00:00Z", 1709164800},
        {"2000-02-29T00:00:00Z", 951782400},
        {"2100-02-29T00:00:00Z", std::nullopt},
        {"2025-04-31T00:00:00Z", std::nullopt},
        {"2025-00-10T00:00:00Z", std::nullopt},
        {"2025-03-00T00:00:00Z", std::nullopt},
        {"1969-12-31T23:59:59Z", -1},
        {"2025-03-09", std::nullopt},
        {"2025-03-09T14:05Z", std::nullopt},
        {"2025-03-09 14:05:00Z", std::nullopt},
        {"2025-03-09T14:05:00", std::nullopt},
        {"2025-03-09T14:05:00+0100", std::nullopt},
        {"2025-03-09T14:05:00.Z", std::nullopt},
        {"2025-02-29T00:00:00Z", std::nullopt},
        {"2025-13-01T00:00:00Z", std::nullopt},
        {"2025-03-09T24:00:00Z", std::nullopt},
        {"2025-03-09T14:05:60Z", std::nullopt},
        {"2025-03-09T14:05:00Zjunk", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto d = InternetDate::parse(c.text);
        // Stopping unless both sides agree on having a value is what makes reading *c.unix below
        // valid.
        ASSERT_EQ(d.has_value(), c.unix.has_value()) << c.text;
        if (d) {
            EXPECT_DOUBLE_EQ(d->unixSeconds, *c.unix) << c.text;
        }
    }
}

TEST(InternetDate, FractionAndOffsetStyles) {
    using F = InternetDate::Fraction;
    using O = InternetDate::Offset;
    EXPECT_FALSE(InternetDate::parse("2025-03-09T14:05:00Z", F::required));
    EXPECT_TRUE(InternetDate::parse("2025-03-09T14:05:00.1Z", F::required));
    EXPECT_FALSE(InternetDate::parse("2025-03-09T14:05:00.1Z", F::forbidden));
    // Each offset style takes one numeric spelling: withoutColon accepts +0100 and refuses +01:00,
    // the reverse of the default. Z passes under either style.
    EXPECT_TRUE(InternetDate::parse("2025-03-09T15:05:00+0100", F::optional, O::withoutColon));
    EXPECT_FALSE(InternetDate::parse("2025-03-09T15:05:00+01:00", F::optional, O::withoutColon));
    EXPECT_TRUE(InternetDate::parse("2025-03-09T15:05:00Z", F::optional, O::withoutColon));
}
