/*
 * Turns the converter's stored ids and typed text into units and display strings. Unknown ids fall
 * back to a usable unit, so the text functions can take units that exist; the lookups, arithmetic
 * and number formats come from UnitConversion. Input that does not parse gives a dash instead of
 * an error.
 */
#include "QuorvelKit/Converter/ConverterRules.h"

#include <algorithm>
#include <array>

namespace QuorvelKit::ConverterRules {

namespace {
// The ids must be in the unit table of the same category, otherwise presetTitle returns nothing
// for that preset.
constexpr std::array<Preset, 4> kLengthPresets{
    {{"km", "mi", 1}, {"in", "cm", 1}, {"ft", "m", 1}, {"mi", "km", 1}}};
constexpr std::array<Preset, 4> kMassPresets{
    {{"kg", "lb", 1}, {"lb", "kg", 1}, {"oz", "g", 1}, {"st", "kg", 1}}};
constexpr std::array<Preset, 4> kTemperaturePresets{
    {{"C", "F", 0}, {"C", "F", 37}, {"F", "C", 100}, {"K", "C", 0}}};
constexpr std::array<Preset, 4> kVolumePresets{
    {{"gal", "l", 1}, {"cup", "ml", 1}, {"l", "floz", 1}, {"tbsp", "ml", 1}}};
constexpr std::array<Preset, 4> kSpeedPresets{
    {{"kph", "mph", 100}, {"mph", "kph", 60}, {"kn", "kph", 1}, {"mps", "kph", 10}}};
} // namespace

UnitCategory category(std::string_view raw) {
    return fromRaw<UnitCategory>(raw).value_or(UnitCategory::length);
}

ConversionUnit fromUnit(UnitCategory category, std::string_view id) {
    if (auto found = unit(category, id)) return *found;
    // front needs a table that is not empty, which holds for all the unit tables.
    return units(category).front();
}

ConversionUnit toUnit(UnitCategory category, std::string_view id) {
    if (auto found = unit(category, id)) return *found;
    const auto list = units(category);
    // Index 1 where there is one, otherwise 0. An unknown length id gives "cm" here and "mm" in
    // fromUnit, which is not the km and mi of defaultPair.
    return list[std::min<std::size_t>(1, list.size() - 1)];
}

// One unknown id is enough, even when the other is still good. Ids belong to a category, so "km"
// kept after a switch to mass asks for a reset.
bool needsReset(UnitCategory category, std::string_view fromID, std::string_view toID) {
    return !unit(category, fromID) || !unit(category, toID);
}

std::string resultText(std::string_view input, const ConversionUnit& from, const ConversionUnit& to) {
    const auto value = UnitConversion::parse(input);
    if (!value) return "—";
    return UnitConversion::format(UnitConversion::convert(*value, from, to));
}

// The left side shows the value as parsed and formatted, not the typed characters: "1,50" becomes
// "1.5". Unreadable input keeps the units, as in "— km = — mi".
std::string summary(std::string_view input, const ConversionUnit& from, const ConversionUnit& to) {
    const auto value = UnitConversion::parse(input);
    std::string text = value ? UnitConversion::format(*value) : std::string("—");
    text += ' ';
    text += from.symbol;
    text += " = ";
    text += resultText(input, from, to);
    text += ' ';
    text += to.symbol;
    return text;
}

// Takes the result already formatted, so the flash repeats exactly the text it is given.
std::string copiedFlash(std::string_view result, const ConversionUnit& to) {
    std::string text = "Copied ";
    text += result;
    text += ' ';
    text += to.symbol;
    return text;
}

std::span<const Preset> presets(UnitCategory category) {
    switch (category) {
    case UnitCategory::length:
        return kLengthPresets;
    case UnitCategory::mass:
        return kMassPresets;
    case UnitCategory::temperature:
        return kTemperaturePresets;
    case UnitCategory::volume:
        return kVolumePresets;
    case UnitCategory::speed:
        return kSpeedPresets;
    }
    return {};
}

std::optional<std::string> presetTitle(UnitCategory category, const Preset& preset) {
    const auto from = unit(category, preset.from);
    const auto to = unit(category, preset.to);
    if (!from || !to) return std::nullopt;
    std::string text = UnitConversion::format(preset.value);
    text += ' ';
    text += from->symbol;
    text += " = ";
    // The short form keeps four significant digits to suit a chip: 37 °C gives "37 °C = 98.6 °F".
    text += UnitConversion::formatShort(UnitConversion::convert(preset.value, *from, *to));
    text += ' ';
    text += to->symbol;
    return text;
}

} // namespace QuorvelKit::ConverterRules
