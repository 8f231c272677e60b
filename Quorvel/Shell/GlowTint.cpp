/*
 * Tints a row of coverage bytes with one premultiplied colour. row() handles blocks of eight
 * pixels with SSE2 and leaves `i` where the scalar loop takes over, so a short tail, or a build
 * without SSE2, goes through scaled(). Both paths must round alike, or the end of a row would
 * differ in shade.
 */
#include "Quorvel/Shell/GlowTint.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Quorvel::GlowTint {

QRgb scaled(QRgb x, unsigned a) {
    // Spreads the four bytes into sixteen-bit lanes, so one multiplication scales them all: 255 ×
    // 255 = 65025 still fits a lane.
    std::uint64_t t = ((std::uint64_t(x) | (std::uint64_t(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    // Divides by 255 without a division: 200 × 128 = 25600, plus 100 and 128 is 25828, and the
    // shift gives 100.
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return QRgb(t) | QRgb(t >> 24);
}

void row(QRgb base, const unsigned char* coverage, QRgb* out, int count, QRgb orMask) {
    int i = 0;
#if defined(__SSE2__)
    // The same sums as scaled(), in sixteen-bit lanes: a byte times a byte
    // plus its rounding stays below 65536.
    const __m128i zero = _mm_setzero_si128();
    const __m128i channels = _mm_unpacklo_epi8(_mm_set1_epi32(int(base)), zero); // two pixels' worth
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i mask = _mm_set1_epi32(int(orMask));
    const auto scale = [&](__m128i a) { // a: each of two pixels' coverage in four lanes
        __m128i t = _mm_mullo_epi16(channels, a);
        t = _mm_add_epi16(t, _mm_srli_epi16(t, 8));
        return _mm_srli_epi16(_mm_add_epi16(t, half), 8);
    };
    for (; i + 8 <= count; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, coverage + i, sizeof eight);
        const __m128i a = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(eight)), zero);
        // Doubling twice copies each pixel's coverage into its four channel lanes.
        const __m128i lo = _mm_unpacklo_epi16(a, a), hi = _mm_unpackhi_epi16(a, a);
        const __m128i p01 = scale(_mm_unpacklo_epi32(lo, lo)), p23 = scale(_mm_unpackhi_epi32(lo, lo));
        const __m128i p45 = scale(_mm_unpacklo_epi32(hi, hi)), p67 = scale(_mm_unpackhi_epi32(hi, hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_packus_epi16(p01, p23), mask));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4),
                         _mm_or_si128(_mm_packus_epi16(p45, p67), mask));
    }
#endif
    for (; i < count; ++i)
        out[i] = scaled(base, coverage[i]) | orMask;
}

} // namespace Quorvel::GlowTint
