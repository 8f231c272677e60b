#pragma once
// UTF-8 checks for bytes read from outside (log files, reports).
#include <string>
#include <string_view>

namespace QuorvelKit::Utf8Text {

// True when the bytes are well-formed UTF-8 (no surrogates, no overlong forms).
bool isValid(std::string_view bytes);

// The bytes as UTF-8 text, each ill-formed sequence replaced by U+FFFD
// (one replacement per maximal ill-formed subpart, as Unicode recommends).
std::string lossy(std::string_view bytes);

} // namespace QuorvelKit::Utf8Text
