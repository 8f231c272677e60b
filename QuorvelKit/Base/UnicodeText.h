#pragma once
// Unicode-aware helpers for texts typed or copied by the user (UTF-8):
// trimming by the Unicode white-space set, line-break tests, counting
// user-perceived characters and folding for searches that ignore case and
// accents. Ill-formed bytes count as U+FFFD and are never trimmed away.
#include <cstddef>
#include <string>
#include <string_view>

namespace QuorvelKit::UnicodeText {

// U+000A, U+000B, U+000C, U+000D, U+0085, U+2028, U+2029.
bool isLineBreak(char32_t c);
// The Unicode White_Space property (spaces, tabs, line breaks, no-break
// spaces, ...).
bool isWhitespace(char32_t c);

// Trims white space and line breaks at both ends.
std::string_view trimmed(std::string_view text);
// Trims white space but not line breaks (spaces, tabs, no-break spaces).
std::string_view trimmedSpaces(std::string_view text);
// Trims only U+0020 and U+0009.
std::string_view trimmedSpacesAndTabs(std::string_view text);

bool containsLineBreak(std::string_view text);
bool containsWhitespace(std::string_view text);

// User-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view text);
// The first `count` user-perceived characters.
std::string_view prefixCharacters(std::string_view text, std::size_t count);
// The longest prefix of at most `bytes` bytes that ends on a character
// boundary.
std::string_view prefixBytes(std::string_view text, std::size_t bytes);

// Case- and accent-folded form for "contains" searches: "Café" and "CAFE"
// fold alike. ASCII folds by lower-casing alone.
std::string folded(std::string_view text);

} // namespace QuorvelKit::UnicodeText
