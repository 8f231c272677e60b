/*
 * Reads the charge and charging state of the internal battery from small text files, one directory
 * per power supply. read() walks the directories in name order and returns the first battery that
 * yields a percentage; symbol() turns that reading into an icon name. An attribute that is missing
 * or malformed becomes an empty optional, so one bad supply is passed over instead of ending the
 * search.
 */
#include "Quorvel/Platform/BatteryInfo.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

namespace Quorvel {

namespace fs = std::filesystem;

namespace {

fs::path& rootOverride() {
    static fs::path path;
    return path;
}

// A sysfs attribute: one short line. Anything longer is not what we expect.
std::optional<std::string> attribute(const fs::path& dir, const char* name) {
    std::ifstream in(dir / name, std::ios::binary);
    if (!in) return std::nullopt;
    char buffer[128];
    in.read(buffer, sizeof buffer);
    const auto got = in.gcount();
    // A completely filled buffer may have been cut off, so it is rejected; the longest accepted
    // content is 127 bytes, line end included.
    if (got <= 0 || got == std::streamsize(sizeof buffer)) return std::nullopt;
    std::string text(buffer, std::size_t(got));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::optional<long long> integer(const fs::path& dir, const char* name) {
    auto text = attribute(dir, name);
    if (!text || text->empty()) return std::nullopt;
    long long value = 0;
    const char* first = text->data();
    const char* last = first + text->size();
    auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be a number: "85" passes, while "85%" stops before the end and is
    // refused.
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

// The charge of one battery: energy (µWh), else charge (µAh), else the
// kernel's own percentage.
std::optional<int> percentFor(const fs::path& dir) {
    const std::pair<const char*, const char*> pairs[] = {{"energy_now", "energy_full"},
                                                         {"charge_now", "charge_full"}};
    // Both values must come from the same pair, since energy and charge use different units. With
    // energy_now 42000000 and energy_full 50000000 the result is 84. The first complete pair
    // decides, and later sources are not consulted.
    for (const auto& [now, full] : pairs) {
        auto current = integer(dir, now);
        auto maximum = integer(dir, full);
        if (current && maximum) return BatteryInfo::percentOf(*current, *maximum);
    }
    if (auto capacity = integer(dir, "capacity")) return BatteryInfo::percentOf(*capacity, 100);
    return std::nullopt;
}

} // namespace

void BatteryInfo::setRoot(fs::path root) {
    rootOverride() = std::move(root);
}

fs::path BatteryInfo::root() {
    return rootOverride().empty() ? fs::path("/sys/class/power_supply") : rootOverride();
}

std::optional<BatteryInfo> BatteryInfo::read() {
    return read(root());
}

std::optional<BatteryInfo> BatteryInfo::read(const fs::path& root) {
    std::error_code ec;
    std::vector<fs::path> sources;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        sources.push_back(it->path());
    // A listing that fails partway still uses the entries gathered so far.
    if (ec && sources.empty()) return std::nullopt;
    // Directory iteration order is unspecified; sorting makes BAT0 win over BAT1 on every read.
    std::sort(sources.begin(), sources.end());

    for (const auto& dir : sources) {
        // Mains adapters, USB supplies and UPSes are not the internal battery;
        // neither are the batteries of mice and headsets (scope "Device").
        if (attribute(dir, "type") != "Battery") continue;
        // A missing attribute compares unequal to any text, so a battery without a scope or
        // present file stays in the running.
        if (attribute(dir, "scope") == "Device") continue;
        if (attribute(dir, "present") == "0") continue;
        auto percent = percentFor(dir);
        if (!percent) continue;
        return BatteryInfo{*percent, attribute(dir, "status") == "Charging"};
    }
    return std::nullopt;
}

std::optional<int> BatteryInfo::percentOf(long long current, long long maximum) {
    if (maximum <= 0) return std::nullopt;
    const double value = std::round(double(current) / double(maximum) * 100.0);
    // The range is checked before the cast, because converting a double that does not fit into int
    // is undefined behaviour.
    if (!std::isfinite(value) || value < double(std::numeric_limits<int>::min()) ||
        value > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(value);
}

std::string BatteryInfo::symbol() const {
    // Charging wins over the level. The limits below sit halfway between the icons' steps: 12 is
    // nearer to 0 and 13 nearer to 25. As the percentage is not clamped, readings above 100 still
    // get the full icon.
    if (charging) return "battery.100percent.bolt";
    if (percent < 13) return "battery.0percent";
    if (percent < 38) return "battery.25percent";
    if (percent < 63) return "battery.50percent";
    if (percent < 88) return "battery.75percent";
    return "battery.100percent";
}

} // namespace Quorvel
