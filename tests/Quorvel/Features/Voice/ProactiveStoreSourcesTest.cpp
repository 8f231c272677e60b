// The proactive center over real tool stores: a timers store ticking on
// virtual time and a system monitor reading fixture power-supply and disk
// figures.
#include "Quorvel/Features/Voice/ProactiveCenter.h"
#include "Quorvel/Features/Voice/ProactiveStoreSources.h"
#include "Quorvel/Platform/CallActivity.h"
#include "Quorvel/Platform/ThemeSound.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Tools/Timers/TimersStore.h"

#include "QuorvelKit/Agents/AILimits.h"

#include "VoiceTestRig.h"

#include <QCoreApplication>

#include <atomic>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Quorvel;
using QuorvelKit::ProactiveMoment;

namespace {

// Runs the proactive center against a real system monitor, timers store and call detector, with
// scripted input in place of the machine and the sound server. Machine supplies the probe text,
// StoresRig wires the parts together, and each test moves virtual time and looks at the last
// answer shown. Data arrives one check late: a check reads what the previous sample left and asks
// for a new one, which lands in settle(). So a test calls start(), settles, and needs at least one
// more minute() before a sampled figure can raise a notice.
struct Machine {
    std::string battery =
        "POWER_SUPPLY_TYPE=Battery\nPOWER_SUPPLY_SCOPE=System\nPOWER_SUPPLY_STATUS=Discharging\n"
        "POWER_SUPPLY_CAPACITY=7\n";
    std::int64_t diskFree = 2'400'000'000;
    // The running processes: pid -> (clock ticks used, name), and the wall
    // clock the sampler reads. Counters of what was read.
    struct Process {
        std::uint64_t ticks = 0;
        std::string name;
    };
    std::map<int, Process> processes;
    double seconds = 0;
    int statReads = 0;
    int processWalks = 0;

    // The probes capture this and read the fields at each call, so a test may change a figure
    // between samples. The Machine must stay in place and outlive the monitor that holds them.
    QuorvelKit::SystemSampler::Probes probes() {
        QuorvelKit::SystemSampler::Probes p;
        p.stat = [this] {
            ++statReads;
            return std::optional<std::string>("cpu 1 0 0 3\n");
        };
        p.meminfo = [] { return std::optional<std::string>("MemTotal: 100 kB\nMemAvailable: 50 kB\n"); };
        p.netDev = [] { return std::optional<std::string>(""); };
        p.uptime = [] { return std::optional<std::string>("10 0"); };
        p.powerSupplies = [this] { return std::vector<std::string>{battery}; };
        p.disk = [this] {
            return std::optional<QuorvelKit::SystemSampler::Disk>({diskFree, 500'000'000'000});
        };
        p.now = [this] { return seconds; };
        p.sleep = [](double) {};
        p.processIds = [this] {
            ++processWalks;
            std::vector<int> ids;
            for (const auto& [pid, process] : processes)
                ids.push_back(pid);
            return ids;
        };
        p.processStat = [this](int pid) -> std::optional<std::string> {
            auto found = processes.find(pid);
            if (found == processes.end()) return std::nullopt;
            // Laid out as a Linux /proc stat line: the ticks fall in the user time field, while
            // system time stays 0 and the start time stays 5, so a pid looks like the same process
            // from one sample to the next.
            return std::to_string(pid) + " (" + found->second.name + ") R 1 1 1 0 -1 0 0 0 0 0 " +
                   std::to_string(found->second.ticks) + " 0 0 0 20 0 1 0 5 0 0\n";
        };
        p.processComm = [this](int pid) -> std::optional<std::string> {
            auto found = processes.find(pid);
            if (found == processes.end()) return std::nullopt;
            return found->second.name + "\n";
        };
        return p;
    }
    // A minute passes; each process used its share of one core in it.
    void run(const std::map<int, double>& percent) {
        // This is the one place the sampler's wall clock moves; minute() without shares leaves it
        // standing.
        seconds += 60;
        // A share of one core over 60 seconds, at 100 ticks a second, is share * 60 ticks: 187.5 %
        // adds 11250. A pid not yet in the map is created with an empty name, and a listed process
        // left out of the argument gains no ticks.
        for (const auto& [pid, share] : percent)
            processes[pid].ticks += static_cast<std::uint64_t>(share * 60);
    }
};

struct StoresRig : VoiceRig::Center {
    StoresRig() {
        ThemeSound::install([](const QString&) {});
        monitor = std::make_unique<SystemMonitor>(machine.probes());
        timers = std::make_unique<TimersStore>(live);
        ProactiveStoreSources::Stores stores;
        // Stores takes plain pointers, so the rig keeps ownership and has to keep these objects
        // alive while the center can still run a check.
        stores.system = monitor.get();
        stores.timers = timers.get();
        stores.calls = &calls;
        sources = std::make_shared<ProactiveStoreSources>(stores, [] { return QuorvelKit::Calendar("UTC"); });
        proactive = std::make_unique<ProactiveCenter>(settings, *center, sources, *clock,
                                                      [] { return QuorvelKit::Calendar("UTC"); });
        QObject::connect(center.get(), &VoiceCenter::answerChanged, [this] {
            // An answer that goes away leaves the last copy in place, so a test can still read a
            // notice after it has left the screen. That is why clearScreen() is needed before
            // expecting a new one or none.
            if (center->answer()) lastShown = *center->answer();
        });
    }
    void clearScreen() { lastShown.reset(); }
    ~StoresRig() {
        // The center goes first because its checks reach the stores through the sources; the
        // monitor goes while the machine its probes read still exists.
        proactive.reset();
        timers.reset();
        monitor.reset();
        ThemeSound::install({});
    }
    // The monitor's sample lands on the main thread.
    void settle() {
        // Waiting comes before the event loop runs, so the finished sample is already there to be
        // delivered.
        monitor->waitForSamples();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void minute() {
        advance(ProactiveCenter::kInterval);
        settle();
    }
    void minute(const std::map<int, double>& percent) {
        // The ticks must move before the check, so that the sample it asks for already includes
        // this minute's use.
        machine.run(percent);
        minute();
    }

    Machine machine;
    LiveStatus live;
    std::unique_ptr<SystemMonitor> monitor;
    std::unique_ptr<TimersStore> timers;
    // The sound server as the test sets it: the recording streams, and how
    // often it was asked.
    std::optional<std::vector<CallActivity::Recording>> recordings = std::vector<CallActivity::Recording>{};
    std::atomic<int> soundAsked = 0;
    // Declared after the recordings and the counter its callback uses, so both exist before it and
    // outlive it. A changed recordings value is noticed when the callback next runs.
    CallActivity calls{[this] {
        ++soundAsked;
        return recordings;
    }};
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
    // Both notices came due in the same check and share one answer: the battery is the headline
    // and the disk a row below it. 2.4 billion bytes free is worded as 2 GB.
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
    // Two minutes bring the session to its end; the third gives the center a check that falls
    // after it.
    rig.minute();
    rig.minute();
    EXPECT_EQ(rig.timers->phase(), TimersStore::Phase::rest);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "Focus session done. Time for a break.");
    rig.clearScreen();

    // The 90 seconds are still running after one minute and over after two. Only focusDone is
    // switched on, and the countdown's notice is expected under it too.
    rig.timers->startCountdown(90);
    rig.minute();
    EXPECT_FALSE(rig.lastShown);
    rig.minute();
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "Your timer is done.");
}

TEST(ProactiveStoreSources, TheCpuNoticeNamesTheProcessThatHeldTheProcessorForFiveMinutes) {
    StoresRig rig;
    rig.machine.processes = {{7, {100, "bash"}}, {100, {5000, "ffmpeg"}}, {120, {0, "cc1plus"}}};
    rig.settings.setMoments({ProactiveMoment::runawayProcess});
    rig.proactive->start(); // the first sample only takes the process times
    rig.settle();
    EXPECT_FALSE(rig.sources->busiestProcess());

    const std::map<int, double> busy{{7, 2}, {100, 187.5}, {120, 40}};
    rig.minute(busy); // reads the first sample: nothing measured yet
    EXPECT_TRUE(rig.proactive->runawayStreak().empty());
    // These four checks read the samples that each of the previous minutes left, so the streak
    // reaches 4, one short of the notice.
    for (int minute = 1; minute <= 4; ++minute)
        rig.minute(busy);
    ASSERT_TRUE(rig.sources->busiestProcess());
    EXPECT_EQ(rig.sources->busiestProcess()->name, "ffmpeg");
    EXPECT_DOUBLE_EQ(rig.sources->busiestProcess()->cpu, 187.5);
    EXPECT_EQ(rig.proactive->runawayStreak().at("ffmpeg"), 4);
    EXPECT_FALSE(rig.lastShown);

    rig.minute(busy);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "ffmpeg is using a lot of CPU.");
    // The measured 187.5 is cut to 187, not rounded up.
    EXPECT_EQ(rig.lastShown->detail, "187% for five minutes.");
    EXPECT_EQ(rig.lastShown->chips, (std::vector<VoiceChip>{VoiceChip::open(QuorvelKit::ToolID::system)}));

    // A compiler takes over at 95 %: its own count starts.
    rig.clearScreen();
    // This check still reads the last busy sample, with ffmpeg at 187.5 %. The second call reads
    // the new shares: ffmpeg at 20 % drops out and cc1plus gets its first count, its earlier
    // minutes at 40 % having added nothing.
    rig.minute({{100, 20}, {120, 95}});
    rig.minute({{100, 20}, {120, 95}});
    EXPECT_EQ(rig.proactive->runawayStreak(), (std::map<std::string, int>{{"cc1plus", 1}}));
    EXPECT_FALSE(rig.monitor->sampling()); // no display timer: samples come with the checks
}

TEST(ProactiveStoreSources, NoProcessWalkWithoutTheCpuNoticeAndNoSampleAtAllWhileSwitchedOff) {
    StoresRig rig;
    rig.machine.processes = {{100, {0, "ffmpeg"}}};
    rig.settings.setMoments({ProactiveMoment::battery});
    rig.proactive->start();
    rig.settle();
    rig.minute({{100, 300}});
    rig.minute({{100, 300}});
    EXPECT_EQ(rig.machine.processWalks, 0);
    // Shows that sampling did run for the battery, so the zero walks above mean the process list
    // was skipped rather than the whole sample.
    EXPECT_GT(rig.machine.statReads, 0);
    EXPECT_FALSE(rig.sources->busiestProcess());

    rig.settings.setEnabled(false);
    // Both baselines are taken after minute() has settled, so a sample still under way cannot
    // raise the count later.
    const int reads = rig.machine.statReads;
    const int asked = rig.soundAsked;
    for (int minute = 0; minute < 10; ++minute)
        rig.minute({{100, 300}});
    EXPECT_EQ(rig.machine.statReads, reads);
    EXPECT_EQ(rig.soundAsked, asked);
}

TEST(ProactiveStoreSources, ARecordingElsewhereKeepsNoticesSilent) {
    StoresRig rig;
    rig.useSpeaker();
    rig.settings.setMoments({ProactiveMoment::battery});
    // Set before start(), whose first check asks the sound server. The leading flag says whether
    // the stream is paused; false here means it is recording, which counts as a call.
    rig.recordings = std::vector<CallActivity::Recording>{{false, 1, "Meet"}};
    rig.proactive->start();
    rig.settle();
    rig.calls.waitForAnswer();
    EXPECT_EQ(rig.soundAsked, 1);
    EXPECT_TRUE(rig.sources->inCall());
    rig.minute(); // the battery notice: shown, not spoken
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "Battery at 7%.");
    EXPECT_TRUE(rig.speaker->spoken.empty());

    // The call ends (its stream paused counts as ended).
    rig.recordings = std::vector<CallActivity::Recording>{{true, 1, "Meet"}};
    // Changing the recordings is not enough: the detector keeps its last answer until it is asked
    // again, and the new one must arrive before inCall() is read.
    rig.calls.refresh();
    rig.calls.waitForAnswer();
    EXPECT_FALSE(rig.sources->inCall());

    // Notices that may speak in calls never ask the sound server.
    rig.settings.setQuietInCalls(false);
    const int asked = rig.soundAsked;
    rig.minute();
    rig.minute();
    EXPECT_EQ(rig.soundAsked, asked);
}
