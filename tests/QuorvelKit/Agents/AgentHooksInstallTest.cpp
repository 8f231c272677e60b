#include "QuorvelKit/Agents/AgentHooks.h"
#include "QuorvelKit/Agents/AgentSettingsFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/TestFiles.h"

#include <cstdlib>
#include <filesystem>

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

const std::string exe = "/opt/Quorvel/quorvel";

json readJson(const std::string& path) {
    return json::parse(readText(path));
}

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
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_FALSE(fs::exists(AgentSettingsFile::backupPath(path)));
    EXPECT_NE(readText(path).find("\n  \"hooks\""), std::string::npos); // pretty-printed
    EXPECT_TRUE(hooks.isClaudeInstalled());
    EXPECT_FALSE(hooks.claudeNeedsRepair());
    // Again: the same file.
    const std::string first = readText(path);
    ASSERT_EQ(hooks.installClaude(), std::nullopt);
    EXPECT_EQ(readText(path), first);
    EXPECT_EQ(readText(AgentSettingsFile::backupPath(path)), first);
}

TEST(AgentHooksClaude, KeepsOtherToolsAndRemovesMixedGroups) {
    Home home;
    AgentHooks hooks(home.path(), exe);
    const json other = {{"hooks", json::array({{{"type", "command"}, {"command", "notify-send hi"}}})}};
    const json mixed = {
        {"hooks", json::array({{{"type", "command"}, {"command", "lint"}},
                               {{"type", "command"}, {"command", "/old/q --agent-event claude done"}}})}};
    const json foreign = {
        {"hooks", json::array({{{"type", "command"}, {"command", "/old/q --agent-event claude done"}}})}};
    const json start = {
        {"model", "opus"},
        {"hooks", {{"Stop", json::array({other, mixed})}, {"PreToolUse", json::array({foreign})}}}};
    writeText(hooks.claudeSettings(), start.dump());
    ASSERT_EQ(hooks.installClaude(), std::nullopt);
    json after = readJson(hooks.claudeSettings());
    EXPECT_EQ(after["model"], "opus");
    EXPECT_EQ(after["hooks"]["Stop"], json::array({other, ourGroup(hooks, AgentEventKind::done)}));
    EXPECT_EQ(after["hooks"]["PreToolUse"], json::array({foreign})); // install leaves other events alone
    EXPECT_EQ(readJson(AgentSettingsFile::backupPath(hooks.claudeSettings())), start);

    ASSERT_EQ(hooks.uninstallClaude(), std::nullopt);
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
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, HookErrorKind::file);
    EXPECT_EQ(readText(path), "");
    ASSERT_EQ(hooks.installClaude(), std::nullopt);
    EXPECT_TRUE(hooks.isClaudeInstalled());

    // A list: install refuses, uninstall says nothing; the file stays.
    writeText(path, "[1,2]");
    error = hooks.installClaude();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, HookErrorKind::unreadable);
    EXPECT_EQ(error->description(), path + " isn't valid JSON, so Quorvel left it untouched.");
    EXPECT_EQ(hooks.uninstallClaude(), std::nullopt);
    EXPECT_EQ(readText(path), "[1,2]");

    // A file that is there but cannot be read is never replaced.
    fs::remove(path);
    fs::create_directory(path);
    error = hooks.installClaude();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, HookErrorKind::file);
    EXPECT_TRUE(fs::is_directory(path));
}

TEST(AgentHooksClaude, RepairIsDecidedFromTheHooksNotTheText) {
    Home home;
    AgentHooks old(home.path(), "/old/place/quorvel");
    AgentHooks now(home.path(), exe);
    ASSERT_EQ(old.installClaude(), std::nullopt);
    EXPECT_TRUE(now.isClaudeInstalled());
    EXPECT_TRUE(now.claudeNeedsRepair());
    // The current path elsewhere in the file does not make old hooks current.
    json settings = readJson(now.claudeSettings());
    settings["note"] = exe;
    writeText(now.claudeSettings(), settings.dump());
    EXPECT_TRUE(now.claudeNeedsRepair());
    ASSERT_EQ(now.installClaude(), std::nullopt);
    EXPECT_FALSE(now.claudeNeedsRepair());
    EXPECT_EQ(readJson(now.claudeSettings())["hooks"]["Stop"].size(), 1u);
    // Slashes written escaped by another JSON writer still read as current.
    std::string text = readText(now.claudeSettings());
    std::string escaped;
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
    EXPECT_TRUE(now.claudeNeedsRepair());
}

TEST(AgentHooksClaude, TheWrittenCommandRunsUnderShFromAnyPath) {
    Home home;
    const std::vector<std::string> names = {"with space",   "single'quote", "double\"quote", "dollar$HOME",
                                            "back`id`tick", "new\nline",    "back\\slash"};
    for (const std::string& name : names) {
        const std::string folder = home / name;
        fs::create_directories(folder);
        const std::string script = folder + "/quorvel";
        const std::string out = home / "out.txt";
        writeText(script, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + out + "'\n");
        fs::permissions(script, fs::perms::owner_all);
        AgentHooks hooks(home.path(), script);
        ASSERT_EQ(hooks.installClaude(), std::nullopt) << name;
        const std::string command =
            readJson(hooks.claudeSettings())["hooks"]["Stop"][0]["hooks"][0]["command"];
        fs::remove(out);
        const pid_t child = fork();
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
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
        std::optional<std::string> removed; // none: the same as `before`
    };
    const std::vector<Case> cases = {
        {"no file", std::nullopt, ours + "\n", std::string("")},
        {"only tables", "[a]\nx = 1\n", ours + "\n[a]\nx = 1\n", std::nullopt},
        {"top-level keys, no final line feed", "\n\nmodel = \"o3\"\n\n", "model = \"o3\"\n" + ours + "\n",
         "model = \"o3\"\n"},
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
        ASSERT_EQ(hooks.installCodex(), std::nullopt) << c.name; // idempotent
        EXPECT_EQ(readText(hooks.codexConfig()), c.installed) << c.name;
        ASSERT_EQ(hooks.uninstallCodex(), std::nullopt) << c.name;
        EXPECT_EQ(readText(hooks.codexConfig()), c.removed ? *c.removed : *c.before) << c.name;
        EXPECT_FALSE(hooks.isCodexInstalled()) << c.name;
    }
}

TEST(AgentHooksCodex, UnreadableNotifyLinesAreLeftUntouched) {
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
    writeText(hooks.codexConfig(), "model = \"\xFF\"\n");
    const auto error = hooks.installCodex();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, HookErrorKind::file);
    EXPECT_EQ(readText(hooks.codexConfig()), "model = \"\xFF\"\n");
}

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
    chmod(real.c_str(), 0640);
    fs::create_directories(home / ".codex");
    fs::create_symlink(real, home / ".codex/config.toml");

    AgentHooks old(home.path(), "/old/quorvel");
    ASSERT_EQ(old.installCodex(), std::nullopt);
    AgentHooks now(home.path(), exe);
    EXPECT_TRUE(now.isCodexInstalled());
    EXPECT_TRUE(now.codexNeedsRepair());
    ASSERT_EQ(now.installCodex(), std::nullopt);
    EXPECT_FALSE(now.codexNeedsRepair());
    std::string line = readText(real);
    ASSERT_EQ(line.back(), '\n');
    line.pop_back();
    const auto elements = AgentHooks::readNotifyArray(line);
    ASSERT_TRUE(elements);
    EXPECT_EQ(*elements, (std::vector<std::string>{exe, "--agent-event", "codex", "done", "--then",
                                                   "/usr/bin/say", "a\"b"}));
    EXPECT_TRUE(fs::is_symlink(home / ".codex/config.toml"));
    EXPECT_EQ(modeOf(real), 0640u);
    ASSERT_EQ(now.uninstallCodex(), std::nullopt);
    EXPECT_EQ(readText(real), "notify = [\"/usr/bin/say\", \"a\\\"b\"]\n");
    // A line of ours that cannot be read, or has nothing after "--then", goes.
    writeText(real, "notify = [\"x --agent-event\"\nnotify = [\"/q\", \"--agent-event\", \"--then\"]\n");
    ASSERT_EQ(now.uninstallCodex(), std::nullopt);
    EXPECT_EQ(readText(real), "");
}
