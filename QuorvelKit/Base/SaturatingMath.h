#pragma once
// Whole-number arithmetic on values that come from outside: results past
// the 64-bit range saturate instead of wrapping or being undefined.
#include <cmath>
#include <cstdint>
#include <limits>

namespace QuorvelKit {

// Nearest integer, halves away from zero; NaN reads as 0 and values past
// the 64-bit range (infinities included) saturate.
inline std::int64_t roundedHalfAway(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::llround(value));
}

// The same for figures where a non-finite value means "no data": 0.
inline std::int64_t roundedHalfAwayOrZero(double value) {
    return std::isfinite(value) ? roundedHalfAway(value) : 0;
}

// Minus the value; INT64_MIN, whose negation has no 64-bit form, gives INT64_MAX.
inline std::int64_t saturatingNegate(std::int64_t value) {
    return value == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max()
                                                             : -value;
}

inline std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return r;
}

} // namespace QuorvelKit
