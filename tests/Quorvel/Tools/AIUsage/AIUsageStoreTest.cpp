/*
 * Runs the AI usage store against real files in a temporary folder, with a virtual clock in place
 * of the system's. Tests write agent logs, settings or a history file, start a scan or a limit
 * read, wait for the background work and then look at the published state and at what is on disk.
 * A start is visible at once through scanning() and reading(), while results are checked after the
 * wait. Replacing the store over the same folder stands for a restart of the program: memory is
 * lost and the files remain.
 */
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"

#include "Quorvel/Foundation/Clock.h"

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <QSignalSpy>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Quorvel;
using QuorvelKit::AIProvider;
using QuorvelKit::Date;
using Status = QuorvelKit::AILimitSnapshot::Status;
namespace fs = std::filesystem;

namespace {

using TestFiles::readText;
using TestFiles::writeText;

// Holds the clock, folder and store of one test. The clock stands at 22:13:20 UTC on 14 November
// 2023, so log lines stamped 20:00 or 21:00 that day count as today and lie in the past.
struct AIUsageStoreTest : ::testing::Test {
    std::shared_ptr<VirtualClock> clock =
        std::make_shared<VirtualClock>(Date::fromUnix(1'700'000'000)); // 2023-11-14
    std::string root;
    std::unique_ptr<AIUsageStore> store;

    void SetUp() override {
        // The clock is installed before the store is built, so that the store runs on virtual time
        // from its first moment.
        Clock::install(clock);
        char tmpl[] = "/tmp/quorvel-aistore-XXXXXX";
        root = mkdtemp(tmpl);
        store = makeStore();
    }
    void TearDown() override {
        // The store goes first, while the clock and the folder it works with are still there.
        store.reset();
        Clock::install(nullptr);
        fs::remove_all(root);
    }
    std::unique_ptr<AIUsageStore> makeStore(std::optional<std::string> codexHome = std::nullopt) {
        AIUsageStore::Places places;
        places.home = root + "/home";
        places.support = root + "/data/Quorvel";
        places.codexHome = std::move(codexHome);
        // A fixed UTC calendar keeps the day boundaries, and with them the day keys in the
        // history, independent of the machine's time zone.
        places.calendar = [] { return QuorvelKit::Calendar("UTC"); };
        return std::make_unique<AIUsageStore>(places);
    }
    std::string history() const { return root + "/data/Quorvel/ai-usage-history.json"; }
    void scanAndWait(bool force = true) {
        // A forced scan skips the throttle, so repeated calls work without moving the clock.
        store->scanUsage(force);
        store->waitForBackgroundWork();
    }
    void claudeLine(const std::string& msg, int tokens,
                    const std::string& timestamp = "2023-11-14T20:00:00Z") {
        fs::create_directories(root + "/home/.claude/projects/p");
        // The line is appended, so earlier messages stay in the log, and the temporary stream
        // closes at the end of the statement, before a scan can start. With output_tokens at 0,
        // the message's total is exactly `tokens`.
        std::ofstream(root + "/home/.claude/projects/p/s.jsonl", std::ios::app)
            << R"({"cwd":"/w/app","sessionId":"s","message":{"id":")" << msg
            << R"(","model":"claude-opus-4-1","usage":{"input_tokens":)" << tokens
            << R"(,"output_tokens":0}},"requestId":"r","type":"assistant","timestamp":")" << timestamp
            << "\"}\n";
    }
};

} // namespace

TEST_F(AIUsageStoreTest, WatchersDriveTheTimer) {
    EXPECT_EQ(store->snapshot(AIProvider::claude).status, Status::waiting);
    store->unwatch(true); // without a watch: nothing goes below zero
    EXPECT_EQ(store->visible(), 0);
    // Both calls raise visible(), but just the one passing true raises detailVisible(), which
    // gives 2 and 1. Limit reads need a watcher of either kind, and timed scans need a detailed
    // one.
    store->watch(true);  // the AI Usage tool
    store->watch(false); // and the Home card
    EXPECT_EQ(store->visible(), 2);
    EXPECT_EQ(store->detailVisible(), 1);
    EXPECT_TRUE(store->hasTimer());
    EXPECT_TRUE(store->scanning());
    EXPECT_TRUE(store->reading());
    store->waitForBackgroundWork();
    EXPECT_TRUE(store->loaded());
    EXPECT_TRUE(store->usageLoaded());

    store->unwatch(true); // the tool closes: reads go on, scans stop
    EXPECT_TRUE(store->hasTimer());
    // Sixty seconds let the timer fire. It is also longer than the 45-second scan throttle, so a
    // missing scan here is due to the missing detailed watcher and not to the throttle.
    clock->advance(60);
    EXPECT_TRUE(store->reading());
    EXPECT_FALSE(store->scanning());
    store->waitForBackgroundWork();
    store->unwatch(false);
    EXPECT_FALSE(store->hasTimer());
    // With the last watcher gone there is no timer left, so the same 60 seconds start nothing.
    clock->advance(60);
    EXPECT_FALSE(store->reading());
}

TEST_F(AIUsageStoreTest, ScansAreThrottledAndNeverDoubled) {
    // Even an unforced scan runs here, because there is no earlier one to be measured against.
    scanAndWait(false);
    EXPECT_TRUE(store->usageLoaded());
    store->scanUsage(true);
    EXPECT_TRUE(store->scanning());
    store->scanUsage(true); // ignored while one runs
    store->waitForBackgroundWork();
    // The virtual clock stood still during the forced scan, so its start and end are the same
    // moment: 44 seconds later an unforced scan is refused, and at 45 it runs.
    clock->advance(44);
    store->scanUsage(false);
    EXPECT_FALSE(store->scanning());
    clock->advance(1);
    store->scanUsage(false);
    EXPECT_TRUE(store->scanning());
    store->waitForBackgroundWork();
}

TEST_F(AIUsageStoreTest, HistoryIsWrittenOnChangeAndKeepsPastDays) {
    scanAndWait();
    const auto empty = nlohmann::json::parse(readText(history()));
    EXPECT_EQ(empty, (nlohmann::json{{"version", 1}, {"days", nlohmann::json::object()}}));
    // Deleting the file makes a write visible: had the second scan saved again, the file would be
    // back.
    fs::remove(history());
    scanAndWait();
    EXPECT_FALSE(fs::exists(history())); // nothing changed, nothing written

    claudeLine("m1", 500);
    // The spy is attached after the two empty scans, so it counts the signal of the next scan
    // alone.
    QSignalSpy usage(store.get(), &AIUsageStore::usageChanged);
    scanAndWait();
    EXPECT_EQ(usage.count(), 1);
    EXPECT_EQ(store->summary(AIProvider::claude).todayTokens, 500);
    EXPECT_TRUE(store->summary(AIProvider::codex).isEmpty());
    const auto saved = nlohmann::json::parse(readText(history()));
    EXPECT_EQ(saved["days"]["claude"]["2023-11-14"]["tokens"], 500);

    // The agent deletes its logs: a new process keeps the day from the file.
    fs::remove_all(root + "/home/.claude/projects");
    // The new store has no memory of the day and finds no logs, so the 500 tokens can come from
    // nothing but the history file.
    store = makeStore();
    scanAndWait();
    EXPECT_EQ(store->summary(AIProvider::claude).allTimeTokens, 500);
}

TEST_F(AIUsageStoreTest, UndecodableHistoryIsMovedAsideNotOverwritten) {
    const std::string old = R"({"days":{"claude":{"2023-01-01":{"tokens":9}}},"note":"no version"})";
    writeText(history(), old);
    claudeLine("m1", 7);
    scanAndWait();
    // The end of the new name is not known beforehand, so the folder is searched by prefix and the
    // content compared in full.
    bool kept = false;
    for (const auto& e : fs::directory_iterator(root + "/data/Quorvel"))
        if (e.path().filename().string().starts_with("ai-usage-history.json.unreadable-"))
            kept = readText(e.path()) == old;
    EXPECT_TRUE(kept);
    EXPECT_EQ(nlohmann::json::parse(readText(history()))["days"]["claude"]["2023-11-14"]["tokens"], 7);

    // A provider the file does not know is dropped at the next save.
    writeText(
        history(),
        R"({"version":1,"days":{"gemini":{"2023-01-01":{}},"codex":{"2023-01-02":{"tokens":3,"hours":[1,2]}}}})");
    // A new store is needed for the rewritten file to be loaded, and the m2 line gives the scan a
    // change to save. The two stored hours come back as a full array of 24.
    store = makeStore();
    claudeLine("m2", 1);
    scanAndWait();
    const auto saved = nlohmann::json::parse(readText(history()));
    EXPECT_FALSE(saved["days"].contains("gemini"));
    EXPECT_EQ(saved["days"]["codex"]["2023-01-02"]["hours"].size(), 24u);
}

TEST_F(AIUsageStoreTest, UnreadableHistoryIsNeverWrittenOver) {
    // What cannot be read as the history, yet which a rename would replace
    // without a word: a link to a folder, and a FIFO (which must not hold
    // the scan either).
    claudeLine("m1", 7);
    fs::create_directories(root + "/elsewhere");
    fs::create_directories(fs::path(history()).parent_path());
    // is_symlink below looks at the link itself, so it would turn false if a save had renamed a
    // regular file over it. The scan's own count must still be published.
    fs::create_directory_symlink(root + "/elsewhere", history());
    scanAndWait();
    EXPECT_TRUE(fs::is_symlink(history()));
    EXPECT_EQ(store->summary(AIProvider::claude).todayTokens, 7);

    fs::remove(history());
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // plain open would leave scanAndWait hanging.
    ASSERT_EQ(mkfifo(history().c_str(), 0600), 0);
    store = makeStore();
    scanAndWait();
    EXPECT_EQ(fs::status(history()).type(), fs::file_type::fifo);
    EXPECT_EQ(store->summary(AIProvider::claude).todayTokens, 7);
}

TEST_F(AIUsageStoreTest, HistoryBehindALinkIsWrittenThroughItAndStaleTemporariesGo) {
    const std::string real = root + "/dotfiles/history.json";
    writeText(real, R"({"version":1,"days":{"claude":{"2023-01-01":{"tokens":9}}}})");
    fs::create_directories(fs::path(history()).parent_path());
    fs::create_symlink(real, history());
    // A writer killed before its rename left this; its process has ended.
    const pid_t child = fork();
    // Forking yields a process id that was real and has ended. _exit skips the exit handlers and
    // buffers inherited from the test process, and waitpid reaps the child, since an unreaped one
    // would still count as existing.
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    // The temporary sits beside the link's target, not beside the link, and carries the id of its
    // writer in its name.
    const std::string stale = root + "/dotfiles/.history.json.tmp-" + std::to_string(child) + "-0";
    writeText(stale, "{\"partial");

    claudeLine("m1", 7);
    store = makeStore();
    scanAndWait();
    EXPECT_TRUE(fs::is_symlink(history()));
    const auto saved = nlohmann::json::parse(readText(real));
    // The old day from the file and the newly scanned one are both present, so the save merged
    // them behind the link.
    EXPECT_EQ(saved["days"]["claude"]["2023-01-01"]["tokens"], 9);
    EXPECT_EQ(saved["days"]["claude"]["2023-11-14"]["tokens"], 7);
    EXPECT_FALSE(fs::exists(stale));
}

TEST_F(AIUsageStoreTest, LimitsPollsAndTheBridge) {
    // Codex: a rollout of today with a limit line.
    const std::string codex = root + "/codex";
    writeText(
        codex + "/sessions/2023/11/14/rollout-a.jsonl",
        R"({"timestamp":"2023-11-14T21:00:00Z","type":"event_msg","payload":{"type":"token_count","rate_limits":{"plan_type":"plus","primary":{"used_percent":40,"window_minutes":300}}}})"
        "\n");
    store = makeStore(codex);
    // Nobody watches yet, which is the case in which a poll does the reading itself.
    store->pollLimits(clock->now()); // before the first read: a full read
    EXPECT_TRUE(store->reading());
    store->waitForBackgroundWork();
    EXPECT_EQ(store->snapshot(AIProvider::codex).status, Status::connected);
    EXPECT_EQ(store->snapshot(AIProvider::codex).plan, "Plus");
    EXPECT_EQ(store->snapshot(AIProvider::claude).status, Status::notInstalled);

    store->watch(false);
    store->waitForBackgroundWork();
    store->pollLimits(clock->now()); // a view watches: its own refresh reads
    EXPECT_FALSE(store->reading());
    // The watch is given up so that the poll at the end of the test reads again.
    store->unwatch(false);

    // Claude Code: connecting fails on an unreadable settings file, then works.
    writeText(root + "/home/.claude/settings.json", "{not json");
    store->setConfirmingBridge(true);
    store->connectClaude();
    EXPECT_FALSE(store->confirmingBridge());
    EXPECT_EQ(store->bridgeError(),
              QString("~/.claude/settings.json is not valid JSON, so Quorvel left it untouched."));
    store->waitForBackgroundWork();
    EXPECT_EQ(store->snapshot(AIProvider::claude).status, Status::needsConnect);
    writeText(root + "/home/.claude/settings.json", "{}");
    store->connectClaude();
    EXPECT_FALSE(store->bridgeError());
    store->waitForBackgroundWork();
    EXPECT_EQ(store->installation(), AIUsageStore::Installation::quorvel);
    const auto waiting = store->snapshot(AIProvider::claude);
    EXPECT_EQ(waiting.status, Status::waiting);
    EXPECT_EQ(waiting.source, "Status line \xC2\xB7 Quorvel bridge");

    // A report arrives; the poll sees the folder change and publishes it.
    writeText(store->bridgeDirectory() + "/limits.json",
              R"({"rate_limits":{"five_hour":{"used_percentage":64}}})");
    // The report carries no time of its own, and the system stamps the file with the real date.
    // Setting it to 1'700'000'000 makes it agree with the virtual clock.
    const timespec t[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
    utimensat(AT_FDCWD, (store->bridgeDirectory() + "/limits.json").c_str(), t, 0);
    store->pollLimits(clock->now());
    store->waitForBackgroundWork();
    EXPECT_EQ(store->snapshot(AIProvider::claude).status, Status::connected);
    EXPECT_EQ(store->snapshot(AIProvider::claude).windows.at(0).usedPercent, 64);
}

TEST_F(AIUsageStoreTest, CodexHomeThatDoesNotExistIsNotInstalled) {
    // A usable-looking .codex folder in the home shows that an explicit codexHome is not replaced
    // by the default place when it is missing.
    fs::create_directories(root + "/home/.codex/sessions");
    store = makeStore(root + "/nowhere");
    store->refresh();
    store->waitForBackgroundWork();
    EXPECT_EQ(store->snapshot(AIProvider::codex).status, Status::notInstalled);
}

TEST_F(AIUsageStoreTest, FullReadReadsARolloutFileAgainOnlyWhenItChanged) {
    const std::string codex = root + "/codex";
    const std::string dated = codex + "/sessions/2023/11/14/rollout-a.jsonl";
    const std::string undated = codex + "/sessions/2023/11/13/rollout-b.jsonl";
    // The timestamp argument is a whole JSON member with its trailing comma, so passing an empty
    // string leaves a valid line without a time.
    auto line = [](const std::string& timestamp, int used) {
        return R"({)" + timestamp +
               R"("type":"event_msg","payload":{"type":"token_count","rate_limits":{"primary":{"used_percent":)" +
               std::to_string(used) + R"(,"window_minutes":300}}}})" + "\n";
    };
    // Sets access and modification time to a whole second, so that two writes can be given the
    // same file time.
    auto stamp = [](const std::string& path, long seconds) {
        const timespec t[2] = {{seconds, 0}, {seconds, 0}};
        utimensat(AT_FDCWD, path.c_str(), t, 0);
    };
    auto read = [&] {
        store->refresh();
        store->waitForBackgroundWork();
        return store->snapshot(AIProvider::codex);
    };
    writeText(dated, line(R"("timestamp":"2023-11-14T21:00:00Z",)", 40));
    stamp(dated, 1'699'990'000);
    store = makeStore(codex);
    EXPECT_EQ(read().windows.at(0).usedPercent, 40);

    // Same path, time and size: the file is taken as read, not opened again.
    writeText(dated, line(R"("timestamp":"2023-11-14T21:00:00Z",)", 41));
    stamp(dated, 1'699'990'000);
    EXPECT_EQ(read().windows.at(0).usedPercent, 40);
    // Written again: read again.
    stamp(dated, 1'699'990'001);
    EXPECT_EQ(read().windows.at(0).usedPercent, 41);

    // A line without a time is timed by the read itself, so every read
    // looks at it anew.
    fs::remove(dated);
    writeText(undated, line("", 7));
    // The file time is 100000 seconds before the clock, on the previous day, so an updatedAt equal
    // to now cannot have been taken from it. After 30 more seconds it has to move along although
    // the file is untouched.
    stamp(undated, 1'699'900'000);
    EXPECT_EQ(read().updatedAt, clock->now());
    clock->advance(30);
    const auto later = read();
    EXPECT_EQ(later.updatedAt, clock->now());
    EXPECT_EQ(later.windows.at(0).usedPercent, 7);
}
