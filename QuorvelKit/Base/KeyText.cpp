/*
 * Decodes pasted text into code points with their byte offsets, narrows that list from both ends
 * and cuts the key out of the original bytes; a separate byte test decides whether a value fits a
 * header.
 */
#include "QuorvelKit/Base/KeyText.h"

#include "QuorvelKit/Base/Utf8Text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

namespace QuorvelKit::KeyText {

std::optional<std::string> key(std::string_view text) {
    if (!Utf8Text::isValid(text)) return std::nullopt;
    // Code points with their byte offsets.
    struct Point {
        UChar32 c;
        std::size_t begin, end;
    };
    std::vector<Point> points;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = std::int32_t(text.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t begin = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return std::nullopt;
        points.push_back({c, std::size_t(begin), std::size_t(i)});
    }
    std::size_t first = 0;
    std::size_t last = points.size();
    while (first < last && u_isUWhiteSpace(points[first].c))
        ++first;
    while (last > first && u_isUWhiteSpace(points[last - 1].c))
        --last;
    if (first == last) return std::nullopt;
    // Runs after the trimming, so "ab\n" gives "ab", while "a\nb" still holds its line break here
    // and gives no key.
    for (std::size_t i = first; i < last; ++i)
        if (u_charType(points[i].c) == U_CONTROL_CHAR) return std::nullopt;
    return std::string(text.substr(points[first].begin, points[last - 1].end - points[first].begin));
}

bool fitsHeader(std::string_view value) {
    for (const char c : value) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the test below
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

} // namespace QuorvelKit::KeyText
