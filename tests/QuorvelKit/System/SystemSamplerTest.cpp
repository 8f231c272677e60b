/*
 * Checks the system sampler and the /proc parsers beneath it, using scripted texts in place of the
 * live machine. Processor load and network rates are differences between two readings, so a
 * sampler must first be primed: the first reading only stores totals, and a full sample then
 * pauses and reads again. Later samples compare with the totals stored last. Memory, disk, uptime
 * and battery need a single reading. Failed reads must give neutral figures, not errors.
 */
#include "QuorvelKit/System/ProcText.h"
#include "QuorvelKit/System/SystemSampler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QuorvelKit;

namespace {

// Builds the summed "cpu" line with the fields in kernel order, then a "cpu0" line whose small
// numbers would show up in the results if it were read by mistake.
std::string statLine(std::uint64_t user, std::uint64_t nice, std::uint64_t system, std::uint64_t idle,
                     std::uint64_t iowait = 0, std::uint64_t irq = 0) {
    return "cpu  " + std::to_string(user) + " " + std::to_string(nice) + " " + std::to_string(system) + " " +
           std::to_string(idle) + " " + std::to_string(iowait) + " " + std::to_string(irq) +
           " 0 0 0 0\ncpu0 1 2 3 4 5 6 7 8 9 10\n";
}

// Received bytes are the first column after the interface name and sent bytes the ninth. Loopback
// carries its own traffic, so a test can tell whether it leaks into the rates.
std::string netDev(std::uint64_t wifiRx, std::uint64_t wifiTx, std::uint64_t loRx = 5000) {
    return "Inter-|   Receive |  Transmit\n face |bytes packets|bytes\n"
           "    lo: " +
           std::to_string(loRx) + " 1 0 0 0 0 0 0 " + std::to_string(loRx) +
           " 1 0 0 0 0 0 0\n"
           "wlan0: " +
           std::to_string(wifiRx) + " 10 0 0 0 0 0 0 " + std::to_string(wifiTx) + " 10 0 0 0 0 0 0\n";
}

// Probes that replay a script of /proc texts, one per call.
struct Script {
    // Each call of a probe moves its own index on, so the texts must be listed in the order the
    // sampler asks for them.
    std::vector<std::string> stats, nets;
    std::vector<double> times;
    std::size_t statAt = 0, netAt = 0, timeAt = 0;
    std::vector<double> sleeps;
    std::vector<std::string> supplies;

    // The probes capture this object by pointer: it has to stay in place and outlive the sampler
    // that uses them.
    SystemSampler::Probes probes() {
        SystemSampler::Probes p;
        p.stat = [this]() -> std::optional<std::string> {
            // Running out of texts acts as a failed read, so an empty list scripts a /proc file
            // that can't be read.
            if (statAt >= stats.size()) return std::nullopt;
            return stats[statAt++];
        };
        p.netDev = [this]() -> std::optional<std::string> {
            if (netAt >= nets.size()) return std::nullopt;
            return nets[netAt++];
        };
        p.meminfo = [] { return std::optional<std::string>("MemTotal: 1000 kB\nMemAvailable: 250 kB\n"); };
        p.uptime = [] { return std::optional<std::string>("42.5 99.0\n"); };
        p.powerSupplies = [this] { return supplies; };
        p.disk = [] { return std::optional<SystemSampler::Disk>(SystemSampler::Disk{400, 1000}); };
        // After the last time the clock stands still. The list must hold at least one entry before
        // this is called, since back() on an empty vector is undefined.
        p.now = [this] { return timeAt < times.size() ? times[timeAt++] : times.back(); };
        // Only the request is recorded and no time passes, so the gap has to be written into the
        // times as well.
        p.sleep = [this](double s) { sleeps.push_back(s); };
        return p;
    }
};

} // namespace

TEST(SystemSampler, FirstSamplePrimesOnceThenMeasuresOverThePause) {
    Script s;
    // Over the pause, user and system time grow by 30 + 10 = 40 ticks and idle by 60, which makes
    // a load of 40 / 100. The third text adds 100 idle ticks and nothing else.
    s.stats = {statLine(100, 0, 100, 800), statLine(130, 0, 110, 860), statLine(130, 0, 110, 960)};
    s.nets = {netDev(1000, 500), netDev(4000, 800), netDev(4000, 800)};
    // The clock is read once per network reading: at priming, after the pause and for the second
    // sample.
    s.times = {10.0, 10.3, 12.3};
    SystemSampler sampler(s.probes());
    const auto first = sampler.sample();
    ASSERT_EQ(s.sleeps, std::vector<double>{0.3});
    EXPECT_DOUBLE_EQ(first.cpu, 40.0 / 100.0);
    EXPECT_NEAR(first.netDown, 3000 / 0.3, 1e-6);
    EXPECT_NEAR(first.netUp, 300 / 0.3, 1e-6);
    EXPECT_EQ(first.memoryTotal, 1000u * 1024);
    EXPECT_EQ(first.memoryUsed, 750u * 1024);
    EXPECT_EQ(first.diskFree, 400);
    EXPECT_EQ(first.diskTotal, 1000);
    EXPECT_DOUBLE_EQ(first.uptime, 42.5);
    EXPECT_FALSE(first.battery);

    const auto second = sampler.sample();
    EXPECT_EQ(s.sleeps.size(), 1u) << "a primed sampler never sleeps";
    EXPECT_DOUBLE_EQ(second.cpu, 0.0); // only idle ticks moved
    EXPECT_DOUBLE_EQ(second.netDown, 0.0);
}

TEST(SystemSampler, CpuLoadFromTickDeltas) {
    // The load is busy ticks over all ticks between the two texts. In the iowait case 10 user and
    // 10 irq ticks are busy, 20 idle and 20 iowait are not, giving 20 / 60.
    struct Case {
        const char* name;
        std::string before, after;
        double load;
    } cases[] = {
        {"unchanged counters", statLine(5, 5, 5, 5), statLine(5, 5, 5, 5), 0.0},
        {"all busy", statLine(0, 0, 0, 100), statLine(50, 25, 25, 100), 1.0},
        // iowait counts as idle, irq as system time.
        {"iowait idle, irq busy", statLine(0, 0, 0, 0, 0, 0), statLine(10, 0, 0, 20, 20, 10), 20.0 / 60.0},
        // A counter that goes back (a processor went offline) yields no load
        // for that interval rather than a wrapped, absurd one.
        {"counter went back", statLine(1000, 0, 1000, 1000), statLine(900, 0, 1100, 1100), 0.0},
        {"unreadable text", statLine(0, 0, 0, 0), "intr 1 2 3\n", 0.0},
    };
    for (const auto& c : cases) {
        Script s;
        s.stats = {c.before, c.after};
        s.times = {0};
        SystemSampler sampler(s.probes());
        // The first call has nothing to compare with; it stores the totals and answers 0.
        EXPECT_DOUBLE_EQ(sampler.cpuLoad(), 0.0) << c.name; // priming
        EXPECT_NEAR(sampler.cpuLoad(), c.load, 1e-12) << c.name;
    }
}

TEST(SystemSampler, CounterThatWentBackRestartsFromTheNewTotals) {
    Script s;
    // The drop must still replace the stored totals. From the second text to the third, busy goes
    // from 20 to 30 and the total from 30 to 50: 10 / 20. Measured against the first text, the
    // load would stay 0 until the counters had caught up.
    s.stats = {statLine(1000, 0, 1000, 1000), statLine(10, 0, 10, 10), statLine(20, 0, 10, 20)};
    s.times = {0};
    SystemSampler sampler(s.probes());
    (void)sampler.cpuLoad();
    EXPECT_EQ(sampler.cpuLoad(), 0.0);
    EXPECT_DOUBLE_EQ(sampler.cpuLoad(), 0.5); // measured from the reset totals
}

TEST(SystemSampler, NetworkRatesPerDirection) {
    // Rates are byte differences over elapsed seconds, with 0.1 s as the smallest divisor: 100
    // bytes after 0.05 s, or after a clock that ran backwards, give 1000 per second. A reset
    // counter zeroes only its own direction, so the other one keeps its rate.
    struct Case {
        const char* name;
        std::string before, after;
        double t0, t1;
        double down, up;
    } cases[] = {
        {"two seconds", netDev(1000, 1000), netDev(5000, 3000), 0, 2, 2000, 1000},
        {"closer than 0.1 s divides by 0.1", netDev(0, 0), netDev(100, 50), 0, 0.05, 1000, 500},
        {"clock set backwards", netDev(0, 0), netDev(100, 50), 10, 5, 1000, 500},
        {"download counter reset", netDev(9000, 1000), netDev(10, 3000), 0, 1, 0, 2000},
        {"upload counter reset", netDev(1000, 9000), netDev(2000, 5), 0, 1, 1000, 0},
        {"loopback never counts", netDev(0, 0, 0), netDev(0, 0, 1'000'000), 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        Script s;
        s.nets = {c.before, c.after};
        s.times = {c.t0, c.t1};
        SystemSampler sampler(s.probes());
        EXPECT_EQ(sampler.networkRates(), (std::pair<double, double>{0, 0})) << c.name;
        const auto [down, up] = sampler.networkRates();
        EXPECT_NEAR(down, c.down, 1e-9) << c.name;
        EXPECT_NEAR(up, c.up, 1e-9) << c.name;
    }
}

TEST(SystemSampler, FailingProbesGiveNeutralFiguresAndKeepPriming) {
    Script s; // every /proc read fails
    s.times = {0};
    SystemSampler::Probes p = s.probes();
    p.meminfo = [] { return std::optional<std::string>(); };
    // This probe succeeds but returns text that is no number, so the parser has to refuse it,
    // while the other replaced probes return nothing at all.
    p.uptime = [] { return std::optional<std::string>("garbage"); };
    p.disk = [] { return std::optional<SystemSampler::Disk>(); };
    SystemSampler sampler(p);
    const auto r = sampler.sample();
    EXPECT_EQ(r, SystemReading{});
    (void)sampler.sample();
    EXPECT_EQ(s.sleeps.size(), 2u) << "without totals every sample primes again";
    EXPECT_FALSE(sampler.lastCPU());
    EXPECT_FALSE(sampler.hasLastNet());
}

TEST(SystemSampler, BatteryFromPowerSupplies) {
    const std::string mainsOn = "POWER_SUPPLY_TYPE=Mains\nPOWER_SUPPLY_ONLINE=1\n";
    const std::string mainsOff = "POWER_SUPPLY_TYPE=Mains\nPOWER_SUPPLY_ONLINE=0\n";
    // The Device scope marks a battery that belongs to a peripheral; it must not pass for the
    // computer's own.
    const std::string mouse =
        "POWER_SUPPLY_TYPE=Battery\nPOWER_SUPPLY_SCOPE=Device\nPOWER_SUPPLY_CAPACITY=5\n";
    // Without a capacity figure the level is worked out from the current and full values: 3 of 4
    // is 75 percent. With no mains supply listed, both flags stay false.
    struct Case {
        const char* name;
        std::vector<std::string> supplies;
        std::optional<SystemReading::Battery> battery;
    } cases[] = {
        {"desktop", {mainsOn}, std::nullopt},
        {"only a mouse battery", {mainsOn, mouse}, std::nullopt},
        {"charging on mains",
         {mainsOn, "POWER_SUPPLY_TYPE=Battery\nPOWER_SUPPLY_STATUS=Charging\nPOWER_SUPPLY_CAPACITY=72\n"},
         SystemReading::Battery{72, true, true}},
        {"on battery",
         {mainsOff, mouse,
          "POWER_SUPPLY_TYPE=Battery\nPOWER_SUPPLY_STATUS=Discharging\nPOWER_SUPPLY_CAPACITY=20\n"},
         SystemReading::Battery{20, false, false}},
        {"energy without capacity",
         {"POWER_SUPPLY_TYPE=Battery\nPOWER_SUPPLY_ENERGY_NOW=3\nPOWER_SUPPLY_ENERGY_FULL=4\n"},
         SystemReading::Battery{75, false, false}},
        {"charge, full missing divides by 100",
         {"POWER_SUPPLY_TYPE=Battery\nPOWER_SUPPLY_CHARGE_NOW=4200\n"},
         SystemReading::Battery{4200, false, false}},
        {"full of 0 keeps the current value",
         {"POWER_SUPPLY_TYPE=Battery\nPOWER_SUPPLY_CHARGE_NOW=37\nPOWER_SUPPLY_CHARGE_FULL=0\n"},
         SystemReading::Battery{37, false, false}},
    };
    for (const auto& c : cases) {
        Script s;
        s.times = {0};
        s.supplies = c.supplies;
        SystemSampler sampler(s.probes());
        EXPECT_EQ(sampler.battery(), c.battery) << c.name;
    }
}

TEST(SystemSampler, ReadsARecordedMachine) {
    const std::string root = std::string(QUORVEL_FIXTURES) + "/system/laptop";
    double now = 100;
    // Sleeping moves the fake clock forward, so priming sees time pass without the test having to
    // wait.
    SystemSampler sampler(SystemSampler::filesUnder(
        root, root, [&] { return now; }, [&](double s) { now += s; }));
    const auto r = sampler.sample();
    EXPECT_EQ(r.memoryTotal, 16303772ull * 1024);
    // Used memory is the total less what is available, and the kernel's kB are units of 1024
    // bytes.
    EXPECT_EQ(r.memoryUsed, (16303772ull - 9420348ull) * 1024);
    EXPECT_DOUBLE_EQ(r.uptime, 351234.56);
    EXPECT_EQ(r.cpu, 0.0); // the same file twice: nothing moved
    ASSERT_TRUE(r.battery);
    EXPECT_EQ(*r.battery, (SystemReading::Battery{72, true, true}));
    EXPECT_GT(r.diskTotal, 0);
    EXPECT_LE(r.diskFree, r.diskTotal);

    // Text that lists loopback alone is a valid reading with no interfaces counted, which is
    // different from unreadable text.
    const auto net =
        ProcText::netTotals("Inter-|\n face |\n" + std::string("    lo: 5 0 0 0 0 0 0 0 5 0 0 0 0 0 0 0\n"));
    ASSERT_TRUE(net);
    EXPECT_EQ(net->interfaces, 0);
}

TEST(ProcText, MalformedTexts) {
    EXPECT_FALSE(ProcText::cpuTotals(""));
    EXPECT_FALSE(ProcText::cpuTotals("cpu 1 2 3\n"));   // too few fields
    EXPECT_FALSE(ProcText::cpuTotals("cpu 1 2 x 4\n")); // not a number
    EXPECT_FALSE(ProcText::cpuTotals("cpu 1 2 3 -4\n"));
    EXPECT_FALSE(
        ProcText::cpuTotals("cpu 18446744073709551615 0 18446744073709551615 1 0 1\n")); // overflowing sum
    EXPECT_TRUE(ProcText::cpuTotals("cpu 1 2 3 4\n"));                                   // old kernels
    EXPECT_FALSE(ProcText::memory("MemFree: 10 kB\n"));
    // The number does not fit in 64 bits, and the text is refused instead of being cut to some
    // other size.
    EXPECT_FALSE(ProcText::memory("MemTotal: 99999999999999999999 kB\n"));
    // Without MemAvailable, the free, buffer and cache figures stand in for it: 100 - (10 + 5 + 5)
    // = 80 kB used.
    const auto old = ProcText::memory("MemTotal: 100 kB\nMemFree: 10 kB\nBuffers: 5 kB\nCached: 5 kB\n");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->used, 80u * 1024);
    // More available than total would wrap an unsigned subtraction, so the used figure stops at 0.
    EXPECT_EQ(ProcText::memory("MemTotal: 100 kB\nMemAvailable: 500 kB\n")->used, 0u);
    EXPECT_FALSE(ProcText::uptime("-5 1"));
    EXPECT_FALSE(ProcText::uptime("nan 1"));
    // Each counter fits, but their sum across the two interfaces does not, and the whole reading
    // is refused.
    EXPECT_FALSE(ProcText::netTotals("x: 18446744073709551615 0 0 0 0 0 0 0 1 0\ny: 1 0 0 0 0 0 0 0 1 0\n"));
}

TEST(SystemReading, FormatBytes) {
    // Unit and decimals are chosen before rounding, which is why 999.6 reads "1000 B" and 9999
    // reads "10.00 KB". Below 10 there are two decimals, below 100 one, then none. Values past TB
    // stay in TB, and negative ones stay in bytes.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0 B"},          {999, "999 B"},     {999.6, "1000 B"},
        {1000, "1.00 KB"},   {9999, "10.00 KB"}, {12345, "12.3 KB"},
        {99999, "100.0 KB"}, {123456, "123 KB"}, {8589934592.0, "8.59 GB"},
        {5e15, "5000 TB"},   {-2500, "-2500 B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatBytes(c.value), c.text) << c.value;
}
