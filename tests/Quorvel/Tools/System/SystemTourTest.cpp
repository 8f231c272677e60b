// Pictures of the System tool, its Home card and the Keep Awake control,
// empty (before the first sample) and filled, under each look.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Platform/IdleInhibitor.h"
#include "Quorvel/Tools/System/KeepAwake.h"
#include "Quorvel/Tools/System/KeepAwakeControl.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Tools/System/SystemTool.h"
#include "tests/support/HeldInhibitor.h"
#include "tests/support/BusyLaptop.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/StatusTour.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;
using QuorvelTest::HeldInhibitor;

class SystemTour : public MotionFixture {};

TEST_F(SystemTour, EveryLook) {
    // The virtual clock goes in before any monitor is built and stays in for every look. Time then
    // moves only by the advance calls below.
    auto clock = std::make_shared<VirtualClock>();
    Clock::install(clock);
    HeldInhibitor inhibitor;
    // The inhibitor is declared outside both loops, so it outlives each KeepAwake that holds a
    // request on it.
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        for (bool battery : {false, true}) {
            SystemMonitor monitor(QuorvelTest::busyLaptop(battery, !battery));
            KeepAwake keep(inhibitor, [](const QString&) {});
            {
                SystemTool tool(monitor, keep, Theme::accent(ToolID::system, look), 8);
                tool.resize(640, 230);
                tool.show();
                // Only the pass without a battery takes the empty picture, so there is one per
                // look.
                if (!battery) {
                    // Before the first sample (still in its priming pause):
                    // the empty reading.
                    frames_->run(1.5); // the cards' entrance
                    EXPECT_TRUE(monitor.cpuHistory().empty());
                    tourShot(tool, "system", "tool-empty");
                    expectShows(tool, {"CPU\t0%, 8 cores, Idle", "Memory\t0%"}, "tool-empty");
                }
                // Each turn moves one sampling interval, waits for the samples it set off, then
                // lets posted events bring them to the widgets.
                for (int i = 0; i < 30; ++i) {
                    clock->advance(SystemMonitor::kInterval);
                    monitor.waitForSamples();
                    QApplication::processEvents();
                }
                // Only the battery pass turns Keep Awake on, so the control below is pictured on
                // in one pass and off in the other.
                if (battery) keep.start(QuorvelKit::KeepAwakeOption::oneHour);
                frames_->run(1.5);
                const QImage shot = tourShot(tool, "system", battery ? "tool-battery-awake" : "tool-filled");
                EXPECT_TRUE(drewSomething(shot));
                expectShows(tool,
                            {"CPU\t53%, 8 cores, Busy", "Memory\t61%, 9.43 GB used",
                             battery ? "Keep awake on" : "Keep awake"},
                            battery ? "tool-battery-awake" : "tool-filled");
                // Thirty intervals were stepped; the bound of 20 leaves room for some that add no
                // reading.
                EXPECT_GE(monitor.cpuHistory().size(), 20u);
            }
            SystemCard card(monitor);
            card.resize(200, 96);
            card.show();
            QApplication::processEvents();
            EXPECT_TRUE(drewSomething(tourShot(card, "system", battery ? "card-battery" : "card")));
            KeepAwakeControl control(keep, Theme::accent(ToolID::system, look));
            control.resize(150, 26);
            control.show();
            // The control needs ticks only while Keep Awake is active.
            EXPECT_EQ(control.ticking(), keep.active());
            tourShot(control, "system", keep.active() ? "keep-awake-on" : "keep-awake-off");
            expectShows(control, {keep.active() ? "Keep awake on" : "Keep awake"}, "keep-awake");
            keep.stop(false);
        }
    }
    Clock::install(nullptr);
}
