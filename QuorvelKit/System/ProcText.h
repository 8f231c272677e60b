#pragma once
// Readers of the kernel's text files under /proc and /sys. Each takes the
// file's text and returns what it found, or nothing when the text is not of
// the expected shape; none of them throws or trusts a field to be present.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit::ProcText {

// The aggregate "cpu" line of /proc/stat folded into four tick totals in the
// order user, system, idle, nice. System time counts irq, softirq and steal;
// idle counts iowait.
std::optional<std::array<std::uint64_t, 4>> cpuTotals(std::string_view stat);

struct Memory {
    std::uint64_t total = 0; // bytes
    std::uint64_t used = 0;  // total less what the kernel could hand out now
};
// MemTotal and MemAvailable (MemFree + Buffers + Cached on kernels without
// MemAvailable), in bytes.
std::optional<Memory> memory(std::string_view meminfo);

struct NetTotals {
    std::uint64_t down = 0;
    std::uint64_t up = 0;
    int interfaces = 0; // how many were summed
};
// Received and sent bytes summed over every interface of /proc/net/dev
// except loopback ("lo"); nothing when no interface line can be read.
std::optional<NetTotals> netTotals(std::string_view netDev);

// Seconds since boot: the first figure of /proc/uptime.
std::optional<double> uptime(std::string_view text);

// One entry of /sys/class/power_supply, read from its uevent file.
struct PowerSupply {
    std::string type;                     // POWER_SUPPLY_TYPE: "Battery", "Mains", "USB", ...
    std::string scope;                    // POWER_SUPPLY_SCOPE: "Device" for a mouse or headset battery
    std::string status;                   // POWER_SUPPLY_STATUS: "Charging", "Discharging", "Full", ...
    std::optional<std::int64_t> capacity; // percent
    std::optional<std::int64_t> energyNow, energyFull, chargeNow, chargeFull;
    std::optional<bool> online; // mains adapters
};
PowerSupply powerSupply(std::string_view uevent);

// One process's CPU time, from /proc/<pid>/stat.
struct ProcessTimes {
    std::uint64_t ticks = 0;     // user + system time, in clock ticks
    std::uint64_t startedAt = 0; // clock ticks after boot: a pid taken again
                                 // by a newer process starts later
    bool operator==(const ProcessTimes&) const = default;
};
// The name in parentheses may hold spaces and parentheses of its own, so
// the fields are counted from the last ')'.
std::optional<ProcessTimes> processTimes(std::string_view stat);

// The short name in /proc/<pid>/comm as text to show: the trailing line
// feed dropped, control characters as '?', ill-formed UTF-8 replaced; only
// the first 64 bytes are looked at. Empty when nothing is left.
std::string processName(std::string_view comm);

} // namespace QuorvelKit::ProcText
