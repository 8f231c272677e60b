#pragma once
#include "QuorvelKit/System/SystemSampler.h"

#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QuorvelTest {

// A busy laptop for the system monitor: load rising and falling, traffic in
// bursts, on battery or mains. `realPause` keeps the sampler's priming pause.
inline QuorvelKit::SystemSampler::Probes busyLaptop(bool battery, bool realPause = false) {
    auto n = std::make_shared<std::atomic<int>>(0);
    auto t = std::make_shared<std::atomic<int>>(0);
    QuorvelKit::SystemSampler::Probes p;
    p.stat = [n] {
        const int i = ++*n;
        static std::uint64_t busy = 0, idle = 0;
        busy += 20 + (i * 37) % 60;
        idle += 100 - (i * 37) % 60;
        return std::optional<std::string>("cpu " + std::to_string(busy) + " 0 0 " + std::to_string(idle) +
                                          "\n");
    };
    p.meminfo = [] {
        return std::optional<std::string>("MemTotal: 16303772 kB\nMemAvailable: 6420348 kB\n");
    };
    p.netDev = [t] {
        const int i = ++*t;
        static std::uint64_t rx = 0, tx = 0;
        rx += 40'000 + (i % 7) * 90'000;
        tx += 8'000 + (i % 5) * 20'000;
        return std::optional<std::string>("wlan0: " + std::to_string(rx) + " 0 0 0 0 0 0 0 " +
                                          std::to_string(tx) + " 0\n");
    };
    p.uptime = [] { return std::optional<std::string>("351234.5 0"); };
    p.powerSupplies = [battery] {
        if (!battery) return std::vector<std::string>{"POWER_SUPPLY_TYPE=Mains\nPOWER_SUPPLY_ONLINE=1\n"};
        return std::vector<std::string>{
            "POWER_SUPPLY_TYPE=Battery\nPOWER_SUPPLY_STATUS=Discharging\nPOWER_SUPPLY_CAPACITY=18\n"};
    };
    p.disk = [] {
        return std::optional<QuorvelKit::SystemSampler::Disk>({231'000'000'000, 494'000'000'000});
    };
    p.now = [t] { return double(*t) * 2; };
    // The real priming pause keeps the first reading away long enough to
    // picture the tool before it.
    p.sleep = [realPause](double s) {
        if (realPause) QThread::msleep(static_cast<unsigned long>(s * 1000));
    };
    return p;
}

} // namespace QuorvelTest
