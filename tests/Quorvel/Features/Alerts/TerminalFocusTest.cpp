/*
 * Checks how an agent event is matched to a desktop window or a tmux pane, with window, process
 * and pane listings written out here in place of a live desktop. For windows, the event and both
 * tables go through find() into agentWindow, which can go by the host process, by its ancestors or
 * by name. The tmux tests stand apart: one looks up a pane by its terminal device, the other
 * decides from the event and a process table whether there is a pane to select.
 */
#include "Quorvel/Features/Alerts/TerminalFocus.h"

#include <gtest/gtest.h>

#include <map>

using namespace Quorvel;
using QuorvelKit::AgentEvent;
using QuorvelKit::AgentProcess;

namespace {

// konsole (pid 100) owns window 1; code (pid 300) owns window 3, its
// terminal host (pid 310, "code") owns none; xmessage window 5 has no pid.
const std::vector<DesktopWindow> windows = {
    {1, 100, "konsole", "konsole"}, {3, 300, "code", "Code"}, {5, 0, "xmessage", "Xmessage"}};
// The first number of a record is the parent's pid, which is how 310 leads up to 300; the string
// is the program's name.
const std::map<int, AgentProcess::Record> processes = {
    {100, {1, 0, "konsole"}}, {300, {1, 0, "code"}}, {310, {300, 0, "code"}}, {320, {310, 0, "node"}}};

// A pid missing from the table yields nullopt, which is how a process that has ended looks to
// agentWindow.
std::optional<DesktopWindow> find(const AgentEvent& event) {
    return TerminalFocus::agentWindow(
        event, windows, [](std::int32_t pid) -> std::optional<AgentProcess::Record> {
            auto it = processes.find(pid);
            return it == processes.end() ? std::nullopt : std::optional(it->second);
        });
}

AgentEvent event(std::optional<std::string> app, std::optional<int> pid,
                 std::optional<std::string> terminal) {
    AgentEvent e;
    e.app = std::move(app);
    // Without a pid the field keeps its default, so a case can leave the host process unknown.
    if (pid) e.appPID = *pid;
    e.terminal = std::move(terminal);
    return e;
}

} // namespace

TEST(TerminalFocus, FindsTheAgentsWindow) {
    struct Case {
        const char* name;
        AgentEvent event;
        std::optional<std::uint32_t> window;
    };
    // Pid 310 is used twice. For "code" the names agree, so the search climbs to 300 and finds
    // window 3; for "konsole" the table says 310 is now "code", so the pid is dropped and the name
    // finds window 1. Window 5 has pid 0 and can be reached by its class alone, here despite the
    // different case.
    const std::vector<Case> cases = {
        {"host owns the window", event("konsole", 100, std::nullopt), 1},
        {"an ancestor owns it", event("code", 310, std::nullopt), 3},
        {"a reused pid falls back to the name", event("konsole", 310, std::nullopt), 1},
        {"a vanished pid falls back to the name", event("konsole", 999, std::nullopt), 1},
        {"terminal program by class", event(std::nullopt, std::nullopt, "vscode"), 3},
        {"unknown terminals match their class name", event(std::nullopt, std::nullopt, "XMessage"), 5},
        {"an unknown program and terminal", event("alacritty", std::nullopt, "Apple_Terminal"), std::nullopt},
        {"nothing to go on", event(std::nullopt, std::nullopt, std::nullopt), std::nullopt},
        {"tmux names no window", event(std::nullopt, std::nullopt, "tmux"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = find(c.event);
        // Ids are compared as optionals, so "none expected, none found" passes and a missing
        // window fails with the case's name.
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.window) << c.name;
    }
}

TEST(TerminalFocus, TerminalClassesMatchInAnyCase) {
    EXPECT_EQ(TerminalFocus::terminalClasses(std::string("WezTerm")).front(), "org.wezfurlong.wezterm");
    EXPECT_TRUE(TerminalFocus::terminalClasses(std::string("")).isEmpty());
    EXPECT_TRUE(TerminalFocus::terminalClasses(std::nullopt).isEmpty());
}

TEST(TerminalFocus, TmuxPaneOfATerminal) {
    const QString listing = "/dev/pts/3\tmain:0.0\n/dev/pts/7\twork:2.1\n";
    EXPECT_EQ(TerminalFocus::tmuxPane(listing, "/dev/pts/7"), QString("work:2.1"));
    // "/dev/pts/7" is a prefix of "/dev/pts/70", so devices have to match whole; a prefix match
    // would return work:2.1 here.
    EXPECT_EQ(TerminalFocus::tmuxPane(listing, "/dev/pts/70"), std::nullopt);
    EXPECT_EQ(TerminalFocus::tmuxPane("", "/dev/pts/3"), std::nullopt);
}

// A tap selects the agent's tmux pane when the host the hook saw is a tmux
// server that still runs: then the card offers Open without any window.
TEST(TerminalFocus, ATmuxPaneIsSomethingToFocus) {
    // 700 is a live tmux server and 800 a live process of another kind; 701, used below, is absent
    // and stands for a server that has ended.
    const std::map<int, AgentProcess::Record> tree = {{700, {1, 0, "tmux: server"}}, {800, {1, 0, "bash"}}};
    const TerminalFocus::ProcessLookup lookup =
        [&tree](std::int32_t pid) -> std::optional<AgentProcess::Record> {
        auto it = tree.find(pid);
        return it == tree.end() ? std::nullopt : std::optional(it->second);
    };
    // The terminal is fixed to "tmux", so the cases differ only in host name, pid, device and
    // whether tmux is installed.
    auto agent = [](std::optional<std::string> app, std::optional<int> pid, std::optional<std::string> tty) {
        AgentEvent e = event(std::move(app), pid, std::string("tmux"));
        e.tty = std::move(tty);
        return e;
    };
    struct Case {
        const char* name;
        AgentEvent event;
        bool installed;
        bool focusable;
    } cases[] = {
        {"a pane of a running server", agent("tmux: server", 700, "/dev/pts/4"), true, true},
        {"the host's name unknown", agent(std::nullopt, 700, "/dev/pts/4"), true, true},
        {"no tmux program to select it", agent("tmux: server", 700, "/dev/pts/4"), false, false},
        {"no terminal device", agent("tmux: server", 700, std::nullopt), true, false},
        {"the server has gone", agent("tmux: server", 701, "/dev/pts/4"), true, false},
        {"its process id reused", agent("tmux: server", 800, "/dev/pts/4"), true, false},
        {"no host seen", agent(std::nullopt, std::nullopt, "/dev/pts/4"), true, false},
    };
    // All conditions must hold together: tmux installed, a terminal device, and a pid whose record
    // is still a tmux server. Pid 800 is alive but now bash, so it fails, while a missing app name
    // passes because the record of 700 settles it.
    for (const auto& c : cases)
        EXPECT_EQ(TerminalFocus::inTmuxPane(c.event, lookup, c.installed), c.focusable) << c.name;
}
