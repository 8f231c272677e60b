#include "QuorvelKit/AIUsage/AIUsageAnalyzer.h"
#include "QuorvelKit/AIUsage/AIUsageScanner.h"
#include "tests/QuorvelKit/AIUsage/AIUsageTestNow.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>

using namespace QuorvelKit;
using AIUsageTest::kNow;
namespace fs = std::filesystem;
using Kind = AIUsageEntry::Kind;

namespace {

using TempHome = TestFiles::Scratch;

void write(const std::string& path, const std::string& content, std::ios::openmode mode = std::ios::trunc) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::out | mode);
    out << content;
}

void append(const std::string& path, const std::string& content) {
    write(path, content, std::ios::app);
}

// 2025-03-07T10:00:00Z plus `minutes`.
std::string stamp(int minutes) {
    const int h = 10 + minutes / 60, m = minutes % 60;
    auto two = [](int v) { return std::string(1, char('0' + v / 10)) + char('0' + v % 10); };
    return "2025-03-07T" + two(h) + ":" + two(m) + ":00.000Z";
}

std::string reply(const std::string& msg, int tokens, int minute = 0, const std::string& session = "s-1") {
    return R"({"cwd":"/home/ana/app","sessionId":")" + session + R"(","message":{"id":")" + msg +
           R"(","model":"claude-opus-4-1","content":[],"usage":{"input_tokens":)" + std::to_string(tokens) +
           R"(,"output_tokens":0}},"requestId":"r-)" + msg + R"(","type":"assistant","timestamp":")" +
           stamp(minute) + "\"}\n";
}

std::string prompt(const std::string& uuid, int minute = 0) {
    return R"({"cwd":"/home/ana/app","sessionId":"s-1","type":"user","message":{"role":"user","content":"go"},"uuid":")" +
           uuid + R"(","timestamp":")" + stamp(minute) + "\"}\n";
}

std::int64_t tokensOf(const std::vector<AIUsageEntry>& entries) {
    std::int64_t sum = 0;
    for (const auto& e : entries)
        sum += e.tokens;
    return sum;
}

} // namespace

TEST(AIUsageScanner, RootsFollowTheHomeAndCodexHome) {
    EXPECT_EQ(AIUsageScanner(AIUsageScanner::Source::claude, "/home/ana").root(),
              "/home/ana/.claude/projects");
    EXPECT_EQ(AIUsageScanner(AIUsageScanner::Source::codex, "/home/ana").root(), "/home/ana/.codex/sessions");
    EXPECT_EQ(AIUsageScanner(AIUsageScanner::Source::codex, "/home/ana", "/data/codex").root(),
              "/data/codex/sessions");
    // An empty CODEX_HOME counts as unset rather than as the current folder.
    EXPECT_EQ(AIUsageScanner(AIUsageScanner::Source::codex, "/home/ana", "").root(),
              "/home/ana/.codex/sessions");
}

TEST(AIUsageScanner, ReadsOnlyWhatIsNewAndKeepsEverything) {
    TempHome home;
    const std::string file = home.path() + "/.claude/projects/-home-ana-app/s-1.jsonl";
    write(file, reply("msg_1", 100) + "\n" + prompt("p-1") + reply("msg_2", 20).substr(0, 40)); // unfinished
    AIUsageScanner scanner(AIUsageScanner::Source::claude, home.path());

    auto entries = scanner.scan(kNow);
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(tokensOf(entries), 100);

    // The agent finishes the line and writes another.
    append(file, reply("msg_2", 20).substr(40) + reply("msg_3", 3));
    entries = scanner.scan(kNow);
    EXPECT_EQ(entries.size(), 4u);
    EXPECT_EQ(tokensOf(entries), 123);
    EXPECT_EQ(scanner.lastUpdate().linesRead, 2u); // the finished line and the new one

    // Nothing changed: no file is opened.
    entries = scanner.scan(kNow);
    EXPECT_EQ(entries.size(), 4u);
    EXPECT_EQ(scanner.lastUpdate().filesOpened, 0u);
}

TEST(AIUsageScanner, LaterLinesWithTheSameKeyReplaceEarlierOnes) {
    TempHome home;
    const std::string dir = home.path() + "/.claude/projects/p/";
    write(dir + "a.jsonl", reply("msg_1", 10) + reply("msg_1", 15));
    write(dir + "b.jsonl", prompt("p-1") + prompt("p-1"));
    AIUsageScanner scanner(AIUsageScanner::Source::claude, home.path());
    const auto entries = scanner.scan(kNow);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(tokensOf(entries), 15);
}

TEST(AIUsageScanner, CutReplacedAndEmptiedFilesAreReadFromTheStart) {
    TempHome home;
    const std::string file = home.path() + "/.claude/projects/p/a.jsonl";
    write(file, reply("msg_1", 10) + reply("msg_2", 10) + reply("msg_3", 10));
    AIUsageScanner scanner(AIUsageScanner::Source::claude, home.path());
    EXPECT_EQ(scanner.scan(kNow).size(), 3u);

    // Cut to a smaller size: read again from the start; old records stay.
    write(file, reply("msg_4", 1));
    EXPECT_EQ(scanner.scan(kNow).size(), 4u);

    // Replaced by a new file that is larger than the old offset: a size test
    // alone would start in the middle of a line; the new inode restarts it.
    const std::string fresh = reply("msg_5", 1) + reply("msg_6", 1) + reply("msg_7", 1);
    write(file + ".tmp", fresh);
    fs::rename(file + ".tmp", file);
    EXPECT_EQ(scanner.scan(kNow).size(), 7u);

    // Emptied, then written again: the new content is read from its first byte.
    write(file, "");
    EXPECT_EQ(scanner.scan(kNow).size(), 7u);
    write(file, reply("msg_8", 1) + reply("msg_9", 1) + reply("msg_10", 1) + reply("msg_11", 1));
    EXPECT_EQ(scanner.scan(kNow).size(), 11u);
}

TEST(AIUsageScanner, OverlongLinesAreSkippedToTheirLineFeed) {
    TempHome home;
    const std::string file = home.path() + "/.claude/projects/p/a.jsonl";
    const std::string huge = reply("msg_big", 999);
    write(file, reply("msg_1", 1) + huge.substr(0, 200));
    AIUsageScanner scanner(AIUsageScanner::Source::claude, home.path());
    scanner.setLineCap(100);
    EXPECT_EQ(scanner.scan(kNow).size(), 1u);
    // The rest of the long line arrives with a normal line after it: the
    // tail is never read as a line of its own.
    append(file, huge.substr(200) + reply("msg_2", 2));
    const auto entries = scanner.scan(kNow);
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(tokensOf(entries), 3);
}

TEST(AIUsageScanner, SkipsHiddenOtherAndOldFiles) {
    TempHome home;
    const std::string root = home.path() + "/.claude/projects/";
    write(root + "p/a.jsonl",
          reply("msg_1", 1) + "\n\n" +
              reply("msg_0", 5, 0).replace(reply("msg_0", 5, 0).find("2025-03-07"), 10, "2024-01-01"));
    write(root + "p/.hidden.jsonl", reply("msg_2", 1));
    write(root + ".hidden/b.jsonl", reply("msg_3", 1));
    write(root + "p/c.JSONL", reply("msg_4", 1));
    write(root + "p/d.json", reply("msg_5", 1));
    write(root + "p/old.jsonl", reply("msg_6", 1));
    const double old = kNow.unixSeconds - AIUsageScanner::kHorizon - 86400;
    const timespec times[2] = {{static_cast<time_t>(old), 0}, {static_cast<time_t>(old), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root + "p/old.jsonl").c_str(), times, 0), 0);

    AIUsageScanner scanner(AIUsageScanner::Source::claude, home.path());
    const auto entries = scanner.scan(kNow);
    ASSERT_EQ(entries.size(), 1u); // the 2024 record is behind the horizon
    EXPECT_EQ(entries[0].tokens, 1);
    EXPECT_EQ(scanner.lastUpdate().filesListed, 1u);

    AIUsageScanner missing(AIUsageScanner::Source::claude, home.path() + "/nobody");
    EXPECT_TRUE(missing.scan(kNow).empty());
}

TEST(AIUsageScanner, CodexLinesUseTheContextOfTheirFile) {
    TempHome home;
    const std::string ts = R"({"timestamp":"2025-03-07T10:00:00Z",)";
    const std::string tokens =
        ts +
        R"("type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{"total_tokens":7}}}})"
        "\n";
    const std::string file = home.path() + "/codex/sessions/2025/03/07/rollout-1.jsonl";
    write(file,
          tokens + // before any context
              ts +
              R"("type":"session_meta","payload":{"cwd":"/home/ana/site","model":"gpt-5"}})"
              "\n" +
              tokens + ts +
              R"("type":"turn_context","payload":{"model":"gpt-5-codex"}})"
              "\n" +
              tokens +
              // the token-count needle without the last usage: tested as a prompt
              ts +
              R"("type":"event_msg","payload":{"type":"task_started","turn_id":"t1","note":"token_count"}})"
              "\n" +
              ts +
              R"("type":"response_item","payload":{"type":"function_call","call_id":"c1"}})"
              "\n");
    AIUsageScanner scanner(AIUsageScanner::Source::codex, home.path(), home.path() + "/codex");
    auto entries = scanner.scan(kNow);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::tie(a.kind, a.model) < std::tie(b.kind, b.model);
    });
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(std::tie(entries[0].model, entries[0].project, entries[0].session),
              std::make_tuple(std::string("codex"), std::string(""), std::string("rollout-1")));
    EXPECT_EQ(std::tie(entries[1].model, entries[1].project),
              std::make_tuple(std::string("gpt-5"), std::string("site")));
    EXPECT_EQ(std::tie(entries[2].model, entries[2].project),
              std::make_tuple(std::string("gpt-5-codex"), std::string("site")));
    EXPECT_EQ(entries[3].kind, Kind::prompt);
    EXPECT_EQ(entries[4].kind, Kind::tool);
}

TEST(AIUsageScanner, DaysMatchTheAnalyzerOverTheSameRecords) {
    TempHome home;
    const std::string dir = home.path() + "/.claude/projects/p/";
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += reply("msg_" + std::to_string(i), 10 + i, i * 37 % 900, "s-" + std::to_string(i % 3));
    for (int i = 0; i < 5; ++i)
        lines += prompt("p-" + std::to_string(i), i * 200);
    write(dir + "a.jsonl", lines);
    AIUsageScanner scanner(AIUsageScanner::Source::claude, home.path());
    const auto entries = scanner.scan(kNow);
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        const Calendar calendar(zone);
        EXPECT_EQ(scanner.days(calendar), AIUsageAnalyzer::days(entries, calendar)) << zone;
    }
}

TEST(AIUsageScanner, BetweenFullListingsOnlyChangedFilesAreLookedAt) {
    TempHome home;
    const std::string root = home.path() + "/.claude/projects/";
    write(root + "p/a.jsonl", reply("msg_1", 1));
    write(root + "q/b.jsonl", reply("msg_2", 2));
    AIUsageScanner scanner(AIUsageScanner::Source::claude, home.path());
    ASSERT_EQ(scanner.scan(kNow).size(), 2u);
    EXPECT_TRUE(scanner.lastUpdate().listedAll);
    EXPECT_EQ(scanner.lastUpdate().filesListed, 2u);

    // Nothing changed: no file is even looked at.
    scanner.update(kNow);
    EXPECT_FALSE(scanner.lastUpdate().listedAll);
    EXPECT_EQ(scanner.lastUpdate().filesListed, 0u);

    // An append, a new file, a file in a new nested folder (Codex keeps one
    // per day) and a folder moved in with a log already inside.
    append(root + "p/a.jsonl", reply("msg_3", 4));
    write(root + "p/c.jsonl", reply("msg_4", 8));
    write(root + "r/2025/03/08/d.jsonl", reply("msg_5", 16));
    write(home.path() + "/outside/e.jsonl", reply("msg_6", 32));
    fs::rename(home.path() + "/outside", root + "s");
    write(root + "p/notes.txt", "not a log");
    auto entries = scanner.scan(kNow);
    EXPECT_FALSE(scanner.lastUpdate().listedAll);
    EXPECT_EQ(entries.size(), 6u);
    EXPECT_EQ(tokensOf(entries), 63);
    // The new nested folders are watched too.
    append(root + "r/2025/03/08/d.jsonl", reply("msg_7", 64));
    EXPECT_EQ(tokensOf(scanner.scan(kNow)), 127);
    EXPECT_FALSE(scanner.lastUpdate().listedAll);
    EXPECT_EQ(scanner.lastUpdate().filesListed, 1u);

    // A watched folder moved away leaves stale paths: everything is listed
    // again, and what was read stays.
    fs::rename(root + "q", root + "q2");
    entries = scanner.scan(kNow);
    EXPECT_TRUE(scanner.lastUpdate().listedAll);
    EXPECT_EQ(tokensOf(entries), 127);
    append(root + "q2/b.jsonl", reply("msg_8", 128));
    EXPECT_EQ(tokensOf(scanner.scan(kNow)), 255);
    EXPECT_FALSE(scanner.lastUpdate().listedAll);

    // Changes no notice reports (a network home) are found by the periodic
    // full listing.
    scanner.update(Date::fromUnix(kNow.unixSeconds + AIUsageScanner::kFullListingInterval));
    EXPECT_TRUE(scanner.lastUpdate().listedAll);
}

TEST(AIUsageScanner, ALogsFolderCreatedAfterTheFirstScanIsFound) {
    TempHome home;
    AIUsageScanner scanner(AIUsageScanner::Source::claude, home.path());
    EXPECT_TRUE(scanner.scan(kNow).empty());
    write(home.path() + "/.claude/projects/p/a.jsonl", reply("msg_1", 5));
    EXPECT_EQ(tokensOf(scanner.scan(kNow)), 5);
    // Removing the whole folder and starting over is noticed as well.
    fs::remove_all(home.path() + "/.claude");
    scanner.update(kNow);
    write(home.path() + "/.claude/projects/p/b.jsonl", reply("msg_2", 6));
    EXPECT_EQ(tokensOf(scanner.scan(kNow)), 11);
}

TEST(AIUsageScanner, AUserLineQuotingAnAssistantKeepsItsPromptAndLongLinesStayWhole) {
    TempHome home;
    const std::string log = home.path() + "/.claude/projects/p/s.jsonl";
    // A prompt that quotes an assistant-like object with usage: one prompt,
    // no reply. Then a reply whose tool input is a few MiB long, so that the
    // line spans many read chunks.
    const std::string quoting =
        R"({"cwd":"/home/ana/app","sessionId":"s-1","type":"user","message":{"role":"user","content":"look: {\"type\":\"assistant\",\"output_tokens\":3}"},"quoted":{"type":"assistant","message":{"model":"m","id":"msg_q","usage":{"output_tokens":3}}},"uuid":"u-q","timestamp":")" +
        stamp(1) + "\"}\n";
    const std::string big(3 << 20, 'x');
    const std::string longReply =
        R"({"cwd":"/home/ana/app","sessionId":"s-1","message":{"id":"msg_l","model":"claude-opus-4-1","content":[{"type":"tool_use","id":"toolu_l","input":{"content":")" +
        big +
        R"("}}],"usage":{"input_tokens":5,"output_tokens":0}},"requestId":"r","type":"assistant","timestamp":")" +
        stamp(2) + "\"}\n";
    write(log, quoting + longReply);
    AIUsageScanner scanner(AIUsageScanner::Source::claude, home.path());
    const auto entries = scanner.scan(kNow);
    std::vector<Kind> kinds;
    std::int64_t tokens = 0;
    for (const auto& e : entries) {
        kinds.push_back(e.kind);
        tokens += e.tokens;
    }
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::reply, Kind::prompt, Kind::tool}));
    EXPECT_EQ(tokens, 5);
}
