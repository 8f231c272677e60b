/*
 * Turns raw system figures into display text, whole percentages and fractions, with guards for
 * zero totals and unusable numbers.
 */
#include "Quorvel/Tools/System/SystemTexts.h"

#include <cmath>
#include <limits>

namespace Quorvel::SystemTexts {

QString gigabytes(std::uint64_t bytes) {
    const double g = double(bytes) / 1073741824.0;
    if (g >= 10)
        return QString::asprintf("%.1f GB", g).replace(QStringLiteral(".0 GB"), QStringLiteral(" GB"));
    return QString::asprintf("%.2f GB", g);
}

QString loadWord(double cpu) {
    // Each limit belongs to the word above it: exactly 0.25 is already "Busy".
    if (cpu < 0.25) return QStringLiteral("Idle");
    if (cpu < 0.6) return QStringLiteral("Busy");
    if (cpu < 0.9) return QStringLiteral("Heavy load");
    return QStringLiteral("Maxed out");
}

long long gaugePercent(double value) {
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(value >= 0)) return 0;
    return std::llround(std::min(value, 1.0) * 100);
}

long long percent(double value) {
    const double v = value * 100;
    // llround has no defined result for values outside its range.
    if (!std::isfinite(v) || std::abs(v) > 1e15) return 0;
    return std::llround(v);
}

double memoryFraction(std::uint64_t used, std::uint64_t total) {
    return total == 0 ? 0.0 : double(used) / double(total);
}

double diskFraction(std::int64_t free, std::int64_t total) {
    if (total < 1) return 0.0;
    // In 128 bits: a garbage free figure cannot overflow the difference.
    const auto usedBytes = static_cast<__int128>(total) - free;
    // Not clamped: 120 free of 100 gives -0.2, which gaugePercent() shows as 0.
    return double(usedBytes) / double(total);
}

} // namespace Quorvel::SystemTexts
