#pragma once
// One snapshot of the computer's load, and the text the views use for byte
// counts and rates.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QuorvelKit {

// One process's share of the processor between two samples, in per cent of
// one core (a process busy on two cores reads 200), and its short name.
struct ProcessShare {
    double percent = 0;
    std::string command;
    int pid = 0;
    bool operator==(const ProcessShare&) const = default;
};

struct SystemReading {
    struct Battery {
        std::int64_t percent = 0; // never clamped
        bool charging = false;
        bool onAC = false;
        bool operator==(const Battery&) const = default;
    };

    double cpu = 0;                // busy fraction since the previous sample, 0...1
    std::uint64_t memoryUsed = 0;  // bytes
    std::uint64_t memoryTotal = 0; // bytes installed
    std::int64_t diskFree = 0;     // bytes available to the user on the home volume
    std::int64_t diskTotal = 0;
    double netDown = 0; // bytes per second, loopback left out
    double netUp = 0;
    std::optional<Battery> battery; // absent without an internal battery
    double uptime = 0;              // seconds since boot
    // The busiest processes, busiest first; only when the sample asked for
    // them.
    std::vector<ProcessShare> busiest;

    bool operator==(const SystemReading&) const = default;
};

// Decimal units (factor 1000) up to TB: "0 B", "1.00 KB", "12.3 KB", "123 KB".
std::string formatBytes(double value);

} // namespace QuorvelKit
