// Pictures of the System tool, its Home card and the Keep Awake control,
// empty (before the first sample) and filled, under each look.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Platform/IdleInhibitor.h"
#include "Quorvel/Tools/System/KeepAwake.h"
#include "Quorvel/Tools/System/KeepAwakeControl.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Tools/System/SystemTool.h"
#include "tests/Quorvel/Tools/System/SystemTestFakes.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/StatusTour.h"

#include <QApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using namespace Quorvel;
using namespace QuorvelTest;
using SystemTest::HeldInhibitor;

namespace {

// A busy laptop: load rising and falling, traffic in bursts.
QuorvelKit::SystemSampler::Probes laptop(bool battery, bool realPause = false) {
    auto n = std::make_shared<std::atomic<int>>(0);
    auto t = std::make_shared<std::atomic<int>>(0);
    QuorvelKit::SystemSampler::Probes p;
    p.stat = [n] {
        const int i = ++*n;
        static std::uint64_t busy = 0, idle = 0;
        busy += 20 + (i * 37) % 60;
        idle += 100 - (i * 37) % 60;
        return std::optional<std::string>("cpu " + std::to_string(busy) + " 0 0 " + std::to_string(idle) + "\n");
    };
    p.meminfo = [] { return std::optional<std::string>("MemTotal: 16303772 kB\nMemAvailable: 6420348 kB\n"); };
    p.netDev = [t] {
        const int i = ++*t;
        static std::uint64_t rx = 0, tx = 0;
        rx += 40'000 + (i % 7) * 90'000;
        tx += 8'000 + (i % 5) * 20'000;
        return std::optional<std::string>("wlan0: " + std::to_string(rx) + " 0 0 0 0 0 0 0 " + std::to_string(tx) + " 0\n");
    };
    p.uptime = [] { return std::optional<std::string>("351234.5 0"); };
    p.powerSupplies = [battery] {
        if (!battery) return std::vector<std::string>{"POWER_SUPPLY_TYPE=Mains\nPOWER_SUPPLY_ONLINE=1\n"};
        return std::vector<std::string>{"POWER_SUPPLY_TYPE=Battery\nPOWER_SUPPLY_STATUS=Discharging\nPOWER_SUPPLY_CAPACITY=18\n"};
    };
    p.disk = [] { return std::optional<QuorvelKit::SystemSampler::Disk>({231'000'000'000, 494'000'000'000}); };
    p.now = [t] { return double(*t) * 2; };
    // The real priming pause keeps the first reading away long enough to
    // picture the tool before it.
    p.sleep = [realPause](double s) {
        if (realPause) QThread::msleep(static_cast<unsigned long>(s * 1000));
    };
    return p;
}

} // namespace

class SystemTour : public MotionFixture {};

TEST_F(SystemTour, EveryLook) {
    auto clock = std::make_shared<VirtualClock>();
    Clock::install(clock);
    HeldInhibitor inhibitor;
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        for (bool battery : {false, true}) {
            SystemMonitor monitor(laptop(battery, !battery));
            KeepAwake keep(inhibitor, [](const QString&) {});
            {
                SystemTool tool(monitor, keep, Theme::accent(ToolID::system, look), 8);
                tool.resize(640, 230);
                tool.show();
                if (!battery) {
                    // Before the first sample (still in its priming pause):
                    // the empty reading.
                    frames_->run(1.5); // the cards' entrance
                    EXPECT_TRUE(monitor.cpuHistory().empty());
                    tourShot(tool, "system", "tool-empty");
                }
                for (int i = 0; i < 30; ++i) {
                    clock->advance(SystemMonitor::kInterval);
                    monitor.waitForSamples();
                    QApplication::processEvents();
                }
                if (battery) keep.start(QuorvelKit::KeepAwakeOption::oneHour);
                frames_->run(1.5);
                const QImage shot = tourShot(tool, "system", battery ? "tool-battery-awake" : "tool-filled");
                EXPECT_TRUE(drewSomething(shot));
                EXPECT_GE(monitor.cpuHistory().size(), 20u);
            }
            SystemCard card(monitor);
            card.resize(200, 96);
            card.show();
            QApplication::processEvents();
            tourShot(card, "system", battery ? "card-battery" : "card");
            KeepAwakeControl control(keep, Theme::accent(ToolID::system, look));
            control.resize(150, 26);
            control.show();
            EXPECT_EQ(control.ticking(), keep.active());
            tourShot(control, "system", keep.active() ? "keep-awake-on" : "keep-awake-off");
            keep.stop(false);
        }
    }
    Clock::install(nullptr);
}
