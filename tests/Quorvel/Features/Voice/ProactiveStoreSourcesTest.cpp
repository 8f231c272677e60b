// The proactive center over real tool stores: a timers store ticking on
// virtual time and a system monitor reading fixture power-supply and disk
// figures.
#include "Quorvel/Features/Voice/ProactiveCenter.h"
#include "Quorvel/Features/Voice/ProactiveStoreSources.h"
#include "Quorvel/Platform/ThemeSound.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Tools/Timers/TimersStore.h"

#include "QuorvelKit/Agents/AILimits.h"

#include "VoiceTestRig.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Quorvel;
using QuorvelKit::ProactiveMoment;

namespace {

struct Machine {
    std::string battery = "POWER_SUPPLY_TYPE=Battery\nPOWER_SUPPLY_SCOPE=System\nPOWER_SUPPLY_STATUS=Discharging\n"
                          "POWER_SUPPLY_CAPACITY=7\n";
    std::int64_t diskFree = 2'400'000'000;

    QuorvelKit::SystemSampler::Probes probes() {
        QuorvelKit::SystemSampler::Probes p;
        p.stat = [] { return std::optional<std::string>("cpu 1 0 0 3\n"); };
        p.meminfo = [] { return std::optional<std::string>("MemTotal: 100 kB\nMemAvailable: 50 kB\n"); };
        p.netDev = [] { return std::optional<std::string>(""); };
        p.uptime = [] { return std::optional<std::string>("10 0"); };
        p.powerSupplies = [this] { return std::vector<std::string>{battery}; };
        p.disk = [this] { return std::optional<QuorvelKit::SystemSampler::Disk>({diskFree, 500'000'000'000}); };
        p.now = [] { return 0.0; };
        p.sleep = [](double) {};
        return p;
    }
};

struct StoresRig : VoiceRig::Center {
    StoresRig() {
        ThemeSound::install([](const QString&) {});
        monitor = std::make_unique<SystemMonitor>(machine.probes());
        timers = std::make_unique<TimersStore>(live);
        ProactiveStoreSources::Stores stores;
        stores.system = monitor.get();
        stores.timers = timers.get();
        sources = std::make_shared<ProactiveStoreSources>(stores, [] { return QuorvelKit::Calendar("UTC"); });
        proactive = std::make_unique<ProactiveCenter>(settings, *center, sources, *clock,
                                                      [] { return QuorvelKit::Calendar("UTC"); });
        QObject::connect(center.get(), &VoiceCenter::answerChanged, [this] {
            if (center->answer()) lastShown = *center->answer();
        });
    }
    void clearScreen() { lastShown.reset(); }
    ~StoresRig() {
        proactive.reset();
        timers.reset();
        monitor.reset();
        ThemeSound::install({});
    }
    // The monitor's sample lands on the main thread.
    void settle() {
        monitor->waitForSamples();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void minute() {
        advance(ProactiveCenter::kInterval);
        settle();
    }

    Machine machine;
    LiveStatus live;
    std::unique_ptr<SystemMonitor> monitor;
    std::unique_ptr<TimersStore> timers;
    std::shared_ptr<ProactiveStoreSources> sources;
    std::unique_ptr<ProactiveCenter> proactive;
    std::optional<VoiceAnswer> lastShown;
};

} // namespace

TEST(ProactiveStoreSources, ReadsBatteryAndDiskFromTheSystemMonitor) {
    StoresRig rig;
    rig.settings.setMoments({ProactiveMoment::battery, ProactiveMoment::diskLow});
    EXPECT_FALSE(rig.sources->battery()); // nothing sampled yet
    EXPECT_FALSE(rig.sources->diskFree());
    rig.proactive->start(); // the first check asks for a sample
    rig.settle();
    EXPECT_FALSE(rig.lastShown);
    rig.minute(); // the next one reads it
    ASSERT_TRUE(rig.sources->battery());
    EXPECT_EQ(rig.sources->battery()->percent, 7);
    EXPECT_FALSE(rig.sources->battery()->charging);
    EXPECT_EQ(rig.sources->diskFree(), 2'400'000'000);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "Battery at 7%.");
    ASSERT_TRUE(rig.lastShown->card.rowList());
    EXPECT_EQ(rig.lastShown->card.rowList()->front().title, "Only 2 GB free on your disk.");
    EXPECT_FALSE(rig.monitor->sampling()); // the center samples on its own beat, no display timer
}

TEST(ProactiveStoreSources, RealTimersEndAFocusSessionAndACountdown) {
    StoresRig rig;
    rig.settings.setMoments({ProactiveMoment::focusDone});
    rig.proactive->start();
    rig.timers->startFocus(2);
    rig.minute();
    EXPECT_FALSE(rig.lastShown);
    rig.minute();
    rig.minute();
    EXPECT_EQ(rig.timers->phase(), TimersStore::Phase::rest);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "Focus session done. Time for a break.");
    rig.clearScreen();

    rig.timers->startCountdown(90);
    rig.minute();
    EXPECT_FALSE(rig.lastShown);
    rig.minute();
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "Your timer is done.");
}
