#pragma once
// Answer text rewritten for the speech service: figures, money, signs,
// percentages, clock times, unit symbols, ordinals and typographic
// separators become the English words a person would say.
#include <cstdint>
#include <string>
#include <string_view>

namespace QuorvelKit::SpokenText {

// The whole text, ready to be spoken.
std::string normalize(std::string_view text);
// A whole number in words: "two thousand and twenty-four", "minus seven".
std::string words(std::int64_t n);

// The pieces the rewriter is built from, open for tests.
// A digit string with an optional decimal part: "twelve point zero five".
std::string numberWords(std::string_view digits);
// "first", "twenty-first", "one hundredth", "one hundred and fifth".
std::string ordinalWord(std::int64_t n);
// "five oh five P.M.", "twelve thirty A.M.".
std::string clockWords(std::int64_t hour, std::int64_t minute, std::string_view suffix);

// Digits read as a signed 64-bit integer; leading zeros do not count, and a
// figure past the 64-bit range saturates. Empty or non-digit text: 0.
std::int64_t readInteger(std::string_view digits);

} // namespace QuorvelKit::SpokenText
