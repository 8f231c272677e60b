#pragma once
// UUIDs as stored texts: the canonical 36-character form.
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit {

// A UUID text in either case, normalised to upper case; none when the text
// is not of the 8-4-4-4-12 hexadecimal form.
inline std::optional<std::string> canonicalUuid(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return std::nullopt;
            continue;
        }
        if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return std::nullopt;
    }
    return out;
}

} // namespace QuorvelKit
