/*
 * Checks and repairs UTF-8 by stepping from one sequence to the next. sequenceAt judges a single
 * position; isValid stops at the first rejection, while lossy replaces the rejected stretch and
 * goes on. Both try a cheaper route first: isValid an ASCII scan, lossy a copy of text that is
 * already valid.
 */
#include "QuorvelKit/Base/Utf8Text.h"

#include <cstdint>
#include <cstring>

namespace QuorvelKit::Utf8Text {

namespace {

bool asciiOnly(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        // memcpy allows any alignment, and the mask tests the top bit of all eight bytes, so byte
        // order does not matter.
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL) return false;
    }
    for (; i < n; ++i)
        if (p[i] & 0x80) return false;
    return true;
}

} // namespace

std::size_t sequenceAt(const unsigned char* p, std::size_t avail, std::size_t& sub) {
    const unsigned char c = p[0];
    sub = 1;
    if (c < 0x80) return 1;
    std::size_t need = 0;
    // Only the second byte has a narrower range. The limits below shut out overlong forms (E0,
    // F0), surrogates (ED) and values above U+10FFFF (F4).
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (k >= avail) return 0;
        const unsigned char b = p[k];
        const unsigned char l = k == 1 ? lo : 0x80;
        const unsigned char h = k == 1 ? hi : 0xBF;
        if (b < l || b > h) return 0;
        // Counts the bytes that still fit: F0 9F 41 leaves sub at 2, so lossy writes one
        // replacement and then reads 41 as a letter.
        sub = k + 1;
    }
    return need + 1;
}

bool isValid(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    if (asciiOnly(p, n)) return true;
    std::size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        std::size_t sub = 0;
        const std::size_t len = sequenceAt(p + i, n - i, sub);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string lossy(std::string_view bytes) {
    if (isValid(bytes)) return std::string(bytes);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::string out;
    out.reserve(n + 8);
    std::size_t i = 0;
    while (i < n) {
        std::size_t sub = 0;
        const std::size_t len = sequenceAt(p + i, n - i, sub);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // sub is at least 1, so the loop moves on even after a bad byte.
            i += sub;
        } else {
            out.append(bytes.data() + i, len);
            i += len;
        }
    }
    return out;
}

} // namespace QuorvelKit::Utf8Text
