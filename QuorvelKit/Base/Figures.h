#pragma once
// Numbers to text and back, the same in every locale: a figure never takes
// the process locale's decimal comma ("1,25%"), and text the system itself
// wrote (/proc, a query string) is never misread under one. Built on
// std::to_chars/from_chars, which ignore the locale by definition.
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit::Figures {

// printf's "%.Nf" in the C locale: fixed notation, `decimals` digits after
// a point, rounded from the exact binary value as printf rounds.
std::string fixed(double value, int decimals);
// printf's "%.Ng" in the C locale.
std::string general(double value, int significant);
// A whole decimal number ("12", "-3.5", "1e3"): nothing before or after it,
// no leading plus, no hexadecimal; none otherwise.
std::optional<double> parse(std::string_view text);

} // namespace QuorvelKit::Figures
