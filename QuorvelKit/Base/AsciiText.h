#pragma once
// ASCII tests and lower-casing for protocol words, keys and identifiers:
// only A-Z change, every other byte (UTF-8 included) stays as it is,
// whatever the locale.
#include <string>
#include <string_view>

namespace QuorvelKit {

inline bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

inline std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace QuorvelKit
