#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace Quorvel {

// The computer's internal battery as the kernel reports it under
// /sys/class/power_supply: charge in whole percent and whether it charges.
struct BatteryInfo {
    int percent = 0;
    bool charging = false;

    // The first internal battery found (entries in name order), or nothing
    // when there is none or none can be read. Synchronous and small.
    static std::optional<BatteryInfo> read();
    static std::optional<BatteryInfo> read(const std::filesystem::path& root);

    // Where read() looks; tests point it at a fake tree. Empty restores
    // /sys/class/power_supply.
    static void setRoot(std::filesystem::path root);
    static std::filesystem::path root();

    // The icon name of the battery glyph for this reading.
    std::string symbol() const;

    // percent = current ÷ maximum × 100, rounded half away from zero and not
    // clamped; nothing when maximum is not above 0 or the result does not fit.
    static std::optional<int> percentOf(long long current, long long maximum);

    bool operator==(const BatteryInfo&) const = default;
};

} // namespace Quorvel
