/*
 * Converts doubles to text and back with std::to_chars and std::from_chars, so the decimal
 * separator is a point whatever the C locale.
 */
#include "QuorvelKit/Base/Figures.h"

#include <charconv>
#include <cmath>

namespace QuorvelKit::Figures {

std::string fixed(double value, int decimals) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    char buffer[400]; // room for any finite double in fixed notation
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                         decimals < 0 ? 0 : decimals);
    // Reached when so many decimals are asked for that the text exceeds the buffer.
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

// Switches to an exponent for large or tiny values: 1234567 with 3 digits gives "1.23e+06".
std::string general(double value, int significant) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                                         significant < 1 ? 1 : significant);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

std::optional<double> parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    double value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // The whole text must be a number: "1.5x", " 1" and "+1" give nothing, as do out-of-range
    // values. "inf" and "nan" are accepted, so the result may not be finite.
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

} // namespace QuorvelKit::Figures
