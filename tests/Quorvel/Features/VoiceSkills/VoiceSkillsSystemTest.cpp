// The system answers from one sample of a made-up machine: its /proc texts,
// disk and processes handed to the real sampler on the skill's worker
// thread, and its power supplies as a folder of sysfs attribute files.
#include "tests/Quorvel/Features/VoiceSkills/FigureStoresFixture.h"

#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "tests/Quorvel/Features/VoiceSkills/VoiceAnswerRows.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace Quorvel;
using namespace QuorvelKit;
using TestFiles::writeText;
using VoiceSkillsTest::rowTexts;

namespace {

// Memory figures are read in binary gigabytes and disk figures in decimal ones: 4 * kGiB shows as
// 4.00 GB, and 200'000'000'000 bytes of disk show as 200 GB.
constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;

struct Process {
    std::string name;
    double percent; // of one core over the sample
};

struct Machine {
    double cpu = 0.5;
    std::int64_t memoryUsed = 4 * kGiB;
    std::int64_t memoryTotal = 16 * kGiB;
    std::int64_t diskFree = 200'000'000'000;
    std::int64_t diskTotal = 500'000'000'000;
    std::vector<Process> processes;
    bool battery = false;

    // Probes of this machine for one sampler: the second read of the CPU
    // and process times comes one (made-up) second after the first.
    SystemSampler::Probes probes() const {
        SystemSampler::Probes p;
        // The probes share one made-up clock through this pointer, which keeps it alive as long as
        // any of them holds it; it is atomic because sampling runs on a worker thread. Each call
        // of probes() starts again at 1000.
        auto clock = std::make_shared<std::atomic<double>>(1000);
        // The probes read a copy, so changing or destroying the Machine later can't disturb a
        // sample in progress.
        const Machine m = *this;
        p.now = [clock] { return clock->load(); };
        // Takes no real time, whatever pause is asked for; moving the clock on is what makes the
        // later reads return the second set of counters.
        p.sleep = [clock](double) { *clock = *clock + 1; };
        // The counters start at zero and reach 1000 ticks in all at the second read, the busy ones
        // in the user column and the rest in the idle column. A cpu of 0.92 gives 920 and 80,
        // hence 92%.
        p.stat = [clock, m]() -> std::optional<std::string> {
            if (*clock < 1001) return "cpu  0 0 0 0 0 0 0 0 0 0\n";
            const long long busy = std::llround(m.cpu * 1000);
            return "cpu  " + std::to_string(busy) + " 0 0 " + std::to_string(1000 - busy) + " 0 0 0 0 0 0\n";
        };
        // The kernel's meminfo text counts in kB, so the bytes are divided by 1024. Used memory is
        // expressed only through MemAvailable: 4 of 16 GiB used leaves 12582912 kB available.
        // MemFree is 0, so a sampler going by it would find all memory used.
        p.meminfo = [m]() -> std::optional<std::string> {
            return "MemTotal: " + std::to_string(m.memoryTotal / 1024) +
                   " kB\nMemFree: 0 kB\nMemAvailable: " +
                   std::to_string((m.memoryTotal - m.memoryUsed) / 1024) + " kB\n";
        };
        p.uptime = [] { return std::optional<std::string>("5000.00 4000.00\n"); };
        p.disk = [m] { return std::optional<SystemSampler::Disk>({m.diskFree, m.diskTotal}); };
        p.powerSupplies = [m] {
            if (!m.battery) return std::vector<std::string>{};
            return std::vector<std::string>{"POWER_SUPPLY_NAME=BAT0\nPOWER_SUPPLY_TYPE=Battery\n"
                                            "POWER_SUPPLY_STATUS=Discharging\nPOWER_SUPPLY_CAPACITY=55\n"};
        };
        p.ticksPerSecond = 1000;
        p.processIds = [m] {
            std::vector<int> ids;
            for (std::size_t i = 0; i < m.processes.size(); ++i)
                ids.push_back(int(100 + i));
            return ids;
        };
        p.processStat = [clock, m](int pid) -> std::optional<std::string> {
            // An id under 100 turns into a huge index when cast to unsigned, so the one bounds
            // check turns it away too.
            const std::size_t i = std::size_t(pid - 100);
            if (i >= m.processes.size()) return std::nullopt;
            // Ticks of 1/1000 s: a share of p percent over one second is 10·p ticks.
            const long long ticks = *clock < 1001 ? 0 : std::llround(m.processes[i].percent * 10);
            // The tick count stands in the user-time field, the fourteenth of a process's stat
            // line, with a system time of 0 after it. The name in brackets is a plain x because
            // the real one comes from processComm.
            return std::to_string(pid) + " (x) S 1 1 1 0 -1 0 0 0 0 0 " + std::to_string(ticks) +
                   " 0 0 0 20 0 1 0 100 0 0\n";
        };
        p.processComm = [m](int pid) -> std::optional<std::string> {
            const std::size_t i = std::size_t(pid - 100);
            if (i >= m.processes.size()) return std::nullopt;
            return m.processes[i].name + "\n";
        };
        return p;
    }
};

// machine is declared before skills, whose stores call back into it. The probes are made from it
// on request, so a test may change rig.machine between two questions and the next answer shows the
// new figures.
struct SystemRig {
    VoiceFigureTest::FigureStores stores;
    Machine machine;
    VoiceSkills skills{withMachine(stores.table()),
                       VoiceSkills::Environment{.fullName = [] { return QString(); },
                                                .calendar = [] { return Calendar("UTC"); }}};

    explicit SystemRig(Machine m) : machine(std::move(m)) {}

    VoiceSkillStores withMachine(VoiceSkillStores table) {
        table.systemProbes = [this] { return machine.probes(); };
        return table;
    }

    VoiceAnswer ask(VoiceSystemQuery query) {
        std::optional<VoiceAnswer> out;
        auto run = [](VoiceSkills& s, VoiceSystemQuery q, std::optional<VoiceAnswer>& o) -> QCoro::Task<> {
            o = co_await s.answer(VoiceIntent::system(q), QString());
        };
        run(skills, query, out);
        QElapsedTimer t;
        t.start();
        // The sample is taken on another thread, but the coroutine goes on only when this thread
        // processes events, so the loop must keep running them until the answer is in or 5 s have
        // passed.
        while (!out && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(out) << "no answer within 5 s";
        return out ? *out : VoiceAnswer(QString());
    }
};

const Process kBrowser{"Web Content", 180};

// The usual machine with `change` made to it.
template <class Change> Machine with(Change change) {
    Machine m;
    change(m);
    return m;
}

} // namespace

TEST(VoiceSkillsSystem, OverviewPicksTheFirstThatApplies) {
    struct Row {
        const char* name;
        Machine machine;
        const char* text;
        VoiceTone tone;
    };
    // The disk limit is tested on the raw figure, not on the rounded text: 9'999'999'999 bytes
    // print as 10.00 GB and still count as almost full, while exactly 10'000'000'000 do not. With
    // a busy CPU as well, the disk is named first. The 89 percent case adds about 1 MiB, so the
    // share stays just above 0.89 after the integer division.
    const Row rows[] = {
        {"busy CPU", with([](Machine& m) {
             m.cpu = 0.92;
             m.processes = {kBrowser};
         }),
         "Your computer is busy: CPU at 92%.", VoiceTone::warning},
        {"a nearly full disk goes first", with([](Machine& m) {
             m.cpu = 0.92;
             m.diskFree = 9'999'999'999;
         }),
         "Disk is almost full: 10.00 GB free.", VoiceTone::warning},
        {"exactly ten gigabytes is not nearly full", with([](Machine& m) { m.diskFree = 10'000'000'000; }),
         "Your computer is fine: CPU 50%, memory 25%.", VoiceTone::neutral},
        {"an unknown disk size is never full", with([](Machine& m) {
             // Zero bytes free would otherwise be under the limit; the zero total marks the size
             // as unknown and keeps the warning away.
             m.diskFree = 0;
             m.diskTotal = 0;
         }),
         "Your computer is fine: CPU 50%, memory 25%.", VoiceTone::neutral},
        {"tight memory", with([](Machine& m) { m.memoryUsed = m.memoryTotal * 91 / 100; }),
         "Memory is tight: 91% in use.", VoiceTone::warning},
        {"89 percent is fine",
         with([](Machine& m) { m.memoryUsed = m.memoryTotal * 89 / 100 + kGiB / 1000; }),
         "Your computer is fine: CPU 50%, memory 89%.", VoiceTone::neutral},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SystemRig rig(row.machine);
        const VoiceAnswer a = rig.ask(VoiceSystemQuery::overview);
        EXPECT_EQ(a.text, QString::fromUtf8(row.text));
        EXPECT_EQ(a.tone, row.tone);
        EXPECT_FALSE(a.detail);
        EXPECT_EQ(a.tool, ToolID::system);
        EXPECT_EQ(a.seconds, 8);
    }
}

TEST(VoiceSkillsSystem, OverviewRowsWithAndWithoutABattery) {
    Machine m;
    m.cpu = 0.92;
    m.processes = {kBrowser, {"idle-thing", 1}};
    SystemRig rig(m);
    EXPECT_EQ(rowTexts(rig.ask(VoiceSystemQuery::overview)),
              (std::vector<QString>{"cpu | CPU | Top: Web Content 180% | 92%",
                                    "memorychip | Memory | 4.00 GB of 16 GB | 25%",
                                    "internaldrive | Disk | of 500 GB | 200 GB free"}));
    rig.machine.battery = true;
    rig.machine.processes = {};
    const auto rows = rowTexts(rig.ask(VoiceSystemQuery::overview));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], QStringLiteral("cpu | CPU | - | 92%")) << "no busiest process: no subtitle";
    EXPECT_EQ(rows[3], QStringLiteral("battery.75percent | Battery | On battery | 55%"));
}

TEST(VoiceSkillsSystem, CpuMemoryAndDiskAnswers) {
    struct Row {
        const char* name;
        VoiceSystemQuery query;
        Machine machine;
        const char* text;
        std::optional<const char*> detail;
        const char* value;
        const char* caption;
        VoiceTone tone;
    };
    const Row rows[] = {
        {"a hard-working process is named", VoiceSystemQuery::cpu, with([](Machine& m) {
             m.cpu = 0.92;
             m.processes = {kBrowser};
         }),
         "CPU at 92%. Web Content is using the most.", "100% = one full core", "92%",
         "CPU \u00b7 Web Content 180%", VoiceTone::warning},
        {"under ten percent nothing works hard", VoiceSystemQuery::cpu, with([](Machine& m) {
             // 9.6 percent is 96 ticks of 1000. The caption rounds it to 10%, but the sentence
             // goes by the unrounded share, which is under ten, so no process is named as working
             // hard.
             m.processes = {{"cron", 9.6}};
         }),
         "CPU at 50%. Nothing is working hard.", "100% = one full core", "50%", "CPU \u00b7 cron 10%",
         VoiceTone::neutral},
        {"a long name is clipped in the sentence only", VoiceSystemQuery::cpu, with([](Machine& m) {
             // In the sentence the name is cut to 23 characters and an ellipsis, 24 in all; the
             // caption has it whole.
             m.processes = {{"a-process-with-thirty-chars-x", 50}};
         }),
         "CPU at 50%. a-process-with-thirty-c\u2026 is using the most.", "100% = one full core", "50%",
         "CPU \u00b7 a-process-with-thirty-chars-x 50%", VoiceTone::neutral},
        {"no process read", VoiceSystemQuery::cpu, Machine{}, "CPU at 50%.", std::nullopt, "50%", "CPU",
         VoiceTone::neutral},
        {"memory of 16 GiB", VoiceSystemQuery::memory, Machine{}, "Memory: 4.00 GB of 16 GB in use.",
         std::nullopt, "25%", "Memory \u00b7 4.00 GB of 16 GB", VoiceTone::neutral},
        {"memory of 15.5 GiB, tight", VoiceSystemQuery::memory, with([](Machine& m) {
             // Multiplying first keeps the half: 31 GiB / 2 is exactly 15.5 GiB. 14 of 15.5 is
             // 0.903, which reads 90% and already counts as tight.
             m.memoryTotal = 31 * kGiB / 2;
             m.memoryUsed = 14 * kGiB;
         }),
         "Memory: 14 GB of 15.5 GB in use.", std::nullopt, "90%", "Memory \u00b7 14 GB of 15.5 GB",
         VoiceTone::warning},
        {"no memory total", VoiceSystemQuery::memory, with([](Machine& m) {
             // A zero total must come out as 0%, not as a division by zero.
             m.memoryTotal = 0;
             m.memoryUsed = 0;
         }),
         "Memory: 0.00 GB of 0.00 GB in use.", std::nullopt, "0%", "Memory \u00b7 0.00 GB of 0.00 GB",
         VoiceTone::neutral},
        {"disk with room", VoiceSystemQuery::disk, Machine{}, "200 GB free on your disk.", std::nullopt,
         "200 GB", "free of 500 GB", VoiceTone::neutral},
        {"disk nearly full", VoiceSystemQuery::disk, with([](Machine& m) { m.diskFree = 9'999'999'999; }),
         "Disk is almost full: 10.00 GB free.", std::nullopt, "10.00 GB", "free of 500 GB",
         VoiceTone::warning},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SystemRig rig(row.machine);
        const VoiceAnswer a = rig.ask(row.query);
        EXPECT_EQ(a.text, QString::fromUtf8(row.text)) << a.text.toStdString();
        EXPECT_EQ(a.detail,
                  row.detail ? std::optional<QString>(QString::fromUtf8(*row.detail)) : std::nullopt);
        ASSERT_TRUE(a.card.statValue());
        EXPECT_EQ(a.card.statValue()->value, QString::fromUtf8(row.value));
        EXPECT_EQ(a.card.statValue()->caption, QString::fromUtf8(row.caption))
            << a.card.statValue()->caption.value_or("-").toStdString();
        EXPECT_EQ(a.tone, row.tone);
        EXPECT_EQ(a.chips, std::vector<VoiceChip>{VoiceChip::open(ToolID::system)});
    }
}

TEST(VoiceSkillsSystem, TheBatteryEstimateFromEnergyOrCharge) {
    struct Row {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;
        const char* text;
    };
    // Energy is in millionths of a watt-hour and power in millionths of a watt, so 30000000 /
    // 10000000 gives 3 hours. Charge and current work likewise in ampere-hours and amperes:
    // 2000000 / 4000000 is half an hour, with the minus sign of the current ignored. A zero draw
    // can't be divided by and a word can't be read as a figure, so both fall back to the plain
    // text.
    const Row rows[] = {
        {"energy over power",
         {{"energy_now", "30000000"}, {"power_now", "10000000"}},
         "Battery at 40%, about 3 hours left."},
        {"charge over current",
         {{"charge_now", "2000000"}, {"current_now", "-4000000"}},
         "Battery at 40%, about 30 minutes left."},
        {"no draw reported: no estimate",
         {{"energy_now", "30000000"}, {"power_now", "0"}},
         "Battery at 40%, on battery."},
        {"unreadable figures: no estimate",
         {{"energy_now", "lots"}, {"power_now", "10000000"}},
         "Battery at 40%, on battery."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The machine's own battery flag stays false here: these answers come from the attribute
        // files under the store's root, which have to be in place before the question is asked.
        SystemRig rig(Machine{});
        const std::string bat = rig.stores.root + "/power/BAT0";
        writeText(bat + "/type", "Battery\n");
        writeText(bat + "/status", "Discharging\n");
        writeText(bat + "/capacity", "40\n");
        for (const auto& [name, value] : row.files)
            writeText(bat + "/" + name, std::string(value) + "\n");
        const VoiceAnswer a = rig.ask(VoiceSystemQuery::battery);
        EXPECT_EQ(a.text, QString::fromUtf8(row.text)) << a.text.toStdString();
    }
}
