/*
 * Converts values between units of one category and handles the number text on both sides. Each
 * table relates its units to a common base through a factor and, for temperatures, a shift;
 * convert goes through that base, so no pair needs its own rule. parse reads typed text
 * independently of the process locale, and format and formatShort write results with a fixed
 * locale. The ICU formatters and the C locale are made on first use and kept.
 */
#include "QuorvelKit/Converter/UnitConversion.h"

#include <unicode/numberformatter.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <memory>

namespace QuorvelKit {

namespace {

// Exact international definitions: the inch is 25.4 mm, the pound
// 0.45359237 kg, the US gallon 231 cubic inches and the UK gallon 4.54609 L.
constexpr std::array kLength = std::to_array<ConversionUnit>({
    {"mm", "Millimetres", "mm", {0.001}},
    {"cm", "Centimetres", "cm", {0.01}},
    {"m", "Metres", "m", {1}},
    {"km", "Kilometres", "km", {1000}},
    {"in", "Inches", "in", {0.0254}},
    {"ft", "Feet", "ft", {0.3048}},
    {"yd", "Yards", "yd", {0.9144}},
    {"mi", "Miles", "mi", {1609.344}},
    {"nmi", "Nautical miles", "NM", {1852}},
});
// Factors to the kilogram.
constexpr std::array kMass = std::to_array<ConversionUnit>({
    {"mg", "Milligrams", "mg", {1e-6}},
    {"g", "Grams", "g", {0.001}},
    {"kg", "Kilograms", "kg", {1}},
    {"t", "Tonnes", "t", {1000}},
    {"oz", "Ounces", "oz", {0.028349523125}},
    {"lb", "Pounds", "lb", {0.45359237}},
    {"st", "Stones", "st", {6.35029318}},
});
// Factors and shifts to the kelvin. The shift is counted in the unit's own degrees and is added
// before scaling, which is why Fahrenheit has 459.67 and not a kelvin figure.
constexpr std::array kTemperature = std::to_array<ConversionUnit>({
    {"C", "Celsius", "°C", {1, 273.15}},
    {"F", "Fahrenheit", "°F", {5.0 / 9.0, 459.67}},
    {"K", "Kelvin", "K", {1}},
});
// Factors to the litre, so the cubic metre is 1000.
constexpr std::array kVolume = std::to_array<ConversionUnit>({
    {"ml", "Millilitres", "mL", {0.001}},
    {"l", "Litres", "L", {1}},
    {"m3", "Cubic metres", "m³", {1000}},
    {"tsp", "Teaspoons (US)", "tsp", {0.00492892159375}},
    {"tbsp", "Tablespoons (US)", "tbsp", {0.01478676478125}},
    {"floz", "Fluid ounces (US)", "fl oz", {0.0295735295625}},
    {"cup", "Cups (US)", "cup", {0.2365882365}},
    {"pt", "Pints (US)", "pt", {0.473176473}},
    {"gal", "Gallons (US)", "gal", {3.785411784}},
    {"igal", "Gallons (UK)", "imp gal", {4.54609}},
});
// Factors to metres per second: 3.6 km/h make 1 m/s, and a knot is 1852 m in 3600 s.
constexpr std::array kSpeed = std::to_array<ConversionUnit>({
    {"mps", "Metres/second", "m/s", {1}},
    {"kph", "Kilometres/hour", "km/h", {1.0 / 3.6}},
    {"mph", "Miles/hour", "mph", {0.44704}},
    {"kn", "Knots", "kn", {1852.0 / 3600.0}},
});

// The C locale, whatever the process locale is (Qt sets it from the
// environment, and "1.5" must never read as 1 in a comma locale).
locale_t cLocale() {
    // Made once and never freed, since parse needs it for as long as the program runs.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// Line breaks are not in this set, so parse leaves them in place and then rejects the text.
bool isTrimmedSpace(UChar32 c) {
    return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR;
}

// Without a precision, to_chars writes the fewest digits that read back as the same double. It
// adds no terminating NUL, so the length comes from result.ptr.
std::string shortestText(double value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// An ICU error gives nothing rather than partial text, which lets the callers fall back to another
// form.
std::optional<std::string> formatSignificant(const icu::number::LocalizedNumberFormatter& formatter,
                                             double value) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::FormattedNumber formatted = formatter.formatDouble(value, status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string out;
    formatted.toString(status).toUTF8String(out);
    if (U_FAILURE(status) || out.empty()) return std::nullopt;
    return out;
}

// At least one and at most the given number of significant digits, so trailing zeros are not
// padded. Grouping stays off because parse takes a comma as a decimal sign and would misread
// "1,234".
icu::number::LocalizedNumberFormatter significantFormatter(int digits) {
    return icu::number::NumberFormatter::withLocale(icu::Locale("en_US_POSIX"))
        .grouping(UNUM_GROUPING_OFF)
        .precision(icu::number::Precision::minMaxSignificantDigits(1, digits))
        .roundingMode(UNUM_ROUND_HALFEVEN);
}

} // namespace

std::string_view title(UnitCategory category) {
    switch (category) {
    case UnitCategory::length:
        return "Length";
    case UnitCategory::mass:
        return "Mass";
    case UnitCategory::temperature:
        return "Temp";
    case UnitCategory::volume:
        return "Volume";
    case UnitCategory::speed:
        return "Speed";
    }
    return "Length";
}

// The order within a table matters: ConverterRules uses the first and second units as its
// fallbacks. The spans point into constant tables and stay valid.
std::span<const ConversionUnit> units(UnitCategory category) {
    switch (category) {
    case UnitCategory::length:
        return kLength;
    case UnitCategory::mass:
        return kMass;
    case UnitCategory::temperature:
        return kTemperature;
    case UnitCategory::volume:
        return kVolume;
    case UnitCategory::speed:
        return kSpeed;
    }
    return kLength;
}

// Both ids must be in the category's table, or a reset to this pair would ask for another reset.
UnitPair defaultPair(UnitCategory category) {
    switch (category) {
    case UnitCategory::length:
        return {"km", "mi"};
    case UnitCategory::mass:
        return {"kg", "lb"};
    case UnitCategory::temperature:
        return {"C", "F"};
    case UnitCategory::volume:
        return {"l", "gal"};
    case UnitCategory::speed:
        return {"kph", "mph"};
    }
    return {"km", "mi"};
}

// Ids are compared exactly, so "C" is found and "c" is not.
std::optional<ConversionUnit> unit(UnitCategory category, std::string_view id) {
    for (const ConversionUnit& u : units(category))
        if (u.id == id) return u;
    return std::nullopt;
}

namespace UnitConversion {

// Both units must come from the same category, as the base differs between tables and is not
// checked. 100 °C becomes 373.15 K, then 373.15 / (5/9) - 459.67 gives 212 °F.
double convert(double value, const ConversionUnit& from, const ConversionUnit& to) {
    // Returns the value untouched, without the rounding that scaling there and back could add.
    if (from.id == to.id) return value;
    const double base = (value + from.scale.shift) * from.scale.factor;
    return base / to.scale.factor - to.scale.shift;
}

std::optional<double> parse(std::string_view text) {
    // Trim the horizontal white space (spaces of every width and tabs).
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // The ICU macros below work with 32-bit offsets.
    const auto length = int32_t(std::min<std::size_t>(text.size(), INT32_MAX));
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // U8_NEXT gives a negative value for ill-formed UTF-8. Trimming stops there and the bytes
        // stay in the text, where strtod refuses them.
        if (c < 0 || !isTrimmedSpace(c)) break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        // Steps back over a whole character and not past begin, so a wide space of several bytes
        // goes at once.
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !isTrimmedSpace(c)) break;
        end = previous;
    }
    std::string number(text.substr(std::size_t(begin), std::size_t(end - begin)));
    // A comma is a decimal sign here: "1,5" reads as 1.5, while "1,234.5" becomes "1.234.5" and
    // fails at the second point.
    for (char& ch : number)
        if (ch == ',') ch = '.';
    if (number.empty()) return std::nullopt;
    // strtod would skip a leading line break or form feed; the text must
    // be the number itself.
    const unsigned char first = static_cast<unsigned char>(number.front());
    if (first == ' ' || (first >= '\t' && first <= '\r')) return std::nullopt;
    char* stop = nullptr;
    // strtod also reads words such as "inf" and "nan"; format shows a dash for those values.
    const double value = strtod_l(number.c_str(), &stop, cLocale());
    // A NUL inside the text ends strtod early, so it fails here too.
    if (stop != number.c_str() + number.size()) return std::nullopt;
    return value;
}

std::string format(double value) {
    if (!std::isfinite(value)) return "—";
    // Negative zero compares equal to 0, so it is replaced by plain zero.
    if (value == 0) value = 0; // no "-0"
    const double magnitude = std::fabs(value);
    // Very large and very small values would need long rows of zeros, so they get four decimals
    // and an exponent: 1.5e12 becomes "1.5000e+12". Zero is exempt, though it lies below the lower
    // bound.
    if (value != 0 && (magnitude >= 1e12 || magnitude < 1e-6)) {
        std::array<char, 64> buffer{};
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::scientific, 4);
        return std::string(buffer.data(), result.ptr);
    }
    // Seven significant digits: 0.621371192 gives "0.6213712", and 1234567890 gives "1234568000".
    static const icu::number::LocalizedNumberFormatter formatter = significantFormatter(7);
    if (auto text = formatSignificant(formatter, value)) return *text;
    return shortestText(value);
}

// Has no exponent form of its own, so large values are written out in digits: 1609.344 gives
// "1609" and 0.621371 gives "0.6214". Infinite and NaN values take the dash from format.
std::string formatShort(double value) {
    if (!std::isfinite(value)) return format(value);
    if (value == 0) value = 0;
    static const icu::number::LocalizedNumberFormatter formatter = significantFormatter(4);
    if (auto text = formatSignificant(formatter, value)) return *text;
    return format(value);
}

} // namespace UnitConversion

} // namespace QuorvelKit
