/*
 * Runs an agent's hook call from its command words to the JSON that is sent and the program
 * chained after it. runAgentEvent reaches the outside through an AgentEventSystem, whose functions
 * Fixture replaces: input and environment come from fields, processes from a folder laid out like
 * /proc, and send and exec only record their calls. Tests set the fields, run the words, then
 * decode the sent event or compare the recorded calls and their order. The last test forks,
 * because there the real exec replaces the process.
 */
#include "Quorvel/App/AgentEventMode.h"

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <filesystem>
#include <map>

#include <sys/wait.h>
#include <unistd.h>

using namespace Quorvel;
using QuorvelKit::AgentEvent;
using QuorvelKit::AgentEventKind;
using QuorvelKit::AgentKind;
using QuorvelKit::Date;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

namespace {

// This is 2025-10-09 08:53:20 UTC. A fixed time makes the worked seconds and the event dates
// exact.
const Date now = Date::fromUnix(1'760'000'000);

// A fake /proc: hook shell → agent (both on pts/4) → terminal emulator.
struct Fixture {
    // The functions set here capture `this`, so they read the fields when called and a test may
    // change `env` or `input` after construction. A copied `system` still works on this Fixture,
    // which has to outlive it.
    Fixture() {
        char tmpl[] = "/tmp/quorvel-mode-XXXXXX";
        // mkdtemp writes the final name over the X's, so the template is a writable array and not
        // a literal.
        root = mkdtemp(tmpl);
        // The terminal is given as a device number: major 136 in the high byte and minor 4 in the
        // low one, 34820 in all, which must come out as /dev/pts/4.
        writeProcess(300, 200, (136u << 8) | 4, "sh");
        writeProcess(200, 100, (136u << 8) | 4, "claude");
        // Terminal number 0 means no controlling terminal. The name is exactly 15 characters, the
        // most the kernel keeps of a process name.
        writeProcess(100, 1, 0, "gnome-terminal-");
        system.environment = [this](const char* name) -> std::optional<std::string> {
            auto it = env.find(name);
            return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        system.inputIsTerminal = [this] { return terminalInput; };
        // Counts the calls, so a test can tell input that was never read from input that was
        // empty.
        system.readInput = [this] {
            ++inputReads;
            return input;
        };
        // The climb starts at the hook's shell and follows the parents: 300, 200, 100.
        system.parentPid = 300;
        system.procRoot = root + "/proc";
        system.now = [] { return now; };
        system.send = [this](std::string_view json) {
            sent.emplace_back(json);
            order.push_back("send");
            return true;
        };
        // Unlike the real exec this one returns, so the test goes on and can look at what would
        // have started.
        system.exec = [this](const std::string& path, const Words& argv) {
            execPaths.push_back(path);
            execs.push_back(argv);
            order.push_back("exec");
        };
    }
    ~Fixture() { fs::remove_all(root); }

    // Writes the start of a stat line: pid, name in brackets, state, parent, group, session,
    // terminal. The parent and terminal are found by position, so the fillers between them must
    // stay.
    void writeProcess(int pid, int parent, unsigned tty, const std::string& comm) {
        const std::string folder = root + "/proc/" + std::to_string(pid);
        TestFiles::writeText(folder + "/stat", std::to_string(pid) + " (" + comm.substr(0, 15) + ") S " +
                                                   std::to_string(parent) + " 1 1 " + std::to_string(tty) +
                                                   " -1 0\n");
        TestFiles::writeText(folder + "/comm", comm + "\n");
    }

    // An ASSERT cannot be used in a function that returns a value. With nothing sent, the
    // expectations fail and a default event is returned, so the test goes on without reading an
    // empty vector.
    AgentEvent onlyEvent() {
        EXPECT_EQ(sent.size(), 1u);
        auto event = sent.empty() ? std::nullopt : AgentEvent::decode(sent.front());
        EXPECT_TRUE(event);
        return event.value_or(AgentEvent{});
    }

    std::string root;
    std::map<std::string, std::string> env{{"TERM_PROGRAM", "gnome-terminal"}};
    bool terminalInput = false;
    // An empty string is input with nothing in it; nullopt stands for input that was refused.
    std::optional<std::string> input = std::string();
    int inputReads = 0;
    std::vector<std::string> sent;
    std::vector<Words> execs;
    std::vector<std::string> execPaths;
    std::vector<std::string> order;
    AgentEventSystem system;
};

} // namespace

TEST(AgentEventMode, ClaudeDoneFromHookInputAndTranscript) {
    Fixture f;
    const std::string transcript = f.root + "/t.jsonl";
    TestFiles::writeText(
        transcript,
        R"({"type":"user","message":{"content":"fix it"},"timestamp":"2025-10-09T08:40:00.000Z"})"
        "\n"
        R"({"type":"assistant","message":{"content":[{"type":"text","text":"**Fixed** the build"}]}})"
        "\n");
    // The hook input carries no message, so the text must come from the transcript it points to,
    // with the Markdown stars taken off.
    f.input = R"({"cwd":"/home/u/shop","transcript_path":")" + transcript + R"("})";
    runAgentEvent({"claude", "done"}, f.system);
    const AgentEvent e = f.onlyEvent();
    EXPECT_EQ(e.agent, AgentKind::claude);
    EXPECT_EQ(e.kind, AgentEventKind::done);
    EXPECT_EQ(e.project, "shop");
    EXPECT_EQ(e.message, "Fixed the build");
    EXPECT_EQ(e.worked, 800.0); // the prompt at 08:40:00Z, 800 s before now
    EXPECT_EQ(e.terminal, "gnome-terminal");
    EXPECT_EQ(e.app, "gnome-terminal-");
    EXPECT_EQ(e.appPID, 100);
    EXPECT_EQ(e.tty, "/dev/pts/4");
    EXPECT_TRUE(f.execs.empty());
}

// The agent, kind and inputReads of a case are expectations; the words and terminalInput are what
// goes in.
TEST(AgentEventMode, WordsAndInputs) {
    struct Case {
        const char* name;
        Words words;
        bool terminalInput;
        AgentKind agent;
        AgentEventKind kind;
        int inputReads;
    };
    const std::vector<Case> cases = {
        {"no words", {}, false, AgentKind::claude, AgentEventKind::done, 1},
        {"needs", {"claude", "needs"}, false, AgentKind::claude, AgentEventKind::needsYou, 1},
        {"error", {"claude", "error"}, false, AgentKind::claude, AgentEventKind::error, 1},
        {"case name is not a word",
         {"claude", "needsYou"},
         false,
         AgentKind::claude,
         AgentEventKind::done,
         1},
        {"started by hand from a shell",
         {"claude", "done"},
         true,
         AgentKind::claude,
         AgentEventKind::done,
         0},
        {"codex never reads input", {"codex", "needs"}, false, AgentKind::codex, AgentEventKind::done, 0},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.terminalInput = c.terminalInput;
        f.input = R"({"message":"Claude needs your permission"})";
        runAgentEvent(c.words, f.system);
        const AgentEvent e = f.onlyEvent();
        EXPECT_EQ(e.agent, c.agent) << c.name;
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_EQ(f.inputReads, c.inputReads) << c.name;
        EXPECT_EQ(e.tty, "/dev/pts/4") << c.name;
        EXPECT_EQ(e.date, now) << c.name;
    }
    // Input over the cap reads as no input.
    Fixture f;
    f.input = std::nullopt;
    runAgentEvent({"claude", "needs"}, f.system);
    EXPECT_EQ(f.onlyEvent().message, std::nullopt);
}

TEST(AgentEventMode, CodexChainsTheEarlierProgramAfterSending) {
    Fixture f;
    const std::string program = f.root + "/bin/notify";
    TestFiles::writeText(program, "#!/bin/sh\n");
    fs::permissions(program, fs::perms::owner_all);
    const std::string json =
        R"({"type":"agent-turn-complete","cwd":"/w/api","last-assistant-message":"All green"})";
    // The JSON is the last word and serves twice: Codex's event is read from it, and it is passed
    // on as the chained program's last argument.
    runAgentEvent({"codex", "done", "--then", program, "-u", json}, f.system);
    const AgentEvent e = f.onlyEvent();
    EXPECT_EQ(e.project, "api");
    EXPECT_EQ(e.message, "All green");
    ASSERT_EQ(f.execs.size(), 1u);
    EXPECT_EQ(f.execs[0], (Words{program, "-u", json}));
    EXPECT_EQ(f.execPaths, Words{program});
    // The order matters because a real exec does not return: an event left until after it would
    // never be sent.
    EXPECT_EQ(f.order, (Words{"send", "exec"}));
}

// An earlier notify program named without a path is kept after "--then" by
// the installer; it must still run, found along the hook's PATH as Codex
// would have found it, with its name as given for argument zero.
TEST(AgentEventMode, ABareProgramNameIsFoundAlongPath) {
    Fixture f;
    auto executable = [&](const std::string& path, fs::perms perms) {
        TestFiles::writeText(path, "#!/bin/sh\n");
        fs::permissions(path, perms);
    };
    // Readable but not executable, so the search has to pass over it and go on to the second
    // folder.
    executable(f.root + "/first/notify-send", fs::perms::owner_read | fs::perms::owner_write);
    executable(f.root + "/second/notify-send", fs::perms::owner_all);
    executable(f.root + "/second/python3", fs::perms::owner_all);
    executable(f.root + "/third/python3", fs::perms::owner_all);
    fs::create_directories(f.root + "/first/python3"); // a folder, not a program
    const std::string json = R"({"type":"agent-turn-complete"})";
    struct Case {
        const char* name;
        std::string path;
        Words chain;
        std::optional<std::string> runs; // the file started, none when nothing runs
    };
    // The second case also has a folder named python3 ahead of the match, a trailing slash on the
    // matching entry, which must not double in the path, and a later python3 that must lose to the
    // earlier one.
    const std::vector<Case> cases = {
        {"the first executable file along PATH",
         "/nonexistent:" + f.root + "/first:" + f.root + "/second",
         {"notify-send", "Codex", "done"},
         f.root + "/second/notify-send"},
        {"an interpreter with its script",
         f.root + "/first:" + f.root + "/second/:" + f.root + "/third",
         {"python3", "/home/u/notify.py"},
         f.root + "/second/python3"},
        {"relative and empty entries are skipped", "second::.:first", {"notify-send"}, std::nullopt},
        {"not on PATH", f.root + "/first", {"notify-send"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture g;
        g.env["PATH"] = c.path;
        // Relative entries would resolve against the current folder.
        const fs::path before = fs::current_path();
        // From here the entry `second` would lead to an executable notify-send, so the case of
        // relative entries fails if they are followed.
        fs::current_path(f.root);
        runAgentEvent(
            [&] {
                Words words{"codex", "done", "--then"};
                words.insert(words.end(), c.chain.begin(), c.chain.end());
                words.push_back(json);
                return words;
            }(),
            g.system);
        // The current folder belongs to the whole process. It is put back before the checks, as a
        // failed ASSERT leaves the test at once and f then removes the folder.
        fs::current_path(before);
        EXPECT_EQ(g.sent.size(), 1u);
        if (!c.runs) {
            EXPECT_TRUE(g.execs.empty());
            continue;
        }
        ASSERT_EQ(g.execs.size(), 1u);
        EXPECT_EQ(g.execPaths[0], *c.runs);
        Words argv = c.chain;
        argv.push_back(json);
        EXPECT_EQ(g.execs[0], argv);
    }
    // Without PATH a bare name does not run.
    f.env.erase("PATH");
    runChain({"notify-send"}, std::nullopt, f.system);
    EXPECT_TRUE(f.execs.empty());
}

TEST(AgentEventMode, ChainsThatDoNotRun) {
    Fixture f;
    const std::string notExecutable = f.root + "/plain";
    TestFiles::writeText(notExecutable, "x");
    // Four reasons not to run: a bare name with no PATH set, a missing file, a file without
    // execute permission, and a folder.
    for (const Words& chain :
         {Words{"true"}, Words{f.root + "/missing"}, Words{notExecutable}, Words{f.root}}) {
        f.execs.clear();
        runChain(chain, std::nullopt, f.system);
        EXPECT_TRUE(f.execs.empty()) << chain.front();
    }
}

TEST(AgentEventMode, RealChainReplacesTheProcess) {
    // The real exec, in a child: the chained program's status becomes the child's.
    Fixture f;
    const std::string out = f.root + "/args";
    const std::string program = f.root + "/bin/record";
    // Each argument is printed with a bar after it, which shows that `a b` arrives as one
    // argument. Status 3 cannot be mistaken for the child's own 0.
    TestFiles::writeText(program, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + out + "'\nexit 3\n");
    fs::permissions(program, fs::perms::owner_all);
    const pid_t child = fork();
    if (child == 0) {
        AgentEventSystem system = f.system;
        system.exec = AgentEventSystem::real().exec;
        runChain({program, "a b"}, std::string("{\"x\":1}"), system);
        // Reached only if the program did not start. _exit skips destructors, so the child neither
        // removes the parent's folder nor carries on with the tests.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(TestFiles::readText(out), "a b|{\"x\":1}|");

    // The same program by its bare name, found along PATH; $0 is the name.
    fs::remove(out);
    TestFiles::writeText(program, "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > '" + out + "'\nexit 4\n");
    const pid_t bare = fork();
    if (bare == 0) {
        AgentEventSystem system = f.system;
        system.exec = AgentEventSystem::real().exec;
        // Changes only the child's copy of the fixture. The copied system sees it, as its
        // environment function looks in f.env at each call.
        f.env["PATH"] = "/nonexistent:" + f.root + "/bin";
        runChain({"record", "a b"}, std::string("{\"x\":1}"), system);
        _exit(0);
    }
    waitpid(bare, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 4);
    // For a #! script the kernel gives the interpreter the file's path in place of argument zero,
    // so $0 is the full path although the chain named only `record`.
    EXPECT_EQ(TestFiles::readText(out), program + "|a b|{\"x\":1}|");
}
