/*
 * Exercises the status-line bridge and the settings writer on real files in scratch folders, and
 * runs the installed command through /bin/sh instead of only comparing its text. The bridge tests
 * mostly follow one path: write a settings file, install, read the settings back, then feed a
 * report to the command found there and look at the files it leaves. Other tests cover merging
 * saved reports by age, and replacing a settings file while keeping its mode, its link and its
 * first backup. Where the existing settings can't be read as one JSON object, a write or an
 * install has to fail and leave them as they are.
 */
#include "QuorvelKit/Agents/AgentSettingsFile.h"
#include "QuorvelKit/Agents/ClaudeBridge.h"

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>

using namespace QuorvelKit;
namespace fs = std::filesystem;
using Installation = ClaudeBridge::Installation;

namespace {

using Scratch = TestFiles::Scratch;

using TestFiles::modeOf;
using TestFiles::readText;
using TestFiles::writeText;

// Runs a status-line command the way Claude Code does: /bin/sh -c with the
// status-line JSON on standard input; returns what it printed.
std::string runStatusLine(const Scratch& scratch, const std::string& command, const std::string& input) {
    // Input and command both go through files, so their quotes never meet the shell line built
    // below; only the two paths need quoting there.
    writeText(scratch / "run/input.json", input);
    writeText(scratch / "run/command.sh", command);
    const std::string shell = "/bin/sh " + ClaudeBridge::shellQuoted(scratch / "run/command.sh") + " < " +
                              ClaudeBridge::shellQuoted(scratch / "run/input.json");
    FILE* pipe = popen(shell.c_str(), "r");
    std::string out;
    char buffer[4096];
    std::size_t n;
    // Reads until end of file, so output longer than the buffer is collected in pieces, and n
    // keeps the bytes of the last short read from being followed by old buffer content.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // pclose waits for the shell to exit, so files written by the command can be checked as soon
    // as this function returns.
    pclose(pipe);
    return out;
}

// Takes the command from the file on disk, so the tests run exactly what install stored. The
// settings must parse and hold statusLine.command; at() throws on a missing key and so fails the
// test.
std::string commandIn(const std::string& settingsPath) {
    return ClaudeBridge::readSettings(settingsPath)->at("statusLine").at("command").get<std::string>();
}

// The figures are chosen for their fractions: 42.7 must print as 42, which shows the status line
// cuts instead of rounding, and 10.25 is exact in binary, so it can be compared with EXPECT_EQ
// after a round trip.
const std::string kLimits =
    R"({"session_id":"abc-123","model":{"id":"x"},"rate_limits":{"five_hour":{"used_percentage":42.7,"resets_at":1800000000},"seven_day":{"used_percentage":10.25}}})";

} // namespace

// With no status line to chain, install has to create the whole object itself and must leave the
// other settings alone.
TEST(ClaudeBridge, FirstInstallWithoutAStatusLine) {
    Scratch s;
    const std::string settings = s / "home/.claude/settings.json";
    const std::string dir = s / "data/Quorvel/claude";
    writeText(settings, R"({"model":"opus","hooks":{"Stop":[]}})");
    // These two files stand for leftovers of an earlier install. Nothing is chained this time, so
    // install must delete both, or "stale" would remain recorded as the user's command.
    writeText(dir + "/bridge.json", "{}");
    writeText(dir + "/chain", "stale");
    EXPECT_EQ(ClaudeBridge::installation(settings), Installation::none);

    ASSERT_EQ(ClaudeBridge::install(settings, dir), std::nullopt);
    EXPECT_EQ(ClaudeBridge::installation(settings), Installation::quorvel);
    const auto after = *ClaudeBridge::readSettings(settings);
    EXPECT_EQ(after["model"], "opus");
    // Compares the whole object, so an extra key would fail as well; the order of keys doesn't
    // matter to the comparison.
    EXPECT_EQ(
        after["statusLine"],
        (nlohmann::json{{"padding", 0},
                        {"type", "command"},
                        {"command", ClaudeBridge::command(ClaudeBridge::scriptPath(dir), std::nullopt)}}));
    EXPECT_FALSE(fs::exists(dir + "/bridge.json"));
    EXPECT_FALSE(fs::exists(dir + "/chain"));
    EXPECT_EQ(modeOf(ClaudeBridge::scriptPath(dir)), 0755u);
    // Holds only if the last two characters are "fi", so even a final newline would fail here.
    EXPECT_TRUE(readText(ClaudeBridge::scriptPath(dir)).ends_with("fi"));

    // The script saves the report byte for byte and prints its own line.
    EXPECT_EQ(runStatusLine(s, commandIn(settings), kLimits), "5h 42% \xC2\xB7 week 10%\n");
    EXPECT_EQ(readText(dir + "/limits.json"), kLimits);
    // The session_id of the report, abc-123, becomes the file name of this second copy.
    EXPECT_EQ(readText(dir + "/sessions/abc-123.json"), kLimits);
    // Without a weekly figure the text stops after the session figure.
    EXPECT_EQ(runStatusLine(s, commandIn(settings), R"({"rate_limits":{"five_hour":{"used_percentage":7}}})"),
              "5h 7%\n");

    // The real clock is used because the script has just written these files, and readReports
    // judges a report's age by its file time.
    const auto report = ClaudeBridge::readReports(ClaudeBridge::reportDirectories(s / "data/Quorvel"),
                                                  Date::fromUnix(static_cast<double>(time(nullptr))));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->week->usedPercent, 10.25);
}

// An existing command must keep working behind the bridge, and the object around it must keep its
// keys.
TEST(ClaudeBridge, ChainsTheUsersCommandAndKeepsTheirObject) {
    Scratch s;
    const std::string settings = s / "home/.claude/settings.json";
    const std::string dir = s / "data/Quorvel/claude";
    // Draining standard input and then printing a fixed line makes the output show plainly whose
    // text reached the status line.
    const std::string user = "cat >/dev/null; echo user-line";
    writeText(
        settings,
        nlohmann::json{{"statusLine", {{"type", "command"}, {"command", user}, {"padding", 2}, {"x", true}}}}
            .dump());
    EXPECT_EQ(ClaudeBridge::installation(settings), Installation::otherCommand);
    ASSERT_EQ(ClaudeBridge::install(settings, dir), std::nullopt);

    // Only the command may change: padding stays 2 instead of the 0 used for a new object, and the
    // unknown key x survives.
    const auto line = ClaudeBridge::readSettings(settings)->at("statusLine");
    EXPECT_EQ(line["padding"], 2);
    EXPECT_EQ(line["x"], true);
    // The user's command follows the bridge's own part unchanged. It is thus kept in three places:
    // this tail, the chain file and previous.command in bridge.json.
    EXPECT_TRUE(line["command"].get<std::string>().ends_with("; fi; " + user));
    EXPECT_EQ(readText(dir + "/chain"), user);
    EXPECT_EQ(nlohmann::json::parse(readText(dir + "/bridge.json"))["previous"]["command"], user);
    // When a command is chained, its output replaces the bridge's own "5h ..." text, while the
    // report is still saved.
    EXPECT_EQ(runStatusLine(s, commandIn(settings), kLimits), "user-line\n");
    EXPECT_EQ(readText(dir + "/limits.json"), kLimits);

    // Input without limits saves nothing but still reaches the user's command.
    fs::remove(dir + "/limits.json");
    // The old limits.json was removed first; otherwise the next check couldn't tell a new save
    // from the earlier one.
    EXPECT_EQ(runStatusLine(s, commandIn(settings), R"({"session_id":"s2"})"), "user-line\n");
    EXPECT_FALSE(fs::exists(dir + "/limits.json"));
    // A session id with other characters updates limits.json only.
    const auto sessions = std::distance(fs::directory_iterator(dir + "/sessions"), fs::directory_iterator());
    // The slash in "a/b" would point into a subfolder if the id were used as a file name, so the
    // number of entries in sessions must not change.
    runStatusLine(s, commandIn(settings),
                  R"({"session_id":"a/b","rate_limits":{"five_hour":{"used_percentage":1}}})");
    EXPECT_TRUE(fs::exists(dir + "/limits.json"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/sessions"), fs::directory_iterator()), sessions);

    // Once the script is gone, the status line runs the user's command by itself.
    fs::remove(ClaudeBridge::scriptPath(dir));
    // The stored command carries the user's command in its own tail, so it can still print this
    // line without the script.
    EXPECT_EQ(runStatusLine(s, commandIn(settings), kLimits), "user-line\n");
}

// Install must recognise its own command when run again, instead of chaining the bridge to itself.
TEST(ClaudeBridge, ReinstallingKeepsTheChainAndTheUsersLaterEdits) {
    Scratch s;
    const std::string settings = s / "home/.claude/settings.json";
    const std::string dir = s / "data/Quorvel/claude";
    writeText(settings, R"({"statusLine":{"type":"command","command":"echo mine"}})");
    ASSERT_EQ(ClaudeBridge::install(settings, dir), std::nullopt);
    // The text is compared byte for byte with the file after the second install; a bridge that
    // wrapped itself would make the command longer each time.
    const std::string once = readText(settings);
    ASSERT_EQ(ClaudeBridge::install(settings, dir), std::nullopt);
    EXPECT_EQ(readText(settings), once);

    // The user edits the object; a repair keeps the edit.
    auto edited = *ClaudeBridge::readSettings(settings);
    edited["statusLine"]["padding"] = 4;
    ASSERT_EQ(AgentSettingsFile::write(edited, settings), std::nullopt);
    fs::remove(dir + "/chain"); // and the chain is found in the command's tail
    // With the chain file gone, the tail of the stored command is the source left: "...; fi; echo
    // mine" gives "echo mine", which install writes back to the chain file.
    ASSERT_EQ(ClaudeBridge::install(settings, dir), std::nullopt);
    const auto line = ClaudeBridge::readSettings(settings)->at("statusLine");
    EXPECT_EQ(line["padding"], 4);
    EXPECT_TRUE(line["command"].get<std::string>().ends_with("; fi; echo mine"));
    EXPECT_EQ(readText(dir + "/chain"), "echo mine");
}

// Three setups in turn reuse one settings path, each overwriting the file before it installs.
TEST(ClaudeBridge, FormerBridgesObjectsWithoutCommandsAndQuotes) {
    Scratch s;
    const std::string settings = s / "home/.claude/settings.json";
    writeText(settings, R"({"statusLine":{"type":"command","command":"/x/davrel-claude-bridge"}})");
    // A former bridge is told apart from an ordinary user command here, yet install chains it the
    // same way, as the chain file shows below.
    EXPECT_EQ(ClaudeBridge::installation(settings), Installation::otherBridge);
    const std::string quoted = s / "it's data/Quorvel/claude";
    ASSERT_EQ(ClaudeBridge::install(settings, quoted), std::nullopt);
    // Inside single quotes an apostrophe has to close the string, add an escaped quote and open it
    // again, so "it's" appears in the script as it'\''s.
    EXPECT_NE(readText(ClaudeBridge::scriptPath(quoted)).find("dir='" + s / "it'\\''s data/Quorvel/claude'"),
              std::string::npos);
    EXPECT_EQ(readText(quoted + "/chain"), "/x/davrel-claude-bridge");
    // The output is ignored because nothing here creates the chained path; what counts is that the
    // report is saved in the folder with the apostrophe.
    runStatusLine(s, commandIn(settings), kLimits);
    EXPECT_EQ(readText(quoted + "/limits.json"), kLimits);

    // This object has no command, so there is nothing to chain and no chain file, but its padding
    // is kept and bridge.json still records the whole former object.
    writeText(settings, R"({"statusLine":{"padding":1}})");
    const std::string dir = s / "data/Quorvel/claude";
    ASSERT_EQ(ClaudeBridge::install(settings, dir), std::nullopt);
    EXPECT_EQ(ClaudeBridge::readSettings(settings)->at("statusLine")["padding"], 1);
    EXPECT_FALSE(fs::exists(dir + "/chain"));
    EXPECT_EQ(nlohmann::json::parse(readText(dir + "/bridge.json")),
              (nlohmann::json{{"previous", {{"padding", 1}}}}));

    // An unreadable settings file is left alone.
    writeText(settings, "   ");
    // A file of blanks is not taken for empty settings: install returns a failure, and the flag
    // lets callers tell this case from other failures.
    const auto failure = ClaudeBridge::install(settings, dir);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->unreadableSettings);
    // The message names the file by its usual home path, not by the scratch path passed in.
    EXPECT_EQ(failure->description,
              "~/.claude/settings.json is not valid JSON, so Quorvel left it untouched.");
    EXPECT_EQ(readText(settings), "   ");
    EXPECT_EQ(ClaudeBridge::installation(settings), Installation::none);
}

// Age comes from the modification time of each file, so the test sets those times itself and
// passes in a fixed now.
TEST(ClaudeBridge, ReportsOfTheLastSevenDaysFromEveryFolder) {
    Scratch s;
    const auto dirs = ClaudeBridge::reportDirectories(s / "data/Quorvel");
    // The list reaches beyond the given root: entry 1 lies beside data/Quorvel. The entries are
    // used by index below, so their order matters here.
    ASSERT_EQ(dirs.size(), 4u);
    EXPECT_EQ(dirs[1], s / "data/Davrel/claude");
    const Date now = Date::fromUnix(1'800'000'000);
    auto touch = [](const std::string& path, Date when) {
        // The first entry is the access time and the second the modification time. Whole seconds
        // keep the later comparison of receivedAt exact.
        const timespec t[2] = {{static_cast<time_t>(when.unixSeconds), 0},
                               {static_cast<time_t>(when.unixSeconds), 0}};
        utimensat(AT_FDCWD, path.c_str(), t, 0);
    };
    writeText(dirs[0] + "/limits.json", R"({"rate_limits":{"five_hour":{"used_percentage":30}}})");
    // Eight days is one more than the limit, and as this is the only report, the result is empty.
    touch(dirs[0] + "/limits.json", now.adding(-8 * 86400));
    EXPECT_FALSE(ClaudeBridge::readReports(dirs, now));
    touch(dirs[0] + "/limits.json", now.adding(-60));
    writeText(dirs[2] + "/sessions/s.json", R"({"rate_limits":{"seven_day":{"used_percentage":70}}})");
    // A name starting with a dot must not count as a report; if it were read, its 99 could take
    // the place of the 70 expected below.
    writeText(dirs[2] + "/sessions/.s.json.123", R"({"rate_limits":{"seven_day":{"used_percentage":99}}})");
    touch(dirs[2] + "/sessions/s.json", now.adding(-120));
    const auto report = ClaudeBridge::readReports(dirs, now);
    ASSERT_TRUE(report);
    // The two figures come from different folders, 30 from the first and 70 from the third, so
    // reports are merged figure by figure. receivedAt is the newer of the two times, 60 seconds
    // ago and not 120.
    EXPECT_EQ(report->fiveHour->usedPercent, 30);
    EXPECT_EQ(report->week->usedPercent, 70);
    EXPECT_EQ(report->receivedAt, now.adding(-60));
}

// Each block uses its own file, since the backup made by the first write influences the later
// ones.
TEST(AgentSettingsFile, LinksModesAndBackups) {
    Scratch s;
    // A new file in a new folder: no backup, owner-only.
    const std::string fresh = s / "new/.claude/settings.json";
    ASSERT_EQ(AgentSettingsFile::write({{"path", "/usr/local/bin"}, {"b", 1}, {"a", 2}}, fresh),
              std::nullopt);
    EXPECT_EQ(modeOf(fresh), 0600u);
    EXPECT_FALSE(fs::exists(AgentSettingsFile::backupPath(fresh)));
    const std::string text = readText(fresh);
    EXPECT_NE(text.find("/usr/local/bin"), std::string::npos); // slashes unescaped
    EXPECT_LT(text.find("\"a\""), text.find("\"b\""));         // keys sorted

    // A 0644 file keeps its mode; its backup gets it too.
    const std::string shared = s / "shared.json";
    writeText(shared, R"({"v":1})");
    chmod(shared.c_str(), 0644);
    ASSERT_EQ(AgentSettingsFile::write({{"v", 2}}, shared), std::nullopt);
    // The second write is the telling one: a backup refreshed on each write would now hold 2
    // instead of 1.
    ASSERT_EQ(AgentSettingsFile::write({{"v", 3}}, shared), std::nullopt);
    EXPECT_EQ(modeOf(shared), 0644u);
    EXPECT_EQ(modeOf(AgentSettingsFile::backupPath(shared)), 0644u);
    EXPECT_EQ(nlohmann::json::parse(readText(AgentSettingsFile::backupPath(shared)))["v"],
              1); // the user's own file: a later write keeps the first backup

    // A link stays a link; the backup lies beside the link.
    const std::string real = s / "dotfiles/settings.json";
    const std::string link = s / "home/.claude/settings.json";
    writeText(real, R"({"old":true})");
    // The folder must exist before a link can be made in it.
    fs::create_directories(fs::path(link).parent_path());
    fs::create_symlink(real, link);
    ASSERT_EQ(AgentSettingsFile::write({{"new", true}}, link), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(link));
    // The new content lands in the target, so a user who links the file from elsewhere keeps that
    // arrangement.
    EXPECT_EQ(nlohmann::json::parse(readText(real)), (nlohmann::json{{"new", true}}));
    EXPECT_EQ(readText(AgentSettingsFile::backupPath(link)), R"({"old":true})");

    // Something that cannot be read is not written over: a FIFO and a file
    // beyond the size cap, which a rename would replace without a word.
    const std::string fifo = s / "fifo.json";
    // Nobody writes to this FIFO, so an ordinary blocking open for reading would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(AgentSettingsFile::write({{"x", 1}}, fifo));
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    const std::string huge = s / "huge.json";
    // The text around the padding adds ten bytes, which makes the file kSizeCap + 10 bytes long.
    writeText(huge, "{\"pad\":\"" + std::string(AgentSettingsFile::kSizeCap, 'x') + "\"}");
    EXPECT_TRUE(AgentSettingsFile::write({{"x", 1}}, huge));
    EXPECT_GT(fs::file_size(huge), AgentSettingsFile::kSizeCap);
    EXPECT_FALSE(fs::exists(AgentSettingsFile::backupPath(fifo)));
    EXPECT_FALSE(fs::exists(AgentSettingsFile::backupPath(huge)));

    // A missing file reads as an empty object, so a first install has something to start from. A
    // file that exists but is empty, or holds a list, is a failure instead.
    EXPECT_EQ(ClaudeBridge::readSettings(s / "missing.json"), nlohmann::json::object());
    writeText(s / "list.json", "[1]");
    EXPECT_FALSE(ClaudeBridge::readSettings(s / "list.json"));
    writeText(s / "empty.json", "");
    EXPECT_FALSE(ClaudeBridge::readSettings(s / "empty.json"));
}

// What stands at the settings path decides nothing by throwing or blocking:
// anything that is not a small regular file holding one JSON object is
// unreadable settings, left untouched.
TEST(ClaudeBridge, UnreadableSettingsOfEveryKind) {
    Scratch s;
    fs::create_directories(s / "folder.json");
    ASSERT_EQ(mkfifo((s / "fifo.json").c_str(), 0600), 0);
    // Reading /dev/zero never reaches an end. The link itself looks harmless, so the check has to
    // look at what it points to.
    fs::create_symlink("/dev/zero", s / "zeros.json");
    fs::create_symlink(s / "folder.json", s / "folder-link.json");
    writeText(s / "huge.json", "{\"pad\":\"" + std::string(AgentSettingsFile::kSizeCap, 'x') + "\"}");
    // Deeper than the bound: writing it back would cost memory and stack
    // in proportion to the depth.
    const std::size_t deep = AgentSettingsFile::kDepthLimit;
    writeText(s / "deep.json", "{\"a\":" + std::string(deep, '[') + std::string(deep, ']') + "}");
    // The length 15 is 7 + 1 + 7 bytes and must be given, because the constructor would otherwise
    // stop at the NUL. A reader that stopped there too would accept the first object and lose the
    // second.
    writeText(s / "nul.json", std::string("{\"a\":1}\0{\"b\":2}", 15));
    for (const char* name : {"folder.json", "fifo.json", "zeros.json", "folder-link.json", "huge.json",
                             "deep.json", "nul.json"}) {
        SCOPED_TRACE(name);
        const std::string path = s / name;
        EXPECT_FALSE(ClaudeBridge::readSettings(path));
        EXPECT_EQ(ClaudeBridge::installation(path), Installation::none);
        const auto failure = ClaudeBridge::install(path, s / "bridge");
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->unreadableSettings);
        // Not even a backup may appear, so the refusal has to come before anything is written.
        EXPECT_FALSE(fs::exists(AgentSettingsFile::backupPath(path)));
    }
    EXPECT_EQ(readText(s / "nul.json").size(), 15u);
    // One level less is fine.
    writeText(s / "deep.json", "{\"a\":" + std::string(deep - 1, '[') + std::string(deep - 1, ']') + "}");
    EXPECT_TRUE(ClaudeBridge::readSettings(s / "deep.json"));
}

// The writer enforces the same depth bound as the reader, so it can't produce a file that
// readSettings would then refuse.
TEST(AgentSettingsFile, RefusesToWriteSettingsNestedTooDeeply) {
    Scratch s;
    const std::string path = s / "settings.json";
    writeText(path, R"({"v":1})");
    nlohmann::json value = nlohmann::json::array();
    // The value starts as one array and each pass adds another, up to kDepthLimit - 1 arrays. With
    // a limit of 5 the passes 2, 3 and 4 make four arrays, and the object makes five levels.
    for (std::size_t depth = 2; depth < AgentSettingsFile::kDepthLimit; ++depth)
        value = nlohmann::json::array({std::move(value)}); // with the object around it: the limit
    nlohmann::json settings{{"deep", value}};
    EXPECT_FALSE(AgentSettingsFile::nestsDeeperThan(settings, AgentSettingsFile::kDepthLimit));
    // This write at the limit must succeed; it also creates the backup that the refused write
    // below is checked against.
    ASSERT_EQ(AgentSettingsFile::write(settings, path), std::nullopt);
    settings = nlohmann::json{{"deep", nlohmann::json::array({value})}};
    EXPECT_TRUE(AgentSettingsFile::nestsDeeperThan(settings, AgentSettingsFile::kDepthLimit));
    const std::string before = readText(path);
    const std::string backup = readText(AgentSettingsFile::backupPath(path));
    EXPECT_TRUE(AgentSettingsFile::write(settings, path));
    EXPECT_EQ(readText(path), before); // neither the file nor its backup changed
    EXPECT_EQ(readText(AgentSettingsFile::backupPath(path)), backup);
}
