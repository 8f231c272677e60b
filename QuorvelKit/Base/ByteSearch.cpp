/*
 * Finds a byte string forwards or backwards in a larger text, and lists where two given bytes
 * stand side by side. For needles of 3 bytes or more, the x86 searches compare the first, last and
 * one inner byte of many starts at once, then check the few survivors in full. The constructor
 * picks that inner byte once, as the one likely to be rarest. Shorter needles and other processors
 * use plain searches, and the processor is asked about AVX2 only on first use.
 */
#include "QuorvelKit/Base/ByteSearch.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Elsewhere the name stays undefined, which #if reads as 0, so the vector code drops out and the
// scalar paths remain.
#define QUORVEL_X86 1
#endif

namespace QuorvelKit {

namespace {

// Bytes that are common in JSON logs (quotes, letters, digits, spaces) make
// poor filters; punctuation such as '_' or ':' is much rarer. Pick the
// rarest byte between the first and last as the third filter position.
int commonness(unsigned char c) {
    // Only the order of these ranks matters, a lower one being the better filter. Bytes from 0x80
    // up fall through to 1 like the punctuation.
    if (c == '"' || c == ' ') return 6;
    if (c >= 'a' && c <= 'z')
        return (c == 'e' || c == 't' || c == 'a' || c == 'o' || c == 'i' || c == 'n') ? 5 : 4;
    if (c >= '0' && c <= '9') return 4;
    if (c >= 'A' && c <= 'Z') return 3;
    if (c == ',' || c == '\\') return 3;
    return 1; // '_', ':', '{', '}' and the rest
}

// Equality of two short byte runs without a library call.
inline bool sameBytes(const char* a, const char* b, std::size_t n) {
    while (n >= 8) {
        std::uint64_t x, y;
        // memcpy reads 8 bytes from an address of any alignment. Only equality is asked, so byte
        // order plays no part. A run of 19 bytes takes two such rounds and then 3 single bytes.
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) return false;
        a += 8;
        b += 8;
        n -= 8;
    }
    while (n > 0) {
        if (*a++ != *b++) return false;
        --n;
    }
    return true;
}

std::size_t findScalar(const char* s, std::size_t len, const char* nd, std::size_t n) {
    // An empty needle matches at the very start, even in an empty text.
    if (n == 0) return 0;
    if (len < n) return Needle::kNpos;
    const void* at = memmem(s, len, nd, n);
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - s) : Needle::kNpos;
}

// Pairs `a b` starting at `from` or later, one byte at a time: the whole
// search where there are no vectors, and the few bytes a vector loop leaves.
inline void pairsFrom(const char* s, std::size_t from, std::size_t len, char a, char b,
                      std::vector<std::uint32_t>& out) {
    // Writing the test as i + 1 < len avoids len - 1, which would wrap round for an empty text.
    // Pairs may overlap: "aaa" searched for "aa" gives 0 and 1.
    for (std::size_t i = from; i + 1 < len; ++i)
        if (s[i] == a && s[i + 1] == b) out.push_back(static_cast<std::uint32_t>(i));
}

#if QUORVEL_X86
// The vector loops below differ only in width; what they do with a lane
// mask and with the bytes left after the last full vector is shared.

// The first start in `mask` (bit k: a candidate at base + k) whose bytes
// are the needle.
inline std::size_t firstMatchInMask(std::uint32_t mask, const char* s, std::size_t base, const char* nd,
                                    std::size_t n) {
    // The loop condition also guards __builtin_ctz, which is undefined for 0. mask & (mask - 1)
    // clears the lowest set bit, so binary 10100 tries offset 2 and then 4, and the first match is
    // the leftmost.
    while (mask != 0) {
        const int bit = __builtin_ctz(mask);
        if (sameBytes(s + base + bit, nd, n)) return base + bit;
        mask &= mask - 1;
    }
    return Needle::kNpos;
}

// Candidate starts from `i` to `last`, one at a time.
inline std::size_t findFrom(const char* s, std::size_t i, std::size_t last, const char* nd, std::size_t n) {
    // `last` is itself a valid start. When the vector loop has covered everything, i is already
    // past it and nothing is found.
    for (; i <= last; ++i) {
        if (s[i] == nd[0] && s[i + n - 1] == nd[n - 1] && std::memcmp(s + i, nd, n) == 0) return i;
    }
    return Needle::kNpos;
}

// Every set bit of `mask` as a position base + bit, in order.
inline void appendMaskPositions(std::uint32_t mask, std::size_t base, std::vector<std::uint32_t>& out) {
    while (mask != 0) {
        out.push_back(static_cast<std::uint32_t>(base + __builtin_ctz(mask)));
        mask &= mask - 1;
    }
}

// The attribute lets this one function use AVX2 whatever the build flags are, so it may run only
// after hasAvx2() has said yes. `mid` must lie strictly inside the needle, which the constructor
// ensures for 3 bytes or more.
__attribute__((target("avx2"))) std::size_t findAvx2(const char* s, std::size_t len, const char* nd,
                                                     std::size_t n, std::size_t mid) {
    if (len < n) return Needle::kNpos;
    const std::size_t last = len - n; // the last possible start
    const __m256i first = _mm256_set1_epi8(nd[0]);
    const __m256i middle = _mm256_set1_epi8(nd[mid]);
    const __m256i tail = _mm256_set1_epi8(nd[n - 1]);
    std::size_t i = 0;
    // A round runs only if all 32 starts are possible ones, which also keeps the loads inside the
    // text. With len 100 and n 5, `last` is 95 and rounds begin at 0, 32 and 64; the furthest byte
    // read is 64 + 4 + 31 = 99, the final one.
    for (; i + 32 <= last + 1; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + mid));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + n - 1));
        const __m256i eq =
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, middle)),
                             _mm256_cmpeq_epi8(c, tail));
        // Bit k is set when all three probe bytes match for the start i + k. That is still only a
        // candidate, as the bytes between them are unchecked.
        const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(eq));
        const std::size_t at = firstMatchInMask(mask, s, i, nd, n);
        if (at != Needle::kNpos) return at;
    }
    return findFrom(s, i, last, nd, n);
}

std::size_t findSse2(const char* s, std::size_t len, const char* nd, std::size_t n, std::size_t mid) {
    if (len < n) return Needle::kNpos;
    const std::size_t last = len - n;
    const __m128i first = _mm_set1_epi8(nd[0]);
    const __m128i middle = _mm_set1_epi8(nd[mid]);
    const __m128i tail = _mm_set1_epi8(nd[n - 1]);
    std::size_t i = 0;
    // The same bound as in the AVX2 loop, with 16 starts a round; only the low 16 bits of the mask
    // can be set.
    for (; i + 16 <= last + 1; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + mid));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + n - 1));
        const __m128i eq = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, middle)),
                                         _mm_cmpeq_epi8(c, tail));
        const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(eq));
        const std::size_t at = firstMatchInMask(mask, s, i, nd, n);
        if (at != Needle::kNpos) return at;
    }
    return findFrom(s, i, last, nd, n);
}

__attribute__((target("avx2"))) std::size_t findLastAvx2(const char* s, std::size_t len, const char* nd,
                                                         std::size_t n, std::size_t mid) {
    if (len < n) return Needle::kNpos;
    const __m256i first = _mm256_set1_epi8(nd[0]);
    const __m256i middle = _mm256_set1_epi8(nd[mid]);
    const __m256i tail = _mm256_set1_epi8(nd[n - 1]);
    // Blocks are taken from the end of the text downwards, so the first hit is the last
    // occurrence. With len 100 and n 5, `end` is 96 and the blocks start at 64, 32 and 0.
    std::size_t end = len - n + 1; // candidate starts below `end` remain
    while (end >= 32) {
        const std::size_t i = end - 32;
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + mid));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + n - 1));
        const __m256i eq =
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, middle)),
                             _mm256_cmpeq_epi8(c, tail));
        auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(eq));
        while (mask != 0) {
            // The highest set bit is the rightmost candidate, so it is tried first and then
            // cleared.
            const int bit = 31 - __builtin_clz(mask);
            if (sameBytes(s + i + bit, nd, n)) return i + bit;
            mask &= ~(1u << bit);
        }
        end = i;
    }
    // Fewer than 32 starts are left, all at the front of the text; they are walked downwards too,
    // to keep the order.
    while (end > 0) {
        --end;
        if (s[end] == nd[0] && std::memcmp(s + end, nd, n) == 0) return end;
    }
    return Needle::kNpos;
}

__attribute__((target("avx2"))) void pairsAvx2(const char* s, std::size_t len, char a, char b,
                                               std::vector<std::uint32_t>& out) {
    if (len < 2) return;
    const __m256i va = _mm256_set1_epi8(a);
    const __m256i vb = _mm256_set1_epi8(b);
    std::size_t i = 0;
    // The second load begins one byte later, so a round needs 33 bytes. A text of 33 bytes has 32
    // possible pair starts and is finished in one round.
    for (; i + 33 <= len; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 1));
        const auto mask = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(x, va), _mm256_cmpeq_epi8(y, vb))));
        appendMaskPositions(mask, i, out);
    }
    // The rest starts exactly where the vectors stopped, so positions keep rising and none is
    // listed twice.
    pairsFrom(s, i, len, a, b, out);
}

void pairsSse2(const char* s, std::size_t len, char a, char b, std::vector<std::uint32_t>& out) {
    if (len < 2) return;
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    std::size_t i = 0;
    // 17 for the same reason: 16 starts and the byte after the last of them.
    for (; i + 17 <= len; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
        const auto mask = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(y, vb))));
        appendMaskPositions(mask, i, out);
    }
    pairsFrom(s, i, len, a, b, out);
}

bool hasAvx2() {
    // Fills in the processor data that the next call reads, which also makes the check usable
    // before static constructors have run.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

using FindFn = std::size_t (*)(const char*, std::size_t, const char*, std::size_t, std::size_t);

FindFn chooseFind() {
    // Both searches share one signature and give the same answers, so the choice affects speed
    // alone.
    return hasAvx2() ? findAvx2 : findSse2;
}
#endif

std::size_t findLastScalar(const char* s, std::size_t len, const char* nd, std::size_t n) {
    if (len < n) return Needle::kNpos;
    // i is the start plus one, so the unsigned counter can stop at 0 without wrapping. With len 10
    // and n 4 it runs from 7 to 1, trying starts 6 down to 0.
    for (std::size_t i = len - n + 1; i > 0; --i)
        if (std::memcmp(s + i - 1, nd, n) == 0) return i - 1;
    return Needle::kNpos;
}

} // namespace

Needle::Needle(std::string_view bytes) : bytes_(bytes) {
    const std::size_t n = bytes_.size();
    // A shorter needle has no byte between its first and last, and the searches used for it never
    // read middle_.
    if (n >= 3) {
        middle_ = 1;
        for (std::size_t k = 1; k + 1 < n; ++k) {
            // A strict comparison keeps the earliest of equally rare bytes. For "user_id" the
            // choice moves from "s" (4) to "_" (1) at index 4.
            if (commonness(static_cast<unsigned char>(bytes_[k])) <
                commonness(static_cast<unsigned char>(bytes_[middle_])))
                middle_ = k;
        }
    }
}

std::size_t Needle::find(std::string_view hay, std::size_t from) const {
    // Starting exactly at the end is allowed: an empty needle is found there, any other is not.
    if (from > hay.size()) return kNpos;
    const char* s = hay.data() + from;
    const std::size_t len = hay.size() - from;
    const std::size_t n = bytes_.size();
    std::size_t at = kNpos;
    if (n < 3) {
        if (n == 1) {
            const void* p = std::memchr(s, bytes_[0], len);
            at = p ? static_cast<std::size_t>(static_cast<const char*>(p) - s) : kNpos;
        } else {
            at = findScalar(s, len, bytes_.data(), n);
        }
    } else {
#if QUORVEL_X86
        // Chosen on the first call and kept; C++ makes the initialization of a local static run
        // once even with several threads.
        static const FindFn fn = chooseFind();
        at = fn(s, len, bytes_.data(), n, middle_);
#else
        at = findScalar(s, len, bytes_.data(), n);
#endif
    }
    // The searches count from `from`, so it is added back, but never to kNpos, which would no
    // longer mean "not found".
    return at == kNpos ? kNpos : at + from;
}

std::size_t Needle::findLast(std::string_view hay) const {
    const std::size_t n = bytes_.size();
    // An empty needle last occurs after the final byte, the mirror image of find(), which gives
    // `from`.
    if (n == 0) return hay.size();
#if QUORVEL_X86
    // There is no SSE2 version of the backward search, so processors without AVX2 go on to the
    // scalar one, as do needles under 3 bytes.
    if (n >= 3) {
        static const bool avx2 = hasAvx2();
        if (avx2) return findLastAvx2(hay.data(), hay.size(), bytes_.data(), n, middle_);
    }
#endif
    return findLastScalar(hay.data(), hay.size(), bytes_.data(), n);
}

// Adds to `out` without clearing it, in rising order. Positions are kept in 32 bits, so `hay` has
// to be smaller than 4 GiB.
void findPairs(std::string_view hay, char first, char second, std::vector<std::uint32_t>& out) {
#if QUORVEL_X86
    static const bool avx2 = hasAvx2();
    if (avx2)
        pairsAvx2(hay.data(), hay.size(), first, second, out);
    else
        pairsSse2(hay.data(), hay.size(), first, second, out);
#else
    pairsFrom(hay.data(), 0, hay.size(), first, second, out);
#endif
}

} // namespace QuorvelKit
