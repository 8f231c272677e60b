#pragma once
// The English number words that both reading a request and saying a figure
// need: one table, so the two can never disagree on a spelling.
#include <array>
#include <string_view>

namespace QuorvelKit::NumberWords {

// "zero" … "nineteen", indexed by value.
inline constexpr std::array<std::string_view, 20> kBelowTwenty{
    "zero",     "one",     "two",     "three",     "four",     "five",    "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// "twenty" … "ninety", indexed by the tens digit (0 and 1 have no word).
inline constexpr std::array<std::string_view, 10> kTens{"",      "",      "twenty",  "thirty", "forty",
                                                        "fifty", "sixty", "seventy", "eighty", "ninety"};

} // namespace QuorvelKit::NumberWords
