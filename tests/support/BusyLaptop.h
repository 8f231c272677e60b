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
    // The counters of one machine: the sampler reads them on a worker thread,
    // and two samplers of two machines never share them.
    struct Counters {
        std::atomic<int> n{0}, t{0};
        std::atomic<std::uint64_t> busy{0}, idle{0}, rx{0}, tx{0};
    };
    auto c = std::make_shared<Counters>();
    QuorvelKit::SystemSampler::Probes p;
    p.stat = [c] {
        const int i = ++c->n;
        const std::uint64_t busy = c->busy += 20 + (i * 37) % 60;
        const std::uint64_t idle = c->idle += 100 - (i * 37) % 60;
        return std::optional<std::string>("cpu " + std::to_string(busy) + " 0 0 " + std::to_string(idle) +
                                          "\n");
    };
    p.meminfo = [] {
        return std::optional<std::string>("MemTotal: 16303772 kB\nMemAvailable: 6420348 kB\n");
    };
    p.netDev = [c] {
        const int i = ++c->t;
        const std::uint64_t rx = c->rx += 40'000 + (i % 7) * 90'000;
        const std::uint64_t tx = c->tx += 8'000 + (i % 5) * 20'000;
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
    p.now = [c] { return double(c->t) * 2; };
    // The real priming pause keeps the first reading away long enough to
    // picture the tool before it.
    p.sleep = [realPause](double s) {
        if (realPause) QThread::msleep(static_cast<unsigned long>(s * 1000));
    };
    return p;
}

} // namespace QuorvelTest
