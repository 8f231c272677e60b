// Which processes keep the processor busy: /proc/<pid>/stat and comm read
// into times and names, shares of a core between two walks of the process
// list, and the whole path on this machine with a thread that spins.
#include "QuorvelKit/System/ProcText.h"
#include "QuorvelKit/System/SystemSampler.h"
#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>
#include <unistd.h>

using namespace QuorvelKit;

namespace {

// A stat line with the fields the sampler reads: utime, stime, starttime.
std::string statOf(int pid, const std::string& name, std::uint64_t user, std::uint64_t system,
                   std::uint64_t started) {
    return std::to_string(pid) + " (" + name + ") S 1 1 1 0 -1 4194560 100 0 0 0 " + std::to_string(user) +
           " " + std::to_string(system) + " 0 0 20 0 1 0 " + std::to_string(started) +
           " 1000 100 18446744073709551615 0 0 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n";
}

TEST(ProcText, ProcessTimes) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<ProcText::ProcessTimes> times;
    } cases[] = {
        {"plain", statOf(42, "bash", 150, 50, 9000), ProcText::ProcessTimes{200, 9000}},
        // A name may hold spaces and parentheses: fields count from the last ')'.
        {"name with ') ('", statOf(7, "Web Content) (x", 3, 4, 5), ProcText::ProcessTimes{7, 5}},
        {"name with line feed", statOf(7, "a\nb", 3, 4, 5), ProcText::ProcessTimes{7, 5}},
        {"empty", "", std::nullopt},
        {"no name", "42 S 1 1 1", std::nullopt},
        {"no pid", statOf(42, "x", 1, 1, 1).substr(3), std::nullopt},
        {"cut short", statOf(42, "x", 1, 2, 3).substr(0, 50), std::nullopt},
        {"negative time", "1 (x) S 1 1 1 0 -1 0 0 0 0 0 -5 2 0 0 20 0 1 0 9 0 0\n", std::nullopt},
        {"sum past 64 bits", statOf(1, "x", 18446744073709551615ull, 1, 1), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcText::processTimes(c.text), c.times) << c.name;
}

TEST(ProcText, ProcessNames) {
    struct Case {
        std::string comm;
        std::string name;
    } cases[] = {
        {"firefox-esr\n", "firefox-esr"},
        {"kworker/0:1-events\n", "kworker/0:1-events"},
        {"tab\there\n", "tab?here"},
        {"\n", ""},
        {"", ""},
        {"bad\xff\n", "bad\xEF\xBF\xBD"},
        {std::string(200, 'a'), std::string(64, 'a')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcText::processName(c.comm), c.name) << c.comm;
}

// A scripted process table: each walk reads the next set of stat texts.
struct Table {
    std::vector<std::map<int, std::string>> walks;
    std::map<int, std::string> comms;
    std::vector<double> times, uptimes;
    std::size_t walk = 0, timeAt = 0, uptimeAt = 0;
    std::vector<double> sleeps;

    SystemSampler::Probes probes() {
        SystemSampler::Probes p;
        p.stat = [] { return std::optional<std::string>("cpu 1 2 3 4\n"); };
        p.netDev = [] { return std::optional<std::string>("x: 1 0 0 0 0 0 0 0 1 0\n"); };
        p.uptime = [this] {
            const double u = uptimes.empty() ? 100 : uptimes[std::min(uptimeAt++, uptimes.size() - 1)];
            return std::optional<std::string>(std::to_string(u) + " 1\n");
        };
        p.now = [this] { return times[std::min(timeAt++, times.size() - 1)]; };
        p.sleep = [this](double s) { sleeps.push_back(s); };
        p.processIds = [this] {
            std::vector<int> ids;
            for (const auto& [pid, text] : walks[std::min(walk, walks.size() - 1)])
                ids.push_back(pid);
            ++walk;
            return ids;
        };
        p.processStat = [this](int pid) -> std::optional<std::string> {
            const auto& now = walks[std::min(walk - 1, walks.size() - 1)];
            const auto it = now.find(pid);
            if (it == now.end()) return std::nullopt;
            return it->second;
        };
        p.processComm = [this](int pid) -> std::optional<std::string> {
            const auto it = comms.find(pid);
            if (it == comms.end()) return std::nullopt;
            return it->second;
        };
        p.ticksPerSecond = 100;
        return p;
    }
};

TEST(SystemSampler, BusiestProcessesAreSharesOfACoreBetweenTwoWalks) {
    Table t;
    t.times = {10, 12}; // two seconds apart: 200 ticks are one full core
    t.uptimes = {500, 502};
    t.walks = {
        {{1, statOf(1, "init", 10, 10, 1)},
         {50, statOf(50, "cc1plus", 1000, 0, 40000)},
         {60, statOf(60, "firefox-esr", 500, 100, 30000)},
         {70, statOf(70, "gone", 5, 5, 30000)},
         {80, statOf(80, "old", 10, 0, 20000)}},
        {{1, statOf(1, "init", 10, 11, 1)},                // 1 tick: 0.5 %
         {50, statOf(50, "cc1plus", 1390, 10, 40000)},     // 400 ticks: two cores
         {60, statOf(60, "firefox-esr", 550, 150, 30000)}, // 100 ticks: half a core
         {80, statOf(80, "reused", 30, 0, 50090)},         // pid taken again, born since: all 30 ticks count
         {90, statOf(90, "missed", 9000, 0, 100)}},        // not seen last time but old: passed over
    };
    t.comms = {{1, "init\n"}, {50, "cc1plus\n"}, {60, "firefox-esr\n"}, {80, "reused\n"}, {90, "missed\n"}};
    SystemSampler sampler(t.probes());
    EXPECT_TRUE(sampler.busiestProcesses(5).empty()) << "the first walk only takes the times";
    const auto shares = sampler.busiestProcesses(5);
    const std::vector<ProcessShare> expected = {
        {200, "cc1plus", 50}, {50, "firefox-esr", 60}, {15, "reused", 80}, {0.5, "init", 1}};
    EXPECT_EQ(shares, expected);
}

TEST(SystemSampler, BusiestProcessesKeepTheCountAndSkipThoseThatEnded) {
    Table t;
    t.times = {0, 1, 2};
    t.uptimes = {10, 11, 12};
    t.walks = {
        {{3, statOf(3, "a", 0, 0, 1)}, {4, statOf(4, "b", 0, 0, 1)}, {5, statOf(5, "c", 0, 0, 1)}},
        {{3, statOf(3, "a", 50, 0, 1)}, {4, statOf(4, "b", 50, 0, 1)}, {5, statOf(5, "c", 10, 0, 1)}},
        // A counter that went back is no reading.
        {{3, statOf(3, "a", 40, 0, 1)}, {4, statOf(4, "b", 60, 0, 1)}, {5, statOf(5, "c", 10, 0, 1)}},
    };
    t.comms = {{3, "a\n"}, {5, "c\n"}}; // b ended before its name was read
    SystemSampler sampler(t.probes());
    (void)sampler.busiestProcesses(2);
    // Equal shares go by pid; the one whose name is gone makes room.
    EXPECT_EQ(sampler.busiestProcesses(2), (std::vector<ProcessShare>{{50, "a", 3}, {10, "c", 5}}));
    EXPECT_EQ(sampler.busiestProcesses(1), (std::vector<ProcessShare>{{0, "c", 5}}));
}

TEST(SystemSampler, AReadingWithProcessesPrimesThemOnceAndFeedsTheTopProcess) {
    Table t;
    // now() is read by the network rates and the process walk, twice each.
    t.times = {0, 0, 0.5, 0.5};
    t.uptimes = {50, 50.5};
    t.walks = {{{9, statOf(9, "ps", 0, 0, 1)}, {12, statOf(12, "make", 0, 0, 1)}},
               {{9, statOf(9, "ps", 30, 0, 1)}, {12, statOf(12, "make", 15, 0, 1)}}};
    t.comms = {{9, "ps\n"}, {12, "make\n"}};
    SystemSampler sampler(t.probes());
    const SystemReading r = sampler.sample(3);
    EXPECT_EQ(t.sleeps, std::vector<double>{SystemSampler::kPrimingPause}) << "one pause for every figure";
    ASSERT_EQ(r.busiest.size(), 2u);
    EXPECT_EQ(r.busiest[0], (ProcessShare{60, "ps", 9}));
    EXPECT_EQ(VoiceSkillMath::topProcess(r.busiest), (VoiceSkillMath::TopProcess{"make", 30}));

    // The monitor's regular sample never walks the processes.
    const std::size_t walks = t.walk;
    EXPECT_TRUE(sampler.sample().busiest.empty());
    EXPECT_EQ(t.walk, walks);
}

TEST(SystemSampler, ProcessesOfARecordedMachine) {
    const std::string root = std::string(QUORVEL_FIXTURES) + "/system/laptop";
    const auto probes = SystemSampler::filesUnder(
        root, root, [] { return 0.0; }, [](double) {});
    auto ids = probes.processIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1, 2417})) << "only numbered folders are processes";
    const auto stat = probes.processStat(2417);
    ASSERT_TRUE(stat);
    EXPECT_EQ(ProcText::processTimes(*stat), (ProcText::ProcessTimes{5623 + 1204, 331170}));
    EXPECT_EQ(ProcText::processName(probes.processComm(2417).value_or("")), "Web Content");
    EXPECT_FALSE(probes.processStat(3));
}

// The real /proc: a thread of this process spins, and this process shows
// up with a real share of a core under its own name.
TEST(SystemSampler, ASpinningThreadShowsUpOnThisMachine) {
    std::atomic<bool> stop{false};
    std::thread spinner([&] {
        volatile std::uint64_t n = 0;
        while (!stop.load(std::memory_order_relaxed))
            n = n + 1;
    });
    const char* home = std::getenv("HOME");
    SystemSampler sampler(SystemSampler::filesUnder(
        "/", home ? home : "/",
        [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        },
        [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }));
    (void)sampler.busiestProcesses(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const auto shares = sampler.busiestProcesses(SystemSampler::kMaxProcesses);
    stop = true;
    spinner.join();

    std::ifstream commFile("/proc/self/comm");
    std::string comm;
    std::getline(commFile, comm);
    const auto self =
        std::find_if(shares.begin(), shares.end(), [](const ProcessShare& s) { return s.pid == getpid(); });
    ASSERT_NE(self, shares.end());
    EXPECT_EQ(self->command, comm);
    // A busy machine lends the spinner only part of a core; an idle one a
    // whole one (and a little for the main thread).
    EXPECT_GT(self->percent, 5);
    EXPECT_LT(self->percent, 150);
    EXPECT_TRUE(
        std::is_sorted(shares.begin(), shares.end(),
                       [](const ProcessShare& a, const ProcessShare& b) { return a.percent > b.percent; }));
}

} // namespace
