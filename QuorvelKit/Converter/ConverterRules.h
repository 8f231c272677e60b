#pragma once
// What the converter shows for its stored choices and the typed value: the
// category and units with their fallbacks, the result and summary texts,
// and the preset conversions per category.
#include "QuorvelKit/Converter/UnitConversion.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace QuorvelKit::ConverterRules {

// The stored category, or length when the text names none.
UnitCategory category(std::string_view raw);
// The stored source unit, or the category's first unit.
ConversionUnit fromUnit(UnitCategory category, std::string_view id);
// The stored target unit, or the category's second unit (its only one
// when it has one).
ConversionUnit toUnit(UnitCategory category, std::string_view id);
// True when a stored id is not a unit of the category: both are then
// reset to the category's default pair.
bool needsReset(UnitCategory category, std::string_view fromID, std::string_view toID);

// The converted, formatted value; "—" when the input does not read.
std::string resultText(std::string_view input, const ConversionUnit& from, const ConversionUnit& to);
// "1 km = 0.6213712 mi": the typed value as read, then the result.
std::string summary(std::string_view input, const ConversionUnit& from, const ConversionUnit& to);
// The flash after a copy: "Copied 0.6213712 mi".
std::string copiedFlash(std::string_view result, const ConversionUnit& to);

struct Preset {
    std::string_view from;
    std::string_view to;
    double value;
};
// Four typical conversions per category, in chip order.
std::span<const Preset> presets(UnitCategory category);
// "1 km = 0.6214 mi"; none when a unit is not in the category (the chip
// is then not drawn).
std::optional<std::string> presetTitle(UnitCategory category, const Preset& preset);

} // namespace QuorvelKit::ConverterRules
