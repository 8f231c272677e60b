// Numbers to text and back without the process locale: what printf and
// strtod would give in the C locale, and no more than a whole number read.
#include "QuorvelKit/Base/Figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace QuorvelKit;

TEST(Figures, WritesAsTheCLocaleWould) {
    struct Case {
        double value;
        int digits;
        const char* fixed;
    } cases[] = {
        {1.25, 2, "1.25"}, {80.8, 1, "80.8"}, {2.5, 0, "2"}, {3.5, 0, "4"}, // halves to even, as printf
        {-0.004, 2, "-0.00"}, {1e21, 0, "1000000000000000000000"}, {0.1, 3, "0.100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Figures::fixed(c.value, c.digits), c.fixed) << c.value;
    EXPECT_EQ(Figures::general(0.1, 17), "0.10000000000000001");
    EXPECT_EQ(Figures::general(1234.5, 17), "1234.5");
    EXPECT_EQ(Figures::fixed(std::numeric_limits<double>::infinity(), 2), "inf");
    EXPECT_EQ(Figures::fixed(std::nan(""), 2), "nan");
}

TEST(Figures, ReadsOnlyAWholeDecimalNumber) {
    EXPECT_EQ(Figures::parse("12345.67"), 12345.67);
    EXPECT_EQ(Figures::parse("-3.5"), -3.5);
    EXPECT_EQ(Figures::parse("1e3"), 1000.0);
    for (const char* bad : {"", " 1", "1 ", "+1", "1,5", "0x10", "1.5abc", ".", "-", "1e400"})
        EXPECT_FALSE(Figures::parse(bad)) << '"' << bad << '"';
}
