#pragma once
// The System tool's wording of figures.
#include <QString>

#include <cstdint>

namespace Quorvel::SystemTexts {

// Memory in units of 2^30 bytes: "16 GB", "12.5 GB", "7.50 GB".
QString gigabytes(std::uint64_t bytes);
// "Idle", "Busy", "Heavy load", "Maxed out".
QString loadWord(double cpu);
// min(value, 1) × 100 rounded half away from zero; 0 for negative or NaN.
long long gaugePercent(double value);
// round(value × 100), not limited.
long long percent(double value);
double memoryFraction(std::uint64_t used, std::uint64_t total);
double diskFraction(std::int64_t free, std::int64_t total);

} // namespace Quorvel::SystemTexts
