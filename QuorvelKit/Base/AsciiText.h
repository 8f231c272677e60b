#pragma once
// ASCII tests and case mapping for protocol words, keys, identifiers and
// codes from outside (currency and country codes, status words): only
// letters A-Z and a-z change, every other byte (UTF-8 included) stays as it is,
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

inline std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace QuorvelKit
