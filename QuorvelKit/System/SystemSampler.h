#pragma once
// Takes one SystemReading at a time. CPU load and network rates are
// differences between two samples, so the sampler keeps the previous tick
// and byte totals; a sampler without them primes itself once and waits
// 0.3 s so that even its first reading holds real figures.
//
// Where the figures come from is handed in (Probes), so the arithmetic runs
// against recorded /proc text in tests. A sampler holds no lock: one thread
// at a time.
#include "QuorvelKit/System/ProcText.h"
#include "QuorvelKit/System/SystemReading.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace QuorvelKit {

class SystemSampler {
public:
    struct Disk {
        std::int64_t free = 0;
        std::int64_t total = 0;
    };
    struct Probes {
        // Texts of /proc/stat, /proc/meminfo, /proc/net/dev and /proc/uptime;
        // none when the file cannot be read.
        std::function<std::optional<std::string>()> stat, meminfo, netDev, uptime;
        // The uevent text of every power supply, in name order.
        std::function<std::vector<std::string>()> powerSupplies;
        std::function<std::optional<Disk>()> disk;
        std::function<double()> now;       // wall-clock seconds
        std::function<void(double)> sleep; // blocks the calling thread
        // The running processes' ids, and a process's /proc/<pid>/stat and
        // /proc/<pid>/comm texts (none once it has gone).
        std::function<std::vector<int>()> processIds;
        std::function<std::optional<std::string>(int pid)> processStat, processComm;
        double ticksPerSecond = 100; // the kernel's clock ticks (USER_HZ)
    };

    // The real figures: files under `root` ("/" on a running system; a
    // fixture folder in tests) and statvfs of `home`.
    static Probes filesUnder(std::string root, std::string home, std::function<double()> now,
                             std::function<void(double)> sleep);

    explicit SystemSampler(Probes probes);

    // Blocks for 0.3 s while a previous CPU or network total is missing,
    // or the process times when `busiest` asks for processes. `busiest`:
    // how many of the busiest processes the reading lists (none by
    // default: the monitor's regular sample never walks the process list).
    SystemReading sample(std::size_t busiest = 0);
    // Memory installed and uptime now, every other figure zero.
    SystemReading empty() const;

    static constexpr double kPrimingPause = 0.3;
    // A bound on the processes looked at in one sample.
    static constexpr std::size_t kMaxProcesses = 65536;

    // The two differences, exposed for tests of their edge cases.
    double cpuLoad();
    std::pair<double, double> networkRates();
    std::optional<SystemReading::Battery> battery() const;
    // Every process's share of a core since the previous call, busiest
    // first (equal shares by pid), at most `count` of them; nothing on the
    // first call, which only takes the process times.
    std::vector<ProcessShare> busiestProcesses(std::size_t count);
    Disk diskSpace() const;

    const std::optional<std::array<std::uint64_t, 4>>& lastCPU() const { return lastCPU_; }
    bool hasLastNet() const { return lastNet_.has_value(); }
    bool hasLastProcesses() const { return lastProcesses_.has_value(); }

private:
    struct NetMark {
        std::uint64_t down = 0, up = 0;
        double at = 0;
    };
    struct ProcessMark {
        std::unordered_map<int, ProcText::ProcessTimes> times;
        double at = 0;
        std::optional<double> uptime; // seconds after boot
    };
    Probes probes_;
    std::optional<std::array<std::uint64_t, 4>> lastCPU_;
    std::optional<NetMark> lastNet_;
    std::optional<ProcessMark> lastProcesses_;
};

} // namespace QuorvelKit
