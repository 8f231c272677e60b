/*
 * Checks how the converter turns stored choices and typed text into what it shows. Stored category
 * and unit ids go through fallbacks that still give a usable pair, and typed text is parsed,
 * converted and formatted, with a dash in place of a number when that fails. The preset chips run
 * through the same unit lookup and yield no title when it fails.
 */
#include "QuorvelKit/Converter/ConverterRules.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
namespace R = QuorvelKit::ConverterRules;

TEST(ConverterRules, StoredChoicesFallBack) {
    EXPECT_EQ(R::category("speed"), UnitCategory::speed);
    EXPECT_EQ(R::category("bogus"), UnitCategory::length);
    EXPECT_EQ(R::category(""), UnitCategory::length);
    // An id of another category: the category's first unit, and its second.
    EXPECT_EQ(R::fromUnit(UnitCategory::length, "kg").id, "mm");
    // The "to" side falls back to a different unit from the "from" side, so a stale pair does not
    // collapse into mm to mm.
    EXPECT_EQ(R::toUnit(UnitCategory::length, "kg").id, "cm");
    EXPECT_EQ(R::fromUnit(UnitCategory::length, "ft").id, "ft");
    EXPECT_TRUE(R::needsReset(UnitCategory::length, "kg", "mi"));
    EXPECT_TRUE(R::needsReset(UnitCategory::length, "km", "C"));
    EXPECT_FALSE(R::needsReset(UnitCategory::length, "mi", "mi"));
}

TEST(ConverterRules, ResultAndSummaryTexts) {
    const auto km = *unit(UnitCategory::length, "km");
    const auto mi = *unit(UnitCategory::length, "mi");
    const auto c = *unit(UnitCategory::temperature, "C");
    const auto f = *unit(UnitCategory::temperature, "F");
    EXPECT_EQ(R::summary("1", km, mi), "1 km = 0.6213712 mi");
    // The left side shows the parsed number formatted again, not the typed text, so "1,50" comes
    // back as 1.5.
    EXPECT_EQ(R::summary("1,50", km, km), "1.5 km = 1.5 km");
    EXPECT_EQ(R::summary("5 km", km, mi), "— km = — mi");
    EXPECT_EQ(R::resultText("37", c, f), "98.6");
    EXPECT_EQ(R::resultText("", c, f), "—");
    EXPECT_EQ(R::resultText(",", c, f), "—");
    EXPECT_EQ(R::resultText("2,5", km, km), "2.5");
    // One km is 1e6 mm, so the product would be 1e314, beyond the largest double of about 1.8e308.
    EXPECT_EQ(R::resultText("1e308", km, *unit(UnitCategory::length, "mm")), "—"); // overflows to infinity
    EXPECT_EQ(R::copiedFlash("98.6", f), "Copied 98.6 °F");
}

TEST(ConverterRules, PresetChipsPerCategory) {
    std::vector<std::string> titles;
    for (const auto& preset : R::presets(UnitCategory::temperature))
        titles.push_back(R::presetTitle(UnitCategory::temperature, preset).value_or("none"));
    // Chips use the short four-digit form: 100 °F is 37.77778 °C in the full format but 37.78
    // here.
    EXPECT_EQ(titles, (std::vector<std::string>{"0 °C = 32 °F", "37 °C = 98.6 °F", "100 °F = 37.78 °C",
                                                "0 K = -273.2 °C"}));
    EXPECT_EQ(R::presetTitle(UnitCategory::length, R::presets(UnitCategory::length)[0]), "1 km = 0.6214 mi");
    for (UnitCategory category : allCases<UnitCategory>()) {
        EXPECT_EQ(R::presets(category).size(), 4u);
        for (const auto& preset : R::presets(category))
            EXPECT_TRUE(R::presetTitle(category, preset));
    }
    // A preset whose unit belongs elsewhere draws no chip.
    EXPECT_EQ(R::presetTitle(UnitCategory::mass, R::Preset{"km", "lb", 1}), std::nullopt);
}
