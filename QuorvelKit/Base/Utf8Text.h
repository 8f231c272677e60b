#pragma once
// UTF-8 checks for bytes read from outside (log files, reports).
#include <string>
#include <string_view>

namespace QuorvelKit::Utf8Text {

// Length (1...4) of the well-formed sequence at `p`, with `avail` bytes
// readable from there, or 0 when it is ill-formed or cut short; `sub`
// receives the length of the maximal ill-formed subpart (at least 1).
std::size_t sequenceAt(const unsigned char* p, std::size_t avail, std::size_t& sub);

// True when the bytes are well-formed UTF-8 (no surrogates, no overlong forms).
bool isValid(std::string_view bytes);

// The bytes as UTF-8 text, each ill-formed sequence replaced by U+FFFD
// (one replacement per maximal ill-formed subpart, as Unicode recommends).
std::string lossy(std::string_view bytes);

} // namespace QuorvelKit::Utf8Text
