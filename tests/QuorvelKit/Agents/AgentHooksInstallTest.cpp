/*
 * Installs, repairs and removes this program's hooks in scratch home folders and compares the
 * files left behind. For Claude that is JSON with one hook group under Stop and one under
 * Notification; for Codex it is a notify line in config.toml, where an earlier program is kept
 * after "--then". Two AgentHooks objects on one home with different executable paths play a
 * program that has moved. An empty result means no error, and where an error is expected the tests
 * check that what was there stays.
 */
#include "QuorvelKit/Agents/AgentHooks.h"
#include "QuorvelKit/Agents/AgentSettingsFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

#include <dlfcn.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace QuorvelKit;
namespace fs = std::filesystem;
using nlohmann::json;
using TestFiles::modeOf;
using TestFiles::readText;
using TestFiles::writeText;
using HookErrorKind = AgentHooks::HookError::Kind;

namespace {

using Home = TestFiles::Scratch;

// This path is written into hooks but not run here; the test that runs a command makes its own
// script.
const std::string exe = "/opt/Quorvel/quorvel";

json readJson(const std::string& path) {
    return json::parse(readText(path));
}

// The group as install should write it. The command comes from hookCommand itself, so its exact
// text is pinned separately in the first test. json::array is spelled out because nlohmann::json
// may read a nested brace list as an object.
json ourGroup(const AgentHooks& hooks, AgentEventKind kind) {
    return {{"hooks",
             json::array({{{"type", "command"}, {"command", hooks.hookCommand(AgentKind::claude, kind)}}})}};
}

} // namespace

TEST(AgentHooksClaude, InstallIntoNoFileCreatesOnlyOurHooks) {
    Home home;
    AgentHooks hooks(home.path(), exe);
    EXPECT_FALSE(hooks.isClaudeInstalled());
    EXPECT_FALSE(hooks.claudeNeedsRepair());
    ASSERT_EQ(hooks.installClaude(), std::nullopt);
    const std::string path = hooks.claudeSettings();
    EXPECT_EQ(readJson(path),
              (json{{"hooks",
                     {{"Notification", json::array({ourGroup(hooks, AgentEventKind::needsYou)})},
                      {"Stop", json::array({ourGroup(hooks, AgentEventKind::done)})}}}}));
    EXPECT_EQ(hooks.hookCommand(AgentKind::claude, AgentEventKind::done),
              "'/opt/Quorvel/quorvel' --agent-event claude done");
    // A file made from nothing is readable and writable by its owner alone.
    EXPECT_EQ(modeOf(path), 0600u);
    // There was no earlier file, so there is nothing to back up.
    EXPECT_FALSE(fs::exists(AgentSettingsFile::backupPath(path)));
    EXPECT_NE(readText(path).find("\n  \"hooks\""), std::string::npos); // pretty-printed
    EXPECT_TRUE(hooks.isClaudeInstalled());
    EXPECT_FALSE(hooks.claudeNeedsRepair());
    // Again: the same file.
    const std::string first = readText(path);
    // This time a file exists, so a backup appears even though the content does not change.
    ASSERT_EQ(hooks.installClaude(), std::nullopt);
    EXPECT_EQ(readText(path), first);
    EXPECT_EQ(readText(AgentSettingsFile::backupPath(path)), first);
}

TEST(AgentHooksClaude, KeepsOtherToolsAndRemovesMixedGroups) {
    Home home;
    AgentHooks hooks(home.path(), exe);
    const json other = {{"hooks", json::array({{{"type", "command"}, {"command", "notify-send hi"}}})}};
    // One of our commands, from an old path, sits here beside another tool's. Install treats the
    // whole group as ours and takes it out, lint included.
    const json mixed = {
        {"hooks", json::array({{{"type", "command"}, {"command", "lint"}},
                               {{"type", "command"}, {"command", "/old/q --agent-event claude done"}}})}};
    // A group of ours under an event that install does not write to.
    const json foreign = {
        {"hooks", json::array({{{"type", "command"}, {"command", "/old/q --agent-event claude done"}}})}};
    const json start = {
        {"model", "opus"},
        {"hooks", {{"Stop", json::array({other, mixed})}, {"PreToolUse", json::array({foreign})}}}};
    writeText(hooks.claudeSettings(), start.dump());
    ASSERT_EQ(hooks.installClaude(), std::nullopt);
    json after = readJson(hooks.claudeSettings());
    EXPECT_EQ(after["model"], "opus");
    // The other tool's group stays first and ours is added after it.
    EXPECT_EQ(after["hooks"]["Stop"], json::array({other, ourGroup(hooks, AgentEventKind::done)}));
    EXPECT_EQ(after["hooks"]["PreToolUse"], json::array({foreign})); // install leaves other events alone
    // The backup holds the settings as they were before the install.
    EXPECT_EQ(readJson(AgentSettingsFile::backupPath(hooks.claudeSettings())), start);

    ASSERT_EQ(hooks.uninstallClaude(), std::nullopt);
    // Unlike install, uninstall looks under other events too: PreToolUse held just our group and
    // goes entirely.
    after = readJson(hooks.claudeSettings());
    EXPECT_EQ(after, (json{{"model", "opus"}, {"hooks", {{"Stop", json::array({other})}}}}));

    // Only our groups: "hooks" goes, the other keys stay.
    writeText(hooks.claudeSettings(), R"({"model":"opus"})");
    ASSERT_EQ(hooks.installClaude(), std::nullopt);
    ASSERT_EQ(hooks.uninstallClaude(), std::nullopt);
    EXPECT_EQ(readJson(hooks.claudeSettings()), (json{{"model", "opus"}}));
}

TEST(AgentHooksClaude, UnreadableFiles) {
    Home home;
    AgentHooks hooks(home.path(), exe);
    const std::string path = hooks.claudeSettings();
    // Zero bytes: an empty object to install, a JSON error to uninstall.
    writeText(path, "");
    auto error = hooks.uninstallClaude();
    // The result is dereferenced on the next line, so an absent error has to end the test here.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, HookErrorKind::unreadable);
    EXPECT_EQ(readText(path), "");
    ASSERT_EQ(hooks.installClaude(), std::nullopt);
    EXPECT_TRUE(hooks.isClaudeInstalled());

    // A list: install refuses, uninstall says nothing; the file stays.
    writeText(path, "[1,2]");
    error = hooks.installClaude();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, HookErrorKind::unreadable);
    EXPECT_EQ(error->description(), path + " isn't valid JSON, so Quorvel left it untouched.");
    // A list can hold no hooks of ours, so there is nothing to remove and no error.
    EXPECT_EQ(hooks.uninstallClaude(), std::nullopt);
    EXPECT_EQ(readText(path), "[1,2]");

    // A file that is there but cannot be read is never replaced.
    fs::remove(path);
    // Reading a directory as a file fails for root too, whereas a file without read permission
    // would still open for root.
    fs::create_directory(path);
    error = hooks.installClaude();
    ASSERT_TRUE(error);
    // A failed read is reported as file, apart from content that is not valid JSON.
    EXPECT_EQ(error->kind, HookErrorKind::file);
    EXPECT_TRUE(fs::is_directory(path));
}

TEST(AgentHooksClaude, RepairIsDecidedFromTheHooksNotTheText) {
    Home home;
    AgentHooks old(home.path(), "/old/place/quorvel");
    AgentHooks now(home.path(), exe);
    ASSERT_EQ(old.installClaude(), std::nullopt);
    // Hooks count as installed whatever path they name; the path matters for the repair alone.
    EXPECT_TRUE(now.isClaudeInstalled());
    EXPECT_TRUE(now.claudeNeedsRepair());
    // The current path elsewhere in the file does not make old hooks current.
    json settings = readJson(now.claudeSettings());
    settings["note"] = exe;
    writeText(now.claudeSettings(), settings.dump());
    EXPECT_TRUE(now.claudeNeedsRepair());
    ASSERT_EQ(now.installClaude(), std::nullopt);
    EXPECT_FALSE(now.claudeNeedsRepair());
    // The old group is replaced, not joined by a second one that would report each stop twice.
    EXPECT_EQ(readJson(now.claudeSettings())["hooks"]["Stop"].size(), 1u);
    // Slashes written escaped by another JSON writer still read as current.
    std::string text = readText(now.claudeSettings());
    std::string escaped;
    // JSON allows \/ for a slash, so the commands must be compared after decoding and not as raw
    // text.
    for (char c : text)
        escaped += c == '/' ? std::string("\\/") : std::string(1, c);
    writeText(now.claudeSettings(), escaped);
    EXPECT_FALSE(now.claudeNeedsRepair());
    // Hooks written with the older double-quoted form are rewritten.
    writeText(
        now.claudeSettings(),
        json{{"hooks",
              {{"Stop",
                json::array({{{"hooks", json::array({{{"type", "command"},
                                                      {"command",
                                                       "\"" + exe + "\" --agent-event claude done"}}})}}})}}}}
            .dump());
    // The path is the current one, yet the quoting counts too: inside double quotes sh still
    // expands dollar signs and backticks.
    EXPECT_TRUE(now.claudeNeedsRepair());
}

TEST(AgentHooksClaude, TheWrittenCommandRunsUnderShFromAnyPath) {
    Home home;
    // Each name holds a character that sh treats specially. The single quote is the hard one,
    // since it ends the quoting that the command itself uses.
    const std::vector<std::string> names = {"with space",   "single'quote", "double\"quote", "dollar$HOME",
                                            "back`id`tick", "new\nline",    "back\\slash"};
    for (const std::string& name : names) {
        const std::string folder = home / name;
        fs::create_directories(folder);
        const std::string script = folder + "/quorvel";
        const std::string out = home / "out.txt";
        // The script writes each argument followed by a bar, so a split or merged argument shows
        // in the output.
        writeText(script, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + out + "'\n");
        fs::permissions(script, fs::perms::owner_all);
        AgentHooks hooks(home.path(), script);
        ASSERT_EQ(hooks.installClaude(), std::nullopt) << name;
        // Taken from the saved file, so the test covers the JSON escaping as well as the shell
        // quoting.
        const std::string command =
            readJson(hooks.claudeSettings())["hooks"]["Stop"][0]["hooks"][0]["command"];
        // Removes the output of the previous name, which could otherwise pass for this one's.
        fs::remove(out);
        const pid_t child = fork();
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            // Reached when execl fails. _exit leaves the child without running the exit handlers
            // and stream flushes it inherited from the test program.
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
        EXPECT_EQ(readText(out), "--agent-event|claude|done|") << name;
        EXPECT_FALSE(hooks.claudeNeedsRepair()) << name;
    }
}

// MARK: - Codex

TEST(AgentHooksCodex, NotifyArrayReading) {
    using Elements = std::optional<std::vector<std::string>>;
    // The reader is lenient about commas, which may be missing or doubled, and allows a comment
    // after the array. Single-quoted strings take no escapes. An empty array is a valid empty
    // list, different from no value, which marks a line that cannot be read: unknown or short
    // escapes, lone surrogates, an open array, or other text after it, a carriage return included.
    const std::vector<std::pair<std::string, Elements>> cases = {
        {R"(notify = ["/bin/x", "a"])", std::vector<std::string>{"/bin/x", "a"}},
        {R"(notify=['/bin/x','a b'])", std::vector<std::string>{"/bin/x", "a b"}},
        {R"(notify = ["a" "b",, "c"] # comment)", std::vector<std::string>{"a", "b", "c"}},
        {R"(notify = [])", std::vector<std::string>{}},
        {R"(notify = ["q\"x", "b\\s", "t\tn\n", "\u00e9\U0001F600", "\b\f\r"])",
         std::vector<std::string>{"q\"x", "b\\s", "t\tn\n", "é😀", "\b\f\r"}},
        {R"(notify = ['C:\no\escape'])", std::vector<std::string>{"C:\\no\\escape"}},
        {R"(notify = ["unknown \q escape"])", std::nullopt},
        {R"(notify = ["bad \uD800 surrogate"])", std::nullopt},
        {R"(notify = ["short \u12"])", std::nullopt},
        {R"(notify = ["/bin/x",)", std::nullopt},
        {R"(notify = [/bin/x])", std::nullopt},
        {R"(notify = ["a"] extra)", std::nullopt},
        {R"(notify = "a")", std::nullopt},
        {"notify = [\"a\"]\r", std::nullopt},
        {"notify", std::nullopt},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(AgentHooks::readNotifyArray(line), expected) << line;
}

TEST(AgentHooksCodex, WrittenLinesReadBack) {
    // The lists hold quotes, backslashes, line breaks, tabs and control characters, which the
    // writer must escape in a form that the reader accepts.
    const std::vector<std::vector<std::string>> lists = {
        {"/bin/x"}, {"a\"b", "c\\d", "e\nf", "g\th", "\x01\x7F", "é ✓", "'single'"}, {}};
    for (const auto& list : lists)
        EXPECT_EQ(AgentHooks::readNotifyArray(AgentHooks::writeNotifyLine(list)), list);
    EXPECT_EQ(AgentHooks::writeNotifyLine({"a", "b\"c"}), R"(notify = ["a", "b\"c"])");
}

TEST(AgentHooksCodex, InstallAndUninstallScenarios) {
    const std::string ours = R"(notify = ["/opt/Quorvel/quorvel", "--agent-event", "codex", "done"])";
    struct Case {
        const char* name;
        std::optional<std::string> before;
        std::string installed;
        // The case without a file has to name its result, as it has no earlier text to fall back
        // on.
        std::optional<std::string> removed; // none: the same as `before`
    };
    // In TOML a key below a table header belongs to that table, so our line must come before the
    // first header. An earlier program moves behind "--then"; substr drops the closing bracket of
    // our line to make room for it. Removal writes that program back in the standard form, so its
    // single quotes and its comment are lost. Where there was no file, removal leaves an empty
    // one.
    const std::vector<Case> cases = {
        {"no file", std::nullopt, ours + "\n", std::string("")},
        {"only tables", "[a]\nx = 1\n", ours + "\n[a]\nx = 1\n", std::nullopt},
        {"top-level keys between blank lines", "\n\nmodel = \"o3\"\n\n",
         "\n\nmodel = \"o3\"\n\n" + ours + "\n", std::nullopt},
        {"an earlier program is chained",
         "model = \"o3\"\nnotify = ['/usr/bin/notify-send','-u'] # mine\n[t]\n",
         "model = \"o3\"\n" + ours.substr(0, ours.size() - 1) +
             R"(, "--then", "/usr/bin/notify-send", "-u"])" + "\n[t]\n",
         "model = \"o3\"\n" + std::string(R"(notify = ["/usr/bin/notify-send", "-u"])") + "\n[t]\n"},
        {"a notify line inside a table is not ours", "[t]\nnotify = [\"x\"]\n",
         ours + "\n[t]\nnotify = [\"x\"]\n", std::nullopt},
        {"notifyx is another key", "notifyx = 1\n", "notifyx = 1\n" + ours + "\n", "notifyx = 1\n"},
    };
    for (const auto& c : cases) {
        Home home;
        AgentHooks hooks(home.path(), exe);
        if (c.before) writeText(hooks.codexConfig(), *c.before);
        EXPECT_FALSE(hooks.isCodexInstalled()) << c.name;
        ASSERT_EQ(hooks.installCodex(), std::nullopt) << c.name;
        EXPECT_EQ(readText(hooks.codexConfig()), c.installed) << c.name;
        EXPECT_TRUE(hooks.isCodexInstalled()) << c.name;
        EXPECT_FALSE(hooks.codexNeedsRepair()) << c.name;
        // If install did not know its own line again, it would chain this program behind itself
        // with "--then".
        ASSERT_EQ(hooks.installCodex(), std::nullopt) << c.name; // idempotent
        EXPECT_EQ(readText(hooks.codexConfig()), c.installed) << c.name;
        ASSERT_EQ(hooks.uninstallCodex(), std::nullopt) << c.name;
        EXPECT_EQ(readText(hooks.codexConfig()), c.removed ? *c.removed : *c.before) << c.name;
        EXPECT_FALSE(hooks.isCodexInstalled()) << c.name;
    }
}

// Installing changes no byte outside our own line, and the reader finds the
// line where the installer put it, however the file breaks its lines. A
// header counts after any break an editor may show (a lone carriage return
// included), and never inside a multi-line string or an open array.
TEST(AgentHooksCodex, OddFilesKeepEveryOtherByteAndReadAsInstalled) {
    const std::string ours = R"(notify = ["/opt/Quorvel/quorvel", "--agent-event", "codex", "done"])";
    const std::string chained =
        R"(notify = ["/opt/Quorvel/quorvel", "--agent-event", "codex", "done", "--then", "say"])";
    struct Case {
        const char* name;
        std::string before;
        std::string installed;
    };
    // The new line takes the file's CRLF if it has that, and a line feed where there are lone
    // carriage returns. A byte-order mark stays in front, since it counts as one at the very start
    // alone. Without a final line break, one is put before our line and none after it, and removal
    // takes that break out again. When a string never closes, the end of the file is inside it, so
    // our line goes to the top.
    const std::vector<Case> cases = {
        {"a header split by carriage returns", "\r\r\r\r[\r\r\rmm", "\r\r\r\r" + ours + "\n[\r\r\rmm"},
        {"carriage returns alone", "model = 1\r[t]\rx = 2\r", "model = 1\r" + ours + "\n[t]\rx = 2\r"},
        {"carriage returns and line feeds", "model = \"o3\"\r\n[tui]\r\nx = 1\r\n",
         "model = \"o3\"\r\n" + ours + "\r\n[tui]\r\nx = 1\r\n"},
        {"an earlier program on a line that ends in CRLF", "notify = [\"say\"]\r\n[t]\r\n",
         chained + "\r\n[t]\r\n"},
        {"no final line break", "model = \"o3\"", "model = \"o3\"\n" + ours},
        {"a byte-order mark before a header", "\xEF\xBB\xBF[t]\nx = 1\n",
         "\xEF\xBB\xBF" + ours + "\n[t]\nx = 1\n"},
        {"a byte-order mark before an earlier program", "\xEF\xBB\xBFnotify = [\"say\"]",
         "\xEF\xBB\xBF" + chained},
        {"a bracket inside a multi-line string", "prompt = \"\"\"\n[not a table]\n\"\"\"\n[t]\n",
         "prompt = \"\"\"\n[not a table]\n\"\"\"\n" + ours + "\n[t]\n"},
        {"a notify line inside a multi-line string", "p = '''\nnotify = [\"x\"]\n'''\n",
         "p = '''\nnotify = [\"x\"]\n'''\n" + ours + "\n"},
        {"an array of arrays", "m = [\n  [1, 2],\n]\n[t]\n", "m = [\n  [1, 2],\n]\n" + ours + "\n[t]\n"},
        {"a string that never closes", "p = '''\nabc\n", ours + "\np = '''\nabc\n"},
    };
    for (const Case& c : cases) {
        // Adds the case name to each failure below, the fatal ones included.
        SCOPED_TRACE(c.name);
        Home home;
        AgentHooks hooks(home.path(), exe);
        writeText(hooks.codexConfig(), c.before);
        EXPECT_FALSE(hooks.isCodexInstalled());
        ASSERT_EQ(hooks.installCodex(), std::nullopt);
        EXPECT_EQ(readText(hooks.codexConfig()), c.installed);
        EXPECT_TRUE(hooks.isCodexInstalled());
        EXPECT_FALSE(hooks.codexNeedsRepair());
        ASSERT_EQ(hooks.uninstallCodex(), std::nullopt);
        // Removal must also take back the line break that install added, or the text would differ
        // from the start.
        EXPECT_EQ(readText(hooks.codexConfig()), c.before);
        EXPECT_FALSE(hooks.isCodexInstalled());
    }
}

TEST(AgentHooksCodex, UnreadableNotifyLinesAreLeftUntouched) {
    // Each of these is a notify value that install cannot carry over behind "--then": an empty
    // array, one over several lines, a bare word, and one with text after it. Writing our line
    // anyway would lose the user's setting.
    for (const char* text :
         {"notify = []\n", "notify = [\n  \"a\",\n]\n", "notify = [a]\n", "notify = [\"a\"] b\n"}) {
        Home home;
        AgentHooks hooks(home.path(), exe);
        writeText(hooks.codexConfig(), text);
        const auto error = hooks.installCodex();
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(error->kind, HookErrorKind::codexNotifyTaken);
        EXPECT_EQ(readText(hooks.codexConfig()), text);
    }
    // Text that is not UTF-8 is refused, not replaced.
    Home home;
    AgentHooks hooks(home.path(), exe);
    // The byte FF does not occur in valid UTF-8.
    writeText(hooks.codexConfig(), "model = \"\xFF\"\n");
    const auto error = hooks.installCodex();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, HookErrorKind::file);
    EXPECT_EQ(readText(hooks.codexConfig()), "model = \"\xFF\"\n");
}

// The mark "--agent-event" counts when it stands inside the top-level notify array. In another
// key, or in a notify array below a table header, it does not make the hooks installed.
TEST(AgentHooksCodex, ANotifyArrayOverSeveralLinesReadsAsInstalled) {
    struct Case {
        const char* text;
        bool installed;
    } const cases[] = {
        {"notify = [\n  \"/usr/bin/quorvel\",\n  \"--agent-event\", \"codex\", \"done\",\n]\n", true},
        // A bracket inside a string or a comment does not end the array early.
        {"notify = [ # ours ]\n  \"a]\",\n  \"--agent-event\",\n]\n", true},
        {"notify = [\n  \"/usr/bin/notify-send\",\n]\nother = \"--agent-event\"\n", false},
        {"[t]\nnotify = [\n  \"--agent-event\",\n]\n", false},
    };
    for (const Case& c : cases) {
        Home home;
        AgentHooks hooks(home.path(), exe);
        writeText(hooks.codexConfig(), c.text);
        EXPECT_EQ(hooks.isCodexInstalled(), c.installed) << c.text;
    }
}

TEST(AgentHooksCodex, RepairKeepsTheChainedProgramAndTheLinkAndMode) {
    Home home;
    const std::string real = home / "dotfiles/config.toml";
    writeText(real, "notify = [\"/usr/bin/say\", \"a\\\"b\"]\n");
    // 0640 differs from the 0600 given to new settings, so the check at the end shows that the
    // mode comes from the existing file.
    chmod(real.c_str(), 0640);
    fs::create_directories(home / ".codex");
    // The config is a link, as with dotfiles kept elsewhere. A rename onto the link itself would
    // put a plain file in its place, so a save has to replace the file it points to.
    fs::create_symlink(real, home / ".codex/config.toml");

    AgentHooks old(home.path(), "/old/quorvel");
    ASSERT_EQ(old.installCodex(), std::nullopt);
    AgentHooks now(home.path(), exe);
    EXPECT_TRUE(now.isCodexInstalled());
    EXPECT_TRUE(now.codexNeedsRepair());
    // Installing again is also the repair: the old path is exchanged and the chained program is
    // carried over.
    ASSERT_EQ(now.installCodex(), std::nullopt);
    EXPECT_FALSE(now.codexNeedsRepair());
    std::string line = readText(real);
    ASSERT_EQ(line.back(), '\n');
    // readNotifyArray takes one line without its line break.
    line.pop_back();
    const auto elements = AgentHooks::readNotifyArray(line);
    ASSERT_TRUE(elements);
    // There is a single "--then": the old line of ours is replaced and not chained in turn. The
    // quote in the last argument has been decoded and written again without change.
    EXPECT_EQ(*elements, (std::vector<std::string>{exe, "--agent-event", "codex", "done", "--then",
                                                   "/usr/bin/say", "a\"b"}));
    EXPECT_TRUE(fs::is_symlink(home / ".codex/config.toml"));
    EXPECT_EQ(modeOf(real), 0640u);
    ASSERT_EQ(now.uninstallCodex(), std::nullopt);
    // After two installs from different paths, removal still returns the user's first line.
    EXPECT_EQ(readText(real), "notify = [\"/usr/bin/say\", \"a\\\"b\"]\n");
    // A line of ours that cannot be read, or has nothing after "--then", goes.
    writeText(real, "notify = [\"x --agent-event\"\nnotify = [\"/q\", \"--agent-event\", \"--then\"]\n");
    ASSERT_EQ(now.uninstallCodex(), std::nullopt);
    EXPECT_EQ(readText(real), "");
}

// A notify array of ours spread over several lines is read as installed,
// so repair and removal must handle that shape too; one whose end cannot be
// found is reported and the file left as it was.
TEST(AgentHooksCodex, ASpreadArrayOfOursIsRepairedAndRemoved) {
    // The program after "--then" must outlive both removal and repair. The comment inside the
    // array belongs to our line and goes with it.
    const std::string spreadChained = "model = \"o3\"\n"
                                      "notify = [\n"
                                      "  \"/old/quorvel\", # moved since\n"
                                      "  \"--agent-event\", \"codex\", \"done\",\n"
                                      "  \"--then\", \"notify-send\", \"Codex\",\n"
                                      "]\n"
                                      "[tui]\n"
                                      "notifications = true\n";
    const std::string spreadAlone =
        "notify = [\n  \"/old/quorvel\",\n  \"--agent-event\", \"codex\", \"done\"\n]\n"
        "model = \"o3\"\n";
    struct Case {
        const char* name;
        std::string before;
        std::string removed;  // after switching off
        std::string repaired; // after the launch repair
    };
    // The closing bracket is left off, so each case can end the array or add a chained program
    // first.
    const std::string ours = R"(notify = ["/opt/Quorvel/quorvel", "--agent-event", "codex", "done")";
    const std::vector<Case> cases = {
        {"a kept program", spreadChained,
         "model = \"o3\"\nnotify = [\"notify-send\", \"Codex\"]\n[tui]\nnotifications = true\n",
         "model = \"o3\"\n" + ours + R"(, "--then", "notify-send", "Codex"])" +
             "\n[tui]\nnotifications = true\n"},
        {"ours alone", spreadAlone, "model = \"o3\"\n", "model = \"o3\"\n" + ours + "]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Home home;
        AgentHooks hooks(home.path(), exe);
        writeText(hooks.codexConfig(), c.before);
        EXPECT_TRUE(hooks.isCodexInstalled());
        // The array names the old path, so it counts as installed and due for repair at once.
        EXPECT_TRUE(hooks.codexNeedsRepair());
        ASSERT_EQ(hooks.uninstallCodex(), std::nullopt);
        EXPECT_EQ(readText(hooks.codexConfig()), c.removed);
        EXPECT_FALSE(hooks.isCodexInstalled());

        // The removal above has changed the file, so the repair starts again from the same text.
        writeText(hooks.codexConfig(), c.before);
        ASSERT_EQ(hooks.installCodex(), std::nullopt);
        // The array spread over several lines comes back as one line in the same place, and the
        // lines around it stay.
        EXPECT_EQ(readText(hooks.codexConfig()), c.repaired);
        EXPECT_FALSE(hooks.codexNeedsRepair());
    }

    // Brackets that never close: nothing can be removed safely.
    for (const std::string& text :
         {std::string("notify = [\n  \"/old/q\", \"--agent-event\",\nmodel = \"o3\"\n"),
          std::string("notify = [\n  \"--agent-event\",\n")}) {
        SCOPED_TRACE(text);
        Home home;
        AgentHooks hooks(home.path(), exe);
        writeText(hooks.codexConfig(), text);
        EXPECT_TRUE(hooks.isCodexInstalled());
        // A braced list is evaluated from left to right before the loop begins, so both calls have
        // run and the text check below covers the two of them.
        for (const auto& error : {hooks.uninstallCodex(), hooks.installCodex()}) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind, HookErrorKind::codexNotifyTaken);
        }
        EXPECT_EQ(readText(hooks.codexConfig()), text);
    }
}

// MARK: - What a write keeps

// Claude Code's settings hold the user's own values: whatever we do not own
// keeps its bytes through install, repair and removal (a JSON number type
// would turn a 23-digit integer into a rounded double).
TEST(AgentHooksClaude, ValuesWeDoNotOwnKeepTheirBytes) {
    // Each text is one that parsing and writing again would alter: digits beyond 64 bits or a
    // double's precision, spellings such as 1.50E+3, optional escapes, odd spacing, or a repeated
    // key of which an object would keep one. The delimiter x is needed because one value contains
    // a bracket followed by a quote, which would end a plain raw string.
    const std::vector<std::pair<const char*, std::string>> shapes = {
        {"a big integer", R"("id": 12345678901234567890123)"},
        {"a negative big integer", R"("id": -98765432109876543210)"},
        {"a float's own spelling", R"("ratio": 1.50E+3)"},
        {"a long fraction", R"("pi": 3.14159265358979323846264338327950288)"},
        {"escapes kept as written", R"("path": "C:\\x\/y\u00e9\ud83d\ude00")"},
        {"a compact nested value", R"x("permissions": {"allow":["Bash(ls:*)",  "Read"],"n":[1,2.0,3e0]})x"},
        {"a duplicate key", R"("env": {"A": "1"}, "env": {"A": "2"})"},
        {"numbers beyond a double's range", R"("limits": [1e400, -2E+999, 3e-999], "big": 1e400)"},
        {"an integer of 400 digits", "\"n\": 1" + std::string(400, '0')},
    };
    // Another tool's group with a number too big for 64 bits. It sits in the very array that is
    // edited, so keeping just the untouched members of the file would not be enough.
    const std::string other =
        R"({"hooks": [{"type": "command", "command": "notify-send done", "timeout": 12345678901234567890123}]})";
    for (const auto& [name, member] : shapes) {
        SCOPED_TRACE(name);
        Home home;
        AgentHooks old(home.path(), "/old/place/quorvel");
        AgentHooks now(home.path(), exe);
        const std::string path = now.claudeSettings();
        // The indent of four spaces differs from the two that a new file gets.
        const std::string original =
            "{\n    " + member + ",\n    \"hooks\": {\n        \"Stop\": [" + other + "]\n    }\n}\n";
        writeText(path, original);
        ASSERT_EQ(old.installClaude(), std::nullopt);
        // Compares raw text, because parsing first would hide a changed spelling.
        auto keeps = [&](const std::string& text) {
            EXPECT_NE(text.find(member), std::string::npos) << text;
            EXPECT_NE(text.find(other), std::string::npos) << text;
        };
        keeps(readText(path));
        // The hooks name the old path at this point, so the repair really has something to
        // rewrite.
        ASSERT_EQ(now.repairClaude(), std::nullopt);
        keeps(readText(path));
        EXPECT_FALSE(now.claudeNeedsRepair());
        ASSERT_EQ(now.installClaude(), std::nullopt);
        keeps(readText(path));
        ASSERT_EQ(now.uninstallClaude(), std::nullopt);
        // Off again: the file is the user's own, byte for byte.
        EXPECT_EQ(readText(path), original);
        // And the backup is the user's first file, not one of our edits.
        EXPECT_EQ(readText(AgentSettingsFile::backupPath(path)), original);
    }
}

// The launch repair points the hooks that are there at this executable; a
// hook the user removed stays removed and other words stay as they were.
TEST(AgentHooksClaude, RepairTouchesOnlyOurHooksThatAreThere) {
    Home home;
    AgentHooks old(home.path(), "/old/place/quorvel");
    AgentHooks now(home.path(), exe);
    ASSERT_EQ(old.installClaude(), std::nullopt);
    json settings = readJson(now.claudeSettings());
    // As if the user had removed this hook by hand.
    settings["hooks"].erase("Notification");
    // An old command of ours without quotes, under an event that install does not write to, and in
    // one group with another tool's command.
    settings["hooks"]["SubagentStop"] = json::array(
        {{{"hooks",
           json::array({{{"type", "command"}, {"command", "/old/place/quorvel --agent-event claude done"}},
                        {{"type", "command"}, {"command", "lint"}}})}}});
    writeText(now.claudeSettings(), settings.dump(2));
    EXPECT_TRUE(now.claudeNeedsRepair());

    ASSERT_EQ(now.repairClaude(), std::nullopt);
    EXPECT_FALSE(now.claudeNeedsRepair());
    const json after = readJson(now.claudeSettings());
    // Here repair differs from install, which would put the missing hook back.
    EXPECT_FALSE(after["hooks"].contains("Notification"));
    EXPECT_EQ(after["hooks"]["Stop"], json::array({ourGroup(now, AgentEventKind::done)}));
    // The command is rewritten where it stands and its neighbour keeps its place, whereas install
    // would take a mixed group out of an event it writes to.
    EXPECT_EQ(after["hooks"]["SubagentStop"][0]["hooks"][0]["command"],
              "'/opt/Quorvel/quorvel' --agent-event claude done");
    EXPECT_EQ(after["hooks"]["SubagentStop"][0]["hooks"][1]["command"], "lint");

    // Nothing of ours: nothing written, no file made.
    Home empty;
    AgentHooks none(empty.path(), exe);
    // No settings file is no error for a repair.
    ASSERT_EQ(none.repairClaude(), std::nullopt);
    EXPECT_FALSE(fs::exists(none.claudeSettings()));
}

// What a write puts in place of a changed value is laid out at its place,
// and the result is the same document the caller asked for.
TEST(AgentSettingsFileRender, EditsReadBackAsTheSettingsAsked) {
    // old is the text now in the file, settings the document wanted, and rendered the text that
    // should result.
    struct Case {
        const char* name;
        std::string old;
        json settings;
        std::string rendered;
    };
    // An addition follows its surroundings: a compact object gets it on the same line, a spread
    // one gets a new line with the indent. Removing the last member leaves "{}" without its inner
    // spaces. A byte-order mark and text around the document stay. When the old text is not an
    // object there is nothing to edit, so the settings are written out afresh.
    const std::vector<Case> cases = {
        {"a member added to a compact object",
         R"({"a":1})",
         {{"a", 1}, {"b", true}},
         R"({"a":1, "b": true})"},
        {"a member added to an empty object",
         "{\n}\n",
         {{"b", json::array({1})}},
         "{\n  \"b\": [\n    1\n  ]\n}\n"},
        {"a member removed", "{\n  \"a\": 1,\n  \"b\": 2\n}", {{"b", 2}}, "{\n  \"b\": 2\n}"},
        {"the last member removed", "{ \"a\": 1 }", json::object(), "{}"},
        {"an element appended",
         "{\"l\": [\n    \"x\"\n  ]}",
         {{"l", {"x", "y"}}},
         "{\"l\": [\n    \"x\",\n    \"y\"\n  ]}"},
        {"a value changed type", R"({"hooks": 3})", {{"hooks", json::object()}}, R"({"hooks": {}})"},
        {"a byte order mark and trailing text",
         "\xEF\xBB\xBF {\"a\":1}  \n",
         {{"a", 2}},
         "\xEF\xBB\xBF {\"a\":2}  \n"},
        {"not an object before", "[1]", {{"a", 1}}, "{\n  \"a\": 1\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rendered = AgentSettingsFile::render(c.settings, c.old);
        EXPECT_EQ(rendered, c.rendered);
        // Checks the meaning apart from the layout: the text must decode to the settings asked
        // for, even with a byte-order mark in front.
        EXPECT_EQ(AgentSettingsFile::decode(rendered), c.settings);
    }
}

// Every rename of this test program passes through here, so that a forked
// writer can be ended just before or just after one, as a kill would end
// it. Outside such a child it only renames.
namespace {
// The value -1 matches neither check in rename, so nothing is ended.
int codexKillStage = -1; // even 2k: before rename k+1; odd 2k+1: after it
// Counts the renames that have returned.
int codexRenames = 0;
} // namespace

// C linkage gives this function the same symbol as the C library's, so calls bound at load time
// reach it first.
extern "C" int rename(const char* from, const char* to) {
    using Real = int (*)(const char*, const char*);
    // RTLD_NEXT finds the definition after this one. Calling rename by name here would call this
    // function again without end.
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "rename"));
    // With k renames done, stage 2k ends the process here. Stage 0 thus ends it before the first
    // rename, and stage 1 just after it, where the count is 1 and 2 * 1 - 1 = 1. _exit skips
    // destructors and stream flushes, much as a kill does.
    if (codexKillStage == 2 * codexRenames) _exit(9);
    const int result = real(from, to);
    ++codexRenames;
    if (codexKillStage == 2 * codexRenames - 1) _exit(9);
    return result;
}

// Installing over a line of ours from another path, installing beside the
// user's own notify program, and removing: killed before or after any
// rename, config.toml holds its old content or its new, never a third.
TEST(AgentHooksCodex, AKilledSaveLeavesTheOldOrTheNewFile) {
    struct Case {
        const char* name;
        std::string before;
        // The save under test. It runs once undisturbed and then once for each kill stage.
        std::function<AgentHooks::Result(const AgentHooks&)> act;
    };
    const std::string user =
        "model = \"o3\"\nnotify = [\"/usr/bin/say\", \"done\"]\n\n[profiles.fast]\nmodel = \"o4\"\n";
    const Case cases[] = {
        {"repair from another path",
         "model = \"o3\"\nnotify = [\"/old/quorvel\", \"--agent-event\", \"codex\", \"done\", \"--then\", "
         "\"/usr/bin/say\", \"done\"]\n",
         [](const AgentHooks& h) { return h.installCodex(); }},
        {"install beside the user's program", user, [](const AgentHooks& h) { return h.installCodex(); }},
        {"install into no notify line", "model = \"o3\"\n",
         [](const AgentHooks& h) { return h.installCodex(); }},
        {"remove",
         "notify = [\"" + exe + "\", \"--agent-event\", \"codex\", \"done\", \"--then\", \"/bin/true\"]\n",
         [](const AgentHooks& h) { return h.uninstallCodex(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Home home;
        const std::string path = home / ".codex/config.toml";
        writeText(path, c.before);
        const AgentHooks hooks(home.path(), exe);
        // An undisturbed run gives the new content that the stages are compared with.
        ASSERT_EQ(c.act(hooks), std::nullopt);
        const std::string after = readText(path);
        // If the two contents were equal, the check for old or new would prove little.
        ASSERT_NE(after, c.before);
        int renames = 0;
        // The loop has no bound of its own and ends when a child finishes its save. With one
        // rename, stages 0 and 1 are ended with code 9 and stage 2 runs through.
        for (int stage = 0;; ++stage) {
            SCOPED_TRACE("kill stage " + std::to_string(stage));
            // An earlier stage may have left the new content, so each one starts from the old
            // again.
            writeText(path, c.before);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Set after the fork, so it changes the child's copy alone and the parent's own
                // renames are not ended.
                codexKillStage = stage;
                // The child inherits the parent's count, which includes the undisturbed run, and
                // the stages count from 0.
                codexRenames = 0;
                const AgentHooks::Result result = c.act(hooks);
                // A save that reports an error ends with 1, which the parent tells apart from both
                // success and the 9 of a kill.
                _exit(result ? 1 : 0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            const std::string now = readText(path);
            // The content is checked before the exit code, so the run that finishes is covered as
            // well.
            EXPECT_TRUE(now == c.before || now == after) << "left as:\n" << now;
            if (WEXITSTATUS(status) == 0) break; // the save ran to its end before this stage
            ASSERT_EQ(WEXITSTATUS(status), 9);
            // Stages 0 and 1 both belong to the first rename, so each gives 1. A second rename
            // would be ended at stages 2 and 3 and give 2.
            renames = stage / 2 + 1;
        }
        EXPECT_EQ(renames, 1) << "one save, one rename";
    }
}
