/*
 * Checks when SystemMonitor samples and how much history it keeps, then the texts and chart points
 * made from its figures. The monitor runs on invented probes and a virtual clock, and a shared
 * counter of CPU reads shows whether it sampled at all. After each advance of the clock the
 * samples must be waited for and the event loop run before a reading is checked.
 */
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Tools/System/SystemTexts.h"
#include "Quorvel/Tools/System/SystemTool.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>

using namespace Quorvel;

namespace {

// A machine whose CPU counters advance by a fixed step per read.
QuorvelKit::SystemSampler::Probes counting(std::shared_ptr<std::atomic<int>> reads) {
    QuorvelKit::SystemSampler::Probes p;
    p.stat = [reads] {
        const int n = ++*reads;
        // Read n reports 10n busy and 30n idle ticks, so the load between any two reads is 10 /
        // (10 + 30) = 0.25.
        return std::optional<std::string>("cpu " + std::to_string(n * 10) + " 0 0 " + std::to_string(n * 30) +
                                          "\n");
    };
    p.meminfo = [] { return std::optional<std::string>("MemTotal: 100 kB\nMemAvailable: 50 kB\n"); };
    p.netDev = [] { return std::optional<std::string>("eth0: 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n"); };
    p.uptime = [] { return std::optional<std::string>("10 0"); };
    p.powerSupplies = [] { return std::vector<std::string>{}; };
    p.disk = [] { return std::optional<QuorvelKit::SystemSampler::Disk>(); };
    p.now = [] { return 0.0; };
    // Returns at once, so waits in the sampler cost the test no real time.
    p.sleep = [](double) {};
    return p;
}

// Waits for the sampling to finish, then runs the event loop so its results reach this thread. The
// second pass handles whatever the first one posted.
void settle(SystemMonitor& m) {
    m.waitForSamples();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST(SystemMonitor, SamplesOnlyWhileShownAndKeepsFortyValues) {
    auto clock = std::make_shared<VirtualClock>();
    Clock::install(clock);
    auto reads = std::make_shared<std::atomic<int>>(0);
    {
        // The inner block destroys the monitor before the virtual clock is uninstalled.
        SystemMonitor monitor(counting(reads));
        // Memory is known before anything is shown: 100 kB, given in bytes.
        EXPECT_EQ(monitor.reading().memoryTotal, 100u * 1024);
        EXPECT_FALSE(monitor.sampling());
        monitor.show();
        monitor.show(); // a second display neither samples nor adds a timer
        settle(monitor);
        EXPECT_EQ(monitor.cpuHistory().size(), 1u);
        EXPECT_DOUBLE_EQ(monitor.reading().cpu, 0.25);
        monitor.hide();
        // Two shows less one hide leave one display, so sampling goes on.
        EXPECT_TRUE(monitor.sampling());
        // With the sample taken on showing, 46 in all, which is more than the history holds, so
        // old values have to drop out.
        for (int i = 0; i < 45; ++i) {
            clock->advance(SystemMonitor::kInterval);
            settle(monitor);
        }
        EXPECT_EQ(monitor.cpuHistory().size(), SystemMonitor::kHistoryLength);
        EXPECT_EQ(monitor.netUpHistory().size(), SystemMonitor::kHistoryLength);
        monitor.hide();
        // One hide more than there were shows: the count stops at 0 and does not go negative.
        monitor.hide();
        EXPECT_EQ(monitor.visible(), 0);
        EXPECT_FALSE(monitor.sampling());
        const int before = *reads;
        clock->advance(60);
        settle(monitor);
        EXPECT_EQ(*reads, before) << "no display, no sampling";
    }
    Clock::install(nullptr);
}

TEST(SystemTexts, FiguresAndChart) {
    EXPECT_EQ(SystemTexts::gigabytes(17179869184ull), "16 GB");
    EXPECT_EQ(SystemTexts::gigabytes(13421772800ull), "12.5 GB");
    EXPECT_EQ(SystemTexts::gigabytes(8053063680ull), "7.50 GB");
    // The unrounded value picks the format: 9.999 is under ten and keeps two decimals, though it
    // rounds to 10.00. From ten up there is one decimal, dropped when it is zero, so 10.04 gives
    // 10.
    EXPECT_EQ(SystemTexts::gigabytes(std::uint64_t(9.999 * 1073741824.0)), "10.00 GB");
    EXPECT_EQ(SystemTexts::gigabytes(std::uint64_t(10.04 * 1073741824.0)), "10 GB");
    EXPECT_EQ(SystemTexts::gigabytes(0), "0.00 GB");
    EXPECT_EQ(SystemTexts::loadWord(0.2499), "Idle");
    // Each word starts exactly at its threshold.
    EXPECT_EQ(SystemTexts::loadWord(0.25), "Busy");
    EXPECT_EQ(SystemTexts::loadWord(0.6), "Heavy load");
    EXPECT_EQ(SystemTexts::loadWord(0.9), "Maxed out");
    // The gauge's figure is held within 0 to 100, while the plain percentage may pass 100.
    EXPECT_EQ(SystemTexts::gaugePercent(1.2), 100);
    EXPECT_EQ(SystemTexts::percent(1.2), 120);
    EXPECT_EQ(SystemTexts::gaugePercent(-0.1), 0);
    // A disk of size zero gives 0 instead of dividing by zero.
    EXPECT_EQ(SystemTexts::diskFraction(0, 0), 0);
    // The arguments are free and total space, the result the used share: 1 - 25/100.
    EXPECT_DOUBLE_EQ(SystemTexts::diskFraction(25, 100), 0.75);

    // One value is no line; 40 values span the width; the peak sits 2 pt below the top.
    EXPECT_TRUE(SystemTool::chartPoints({0.5}, 1, 390, 100).empty());
    const auto two = SystemTool::chartPoints({0, 0.5}, 1, 390, 100);
    // Values are spaced 390 / 39 = 10 points apart and end at the right edge, so two of them stand
    // at 380 and 390. Zero lies one point above the bottom.
    EXPECT_DOUBLE_EQ(two[0].x(), 380);
    EXPECT_DOUBLE_EQ(two[0].y(), 99);
    std::vector<double> forty(40, 0);
    forty.back() = 2'000'000;
    const auto full = SystemTool::chartPoints(forty, 2'000'000, 390, 100);
    EXPECT_DOUBLE_EQ(full.front().x(), 0);
    EXPECT_DOUBLE_EQ(full.back().y(), 2);
    // A peak of zero must not cause a division by zero, and a negative value is drawn on the
    // baseline, 10 - 1 = 9.
    EXPECT_DOUBLE_EQ(SystemTool::chartPoints({-5, 5}, 0, 10, 10)[0].y(), 9);
}
