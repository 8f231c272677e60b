/*
 * Finds the desktop window that hosts an agent and brings it forward, then selects the matching
 * Konsole session and tmux pane. agentWindow tries the recorded process, then the program name,
 * then the terminal's class names; the window list and process lookup are passed in, and
 * procLookup supplies the live one from /proc. focusAgent activates a found window at once, leaves
 * the blocking tmux calls to the focus queue, and posts back to the main thread if a tmux client's
 * window has to stand in. agentAppRunning uses the same window search to tell beforehand whether a
 * click has a target.
 */
#include "Quorvel/Features/Alerts/TerminalFocus.h"

#include "Quorvel/Foundation/SerialQueue.h"
#include "Quorvel/Platform/TerminalTabs.h"
#include "QuorvelKit/IO/CappedRead.h"

#include <QProcess>
#include <QStandardPaths>

namespace Quorvel::TerminalFocus {

using QuorvelKit::AgentEvent;
using QuorvelKit::AgentProcess;

QStringList terminalClasses(const std::optional<std::string>& termProgram) {
    if (!termProgram || termProgram->empty()) return {};
    const QString key = QString::fromStdString(*termProgram).toLower();
    if (key == QStringLiteral("vscode"))
        return {"code", "code - insiders", "code-oss", "vscodium", "cursor", "windsurf"};
    if (key == QStringLiteral("ghostty")) return {"com.mitchellh.ghostty", "ghostty"};
    if (key == QStringLiteral("wezterm")) return {"org.wezfurlong.wezterm", "wezterm", "wezterm-gui"};
    if (key == QStringLiteral("zed")) return {"dev.zed.zed", "zed"};
    if (key == QStringLiteral("warpterminal")) return {"dev.warp.warp", "warp"};
    // These run inside another terminal, so their names don't tell which window shows them.
    // Without this case the fallback below would search for a window of class "tmux".
    if (key == QStringLiteral("tmux") || key == QStringLiteral("screen")) return {};
    // Other terminals name themselves as their window class does.
    return {key};
}

namespace {

// Either half of WM_CLASS may carry the name. The whole text must be equal, so "code" does not
// match "code-oss".
bool classMatches(const DesktopWindow& w, const QString& name) {
    return w.instance.compare(name, Qt::CaseInsensitive) == 0 ||
           w.className.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<DesktopWindow> windowAbove(std::int32_t pid, const std::vector<DesktopWindow>& windows,
                                         const ProcessLookup& lookup) {
    // Climbs from the process to its parents. A process's own window is checked before its record
    // is read, so the nearest owner wins: from shell 300 with parent 200, a window of 200 is
    // returned. Stopping at pid 1 keeps init and windows with pid 0 from matching, and the limit
    // of 64 steps ends the climb even if the records form a loop.
    for (int step = 0; step < 64 && pid > 1; ++step) {
        for (const DesktopWindow& w : windows)
            if (w.pid == pid) return w;
        const auto record = lookup(pid);
        if (!record) break;
        pid = record->parent;
    }
    return std::nullopt;
}

std::optional<DesktopWindow> agentWindow(const AgentEvent& event, const std::vector<DesktopWindow>& windows,
                                         const ProcessLookup& lookup) {
    if (event.appPID) {
        // The process id may have been reused: it counts only while it
        // still runs the program the hook saw.
        const auto record = lookup(*event.appPID);
        // When the hook named no program, a running process is enough. If the climb finds no
        // window, the search goes on by program name below.
        if (record && (!event.app || record->name == *event.app))
            if (auto w = windowAbove(*event.appPID, windows, lookup)) return w;
    }
    if (event.app) {
        const QString app = QString::fromStdString(*event.app);
        for (const DesktopWindow& w : windows) {
            // The class comparison ignores case, while the process name must match exactly. With
            // several candidates, the first in the window list wins.
            if (classMatches(w, app)) return w;
            if (w.pid > 0)
                if (const auto record = lookup(w.pid); record && record->name == *event.app) return w;
        }
    }
    // Names are the outer loop, so an earlier name beats an earlier window: a
    // "com.mitchellh.ghostty" window is taken before a "ghostty" one listed ahead of it.
    for (const QString& name : terminalClasses(event.terminal))
        for (const DesktopWindow& w : windows)
            if (classMatches(w, name)) return w;
    return std::nullopt;
}

// The returned function captures nothing, so focusAgent's queued job can make and use its own.
ProcessLookup procLookup() {
    return [](std::int32_t pid) -> std::optional<AgentProcess::Record> {
        const std::string folder = "/proc/" + std::to_string(pid);
        const auto stat = QuorvelKit::readFileCapped(folder + "/stat", 4096);
        if (!stat) return std::nullopt;
        auto record = AgentProcess::parseStat(*stat);
        if (!record) return std::nullopt;
        // The name in comm replaces the one parsed from stat when it is readable and not empty.
        // Its trailing newline has to go, or the exact comparison with event.app would fail.
        if (const auto comm = QuorvelKit::readFileCapped(folder + "/comm", 256)) {
            std::string name = *comm;
            while (!name.empty() && name.back() == '\n')
                name.pop_back();
            if (!name.empty()) record->name = name;
        }
        return record;
    };
}

bool inTmuxPane(const AgentEvent& event, const ProcessLookup& lookup, bool tmuxInstalled) {
    // The terminal device is required because focusAgent finds the pane by it.
    if (!tmuxInstalled || !event.tty || !event.appPID) return false;
    // The process id counts only while it still runs the program the hook saw.
    const auto record = lookup(*event.appPID);
    if (!record || (event.app && record->name != *event.app)) return false;
    // A prefix test, because the server's process name goes on after "tmux", as in "tmux: server".
    return record->name.starts_with("tmux");
}

bool agentAppRunning(const AgentEvent& event) {
    const auto lookup = procLookup();
    if (agentWindow(event, DesktopWindows::list(), lookup)) return true;
    return inTmuxPane(event, lookup, !QStandardPaths::findExecutable(QStringLiteral("tmux")).isEmpty());
}

std::optional<QString> tmuxPane(const QString& listing, const QString& tty) {
    for (const QString& line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The position must be above 0, which skips lines without a tab or with an empty device.
        // Comparing the whole field keeps /dev/pts/3 from matching /dev/pts/30; for
        // "/dev/pts/3<TAB>work:1.0" the result is "work:1.0".
        const auto tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0 && line.left(tab) == tty) return line.mid(tab + 1).trimmed();
    }
    return std::nullopt;
}

namespace {

SerialQueue& focusQueue() {
    // Created on first use and never deleted, so no destructor runs at exit while a job may still
    // be queued.
    static auto* queue = new SerialQueue("app.quorvel.agent-focus");
    return *queue;
}

// Runs tmux with an argument list (no shell) and returns its output.
std::optional<QString> tmux(const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("tmux"));
    if (program.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    // Blocks for up to two seconds, so this belongs on the focus queue. A failed start, a timeout,
    // a crash and a non-zero exit all give no result; the kill and second wait give the process
    // time to end before QProcess is destroyed.
    if (!process.waitForFinished(2000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(500);
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput().left(1 << 20));
}

} // namespace

void focusAgent(const AgentEvent& event) {
    const auto window = agentWindow(event, DesktopWindows::list(), procLookup());
    if (window) DesktopWindows::activate(window->id);
    // Sessions and panes are matched by terminal device; without one, activating the window is all
    // that can be done.
    if (!event.tty) return;
    const QString tty = QString::fromStdString(*event.tty);
    const bool needWindow = !window;
    const bool konsole = window && window->pid > 0 && classMatches(*window, QStringLiteral("konsole"));
    const std::int32_t konsolePid = window ? window->pid : 0;
    // The job captures copies, because event and window may be gone by the time it runs.
    focusQueue().async([tty, needWindow, konsole, konsolePid] {
        // The agent's tab in Konsole, when the window is Konsole's.
        if (konsole) {
            const auto lookup = procLookup();
            TerminalTabs::selectKonsoleSession(TerminalTabs::konsoleService(konsolePid), tty,
                                               [lookup](std::int32_t pid) -> std::optional<QString> {
                                                   const auto record = lookup(pid);
                                                   if (!record) return std::nullopt;
                                                   const auto path =
                                                       AgentProcess::terminalPath(record->ttyNumber);
                                                   if (!path) return std::nullopt;
                                                   return QString::fromStdString(*path);
                                               });
        }
        // With -a the panes of all sessions are listed, so the target has to name session, window
        // and pane.
        const auto panes =
            tmux({"list-panes", "-a", "-F", "#{pane_tty}\t#{session_name}:#{window_index}.#{pane_index}"});
        if (!panes) return;
        const auto target = tmuxPane(*panes, tty);
        if (!target) return;
        // Both calls are needed: select-pane makes the pane active inside its window but does not
        // make that window the session's current one.
        tmux({"select-window", "-t", *target});
        tmux({"select-pane", "-t", *target});
        if (!needWindow) return;
        // The agent's host is the tmux server: a client's terminal window stands in.
        const auto clients = tmux({"list-clients", "-F", "#{client_pid}\t#{client_tty}"});
        if (!clients) return;
        // Only the first listed client is used. Empty output fails the number conversion, and the
        // job ends there.
        const QString first = clients->section(QLatin1Char('\n'), 0, 0);
        bool ok = false;
        const std::int32_t pid = first.section(QLatin1Char('\t'), 0, 0).toInt(&ok);
        if (!ok) return;
        // The window list is read again here, and windowAbove climbs from the tmux client to the
        // terminal that owns a window.
        postToMain([pid] {
            if (const auto w = windowAbove(pid, DesktopWindows::list(), procLookup()))
                DesktopWindows::activate(w->id);
        });
    });
}

} // namespace Quorvel::TerminalFocus
