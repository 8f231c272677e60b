/*
 * Pins down the unit tables and the arithmetic and text handling built on them. A category gives a
 * list of units, an id picks one of them, and a pair of units drives the conversion, whose result
 * is then compared as formatted text. Parsing and formatting are also tested alone, since they
 * decide which input is accepted and how many digits are shown. The catalogue cases use exact ids
 * and counts, so adding or renaming a unit means changing the expectations here.
 */
#include "QuorvelKit/Converter/UnitConversion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <set>

using namespace QuorvelKit;

namespace {
// Looks a unit up for the tables below. EXPECT_TRUE records a missing id but lets the test run on,
// so the first unit of the category stands in and the empty optional is never dereferenced.
ConversionUnit u(UnitCategory category, std::string_view id) {
    auto found = unit(category, id);
    EXPECT_TRUE(found) << id;
    return found.value_or(units(category).front());
}
} // namespace

TEST(UnitCatalogue, CategoriesReadOnlyTheirExactRawValues) {
    EXPECT_EQ(fromRaw<UnitCategory>("length"), UnitCategory::length);
    EXPECT_EQ(fromRaw<UnitCategory>("Length"), std::nullopt);
    EXPECT_EQ(fromRaw<UnitCategory>("weight"), std::nullopt);
    std::vector<std::string_view> titles;
    for (UnitCategory c : allCases<UnitCategory>())
        titles.push_back(title(c));
    EXPECT_EQ(titles, (std::vector<std::string_view>{"Length", "Mass", "Temp", "Volume", "Speed"}));
}

TEST(UnitCatalogue, HoldsThirtyThreeUnitsWithUniqueIdsAndValidDefaultPairs) {
    const std::pair<UnitCategory, std::size_t> sizes[] = {{UnitCategory::length, 9},
                                                          {UnitCategory::mass, 7},
                                                          {UnitCategory::temperature, 3},
                                                          {UnitCategory::volume, 10},
                                                          {UnitCategory::speed, 4}};
    // The sizes above add up as 9 + 7 + 3 + 10 + 4 = 33, which is checked against the summed lists
    // after the loop.
    std::size_t total = 0;
    for (auto [category, size] : sizes) {
        const auto list = units(category);
        EXPECT_EQ(list.size(), size) << raw(category);
        std::set<std::string_view> ids;
        // Inside this loop the variable unit hides the lookup function of the same name. The
        // default pair is therefore looked up after the loop closes, where unit means the function
        // again.
        for (const auto& unit : list) {
            EXPECT_TRUE(ids.insert(unit.id).second) << unit.id;
            EXPECT_FALSE(unit.symbol.empty()) << unit.id;
        }
        EXPECT_TRUE(unit(category, defaultPair(category).from));
        EXPECT_TRUE(unit(category, defaultPair(category).to));
        total += list.size();
    }
    EXPECT_EQ(total, 33u);
    EXPECT_EQ(units(UnitCategory::length)[3].name, "Kilometres");
    EXPECT_EQ(units(UnitCategory::volume).back().id, "igal");
}

TEST(UnitCatalogue, LooksUpIdsExactlyWithinOneCategory) {
    EXPECT_EQ(unit(UnitCategory::length, "km")->name, "Kilometres");
    EXPECT_FALSE(unit(UnitCategory::length, "KM"));
    EXPECT_FALSE(unit(UnitCategory::length, "kg"));
    EXPECT_FALSE(unit(UnitCategory::temperature, "c"));
    // A unit is its id.
    ConversionUnit a{"km", "Kilometres", "km", {1000}};
    ConversionUnit b{"km", "Something else", "x", {3}};
    // Equality holds although name, symbol and factor all differ, so comparing two units says
    // nothing about whether their data agree.
    EXPECT_EQ(a, b);
}

TEST(UnitConversion, ConvertsWithStandardFactorsAndTemperatureOffsets) {
    struct Case {
        UnitCategory category;
        const char* from;
        const char* to;
        double value;
        const char* formatted;
    };
    const Case cases[] = {
        {UnitCategory::length, "km", "mi", 1, "0.6213712"},
        {UnitCategory::length, "mi", "km", 1, "1.609344"},
        {UnitCategory::length, "in", "cm", 1, "2.54"},
        {UnitCategory::length, "ft", "m", 1, "0.3048"},
        {UnitCategory::length, "nmi", "m", 1, "1852"},
        {UnitCategory::length, "km", "mm", 1e12, "1.0000e+18"},
        {UnitCategory::length, "mm", "km", 1, "0.000001"},
        {UnitCategory::length, "mm", "mi", 1, "6.2137e-07"},
        {UnitCategory::mass, "kg", "lb", 1, "2.204623"},
        {UnitCategory::mass, "st", "kg", 1, "6.350293"},
        {UnitCategory::mass, "oz", "g", 1, "28.34952"},
        {UnitCategory::mass, "t", "mg", 1, "1000000000"},
        {UnitCategory::temperature, "C", "F", 0, "32"},
        {UnitCategory::temperature, "C", "F", 37, "98.6"},
        {UnitCategory::temperature, "F", "C", 100, "37.77778"},
        {UnitCategory::temperature, "F", "C", -40, "-40"},
        {UnitCategory::temperature, "K", "C", 0, "-273.15"},
        {UnitCategory::temperature, "C", "K", -273.15, "0"},
        {UnitCategory::volume, "cup", "ml", 1, "236.5882"},
        {UnitCategory::volume, "gal", "l", 1, "3.785412"},
        {UnitCategory::volume, "igal", "gal", 1, "1.20095"},
        {UnitCategory::volume, "l", "floz", 1, "33.81402"},
        {UnitCategory::volume, "tbsp", "tsp", 1, "3"},
        {UnitCategory::volume, "m3", "l", 1, "1000"},
        {UnitCategory::speed, "kph", "mph", 100, "62.13712"},
        {UnitCategory::speed, "mps", "kph", 10, "36"},
        {UnitCategory::speed, "kn", "kph", 1, "1.852"},
    };
    for (const Case& c : cases) {
        // Comparing formatted text keeps tiny binary rounding errors out of the result. For 100 °F
        // the value is (100 - 32) × 5 / 9 = 37.777..., which must read 37.77778.
        const double result = UnitConversion::convert(c.value, u(c.category, c.from), u(c.category, c.to));
        EXPECT_EQ(UnitConversion::format(result), c.formatted) << c.from << " → " << c.to;
    }
}

TEST(UnitConversion, SameUnitReturnsTheValueUntouched) {
    // Fahrenheit has an offset as well as a factor, so going through a base unit and back could
    // change the last bits. EXPECT_EQ compares doubles exactly and would catch that.
    const auto f = u(UnitCategory::temperature, "F");
    for (double v : {1.1, 0.1 + 0.2, -1e300, 98.6})
        EXPECT_EQ(UnitConversion::convert(v, f, f), v);
}

TEST(UnitConversion, ParseRules) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // A comma is a decimal mark, not a thousands separator: "1,000" is 1, and "1,000.5" is refused
    // because it would hold two decimal marks. Spaces and tabs around the number are trimmed, but
    // a newline or form feed makes the text invalid. Hexadecimal floats are accepted, so "0x1p4"
    // is 1 × 2^4 = 16. An overflowing number is still a successful parse that gives infinity,
    // which the formatter later shows as a dash.
    const Case cases[] = {
        {" 2,5 ", 2.5},
        {"1,000", 1.0},
        {"1,000.5", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {",", std::nullopt},
        {"abc", std::nullopt},
        {"5 km", std::nullopt},
        {"-3", -3},
        {"+4", 4},
        {"1e3", 1000},
        {".5", 0.5},
        {"5\n", std::nullopt},
        {"\n5", std::nullopt},
        {"\f5", std::nullopt},
        {"\t7\t", 7},
        {"\xC2\xA0"
         "8\xE2\x80\x83",
         8}, // no-break space and em space are trimmed
        {"0x1p4", 16},
        {"1e999", std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitConversion::parse(c.text), c.value) << '"' << c.text << '"';
    // NaN does not equal itself, so this case cannot sit in the table above and needs isnan.
    EXPECT_TRUE(std::isnan(*UnitConversion::parse("nan")));
    // The explicit length of 3 takes in the zero byte and the "1" after it; a parser that stopped
    // at the zero byte would wrongly return 5. The literal is split because "\01" would be read as
    // a single octal escape.
    EXPECT_EQ(UnitConversion::parse(std::string_view("5\0"
                                                     "1",
                                                     3)),
              std::nullopt);
}

TEST(UnitConversion, ParseIgnoresTheProcessLocale) {
    // A comma-decimal locale, as Qt sets from the environment, must not
    // change what "1.5" reads as.
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // EXPECT checks do not leave the test on failure, so the reset at the end is reached even when
    // one of these fails.
    EXPECT_EQ(UnitConversion::parse("1.5"), 1.5);
    EXPECT_EQ(UnitConversion::format(1.5), "1.5");
    EXPECT_EQ(UnitConversion::format(1e13), "1.0000e+13");
    // The locale belongs to the whole process and would leak into later tests. setlocale returns
    // null and changes nothing when the machine lacks the German locale, so there is then nothing
    // to undo.
    if (set) std::setlocale(LC_NUMERIC, "C");
}

TEST(UnitConversion, FormatRules) {
    struct Case {
        double value;
        const char* text;
    };
    // Ordinary values get seven significant digits with trailing zeros removed. From 1e12 upwards,
    // and below 1e-6 apart from zero, the text switches to an exponent with four decimals. The
    // choice is made on the value before rounding: 999999999999 is under the limit, so it stays in
    // plain notation even though it rounds to 1000000000000. Negative zero loses its sign.
    const Case cases[] = {
        {1.609344, "1.609344"},
        {0.621371192, "0.6213712"},
        {12.3456789, "12.34568"},
        {0, "0"},
        {-0.0, "0"},
        {2.50, "2.5"},
        {-3.25, "-3.25"},
        {1234567.8, "1234568"},
        {1234567.5, "1234568"}, // exact halves go to the even digit
        {1234568.5, "1234568"},
        {999999999999, "1000000000000"},
        {1e12, "1.0000e+12"},
        {-1e12, "-1.0000e+12"},
        {2.5e13, "2.5000e+13"},
        {0.000001, "0.000001"},
        {0.0000009, "9.0000e-07"},
        {5e-7, "5.0000e-07"},
        {1e-300, "1.0000e-300"},
        {std::numeric_limits<double>::infinity(), "—"},
        {-std::numeric_limits<double>::infinity(), "—"},
        {std::nan(""), "—"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitConversion::format(c.value), c.text) << c.value;
}

TEST(UnitConversion, ShortFormatKeepsFourDigits) {
    EXPECT_EQ(UnitConversion::formatShort(0.621371192), "0.6214");
    EXPECT_EQ(UnitConversion::formatShort(98.6), "98.6");
    EXPECT_EQ(UnitConversion::formatShort(236.5882365), "236.6");
    // The double nearest to 273.15 lies slightly below it, so a plain printf with "%.4g" would
    // print -273.1. The expected -273.2 therefore depends on how the formatter rounds, and
    // swapping in such a call would break it.
    EXPECT_EQ(UnitConversion::formatShort(-273.15), "-273.2");
    EXPECT_EQ(UnitConversion::formatShort(std::nan("")), "—");
}
