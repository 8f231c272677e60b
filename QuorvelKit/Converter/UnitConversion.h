#pragma once
// The one catalogue of units the notch converts between (five categories,
// 33 units), with the three operations every caller shares: converting a
// value, reading a typed number and writing a result. The converter tool,
// the assistant's conversion parser and its answers all read it here.
#include "QuorvelKit/Base/RawValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

enum class UnitCategory : std::uint8_t { length, mass, temperature, volume, speed };

inline constexpr std::array<UnitCategory, 5> kUnitCategories{UnitCategory::length, UnitCategory::mass,
                                                             UnitCategory::temperature, UnitCategory::volume,
                                                             UnitCategory::speed};

constexpr std::string_view raw(UnitCategory category) {
    switch (category) {
    case UnitCategory::length:
        return "length";
    case UnitCategory::mass:
        return "mass";
    case UnitCategory::temperature:
        return "temperature";
    case UnitCategory::volume:
        return "volume";
    case UnitCategory::speed:
        return "speed";
    }
    return "length";
}

template <> constexpr std::span<const UnitCategory> allCases<UnitCategory>() {
    return kUnitCategories;
}

// How one unit maps onto its category's base unit (metre, kilogram, kelvin,
// litre, metre per second): base = (value + shift) × factor. Only the
// temperatures have a shift, so they convert affinely (0 °C is 32 °F).
struct UnitScale {
    double factor = 1;
    double shift = 0;
};

struct ConversionUnit {
    std::string_view id;     // short key, unique in its category ("km")
    std::string_view name;   // shown in menus and under the figures ("Kilometres")
    std::string_view symbol; // the unit's symbol ("km", "°C", "fl oz"); not the id
    UnitScale scale;

    // A unit is its id.
    friend bool operator==(const ConversionUnit& a, const ConversionUnit& b) { return a.id == b.id; }
};

struct UnitPair {
    std::string_view from;
    std::string_view to;
};

// "Length", "Mass", "Temp", "Volume", "Speed".
std::string_view title(UnitCategory category);
// The units in menu order.
std::span<const ConversionUnit> units(UnitCategory category);
UnitPair defaultPair(UnitCategory category);
// The unit with exactly this id in the category (case-sensitive).
std::optional<ConversionUnit> unit(UnitCategory category, std::string_view id);

namespace UnitConversion {
// The value in `to`; exactly the value when both are the same unit.
double convert(double value, const ConversionUnit& from, const ConversionUnit& to);
// A typed number: spaces and tabs trimmed, every comma read as a decimal
// point, then the whole text as the C locale's strtod reads it. Line
// breaks are not trimmed, so "5\n" reads as nothing.
std::optional<double> parse(std::string_view text);
// "—" when not finite; "%.4e" at magnitudes from 1e12 or below 1e-6;
// else at most 7 significant digits, half to even, no grouping, a full
// stop as decimal separator.
std::string format(double value);
// At most 4 significant digits (the preset chips); `format` when the
// number formatter has no text.
std::string formatShort(double value);
} // namespace UnitConversion

} // namespace QuorvelKit
