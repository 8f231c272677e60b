#pragma once
// Bringing a coding agent's terminal forward when its card is clicked.
// From the agent's host process (or its program name, or the terminal's
// TERM_PROGRAM), find the window in the window manager's client list and
// ask the window manager to activate it. When the agent's terminal device
// is a tmux pane, that pane and its window are selected too (tmux run with
// an argument list on the focus queue), and a tmux client's terminal
// window stands in when the agent's own host owns no window.
#include "QuorvelKit/Agents/AgentEvent.h"
#include "QuorvelKit/Agents/AgentProcess.h"
#include "Quorvel/Platform/DesktopWindows.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace Quorvel {

class SerialQueue;

namespace TerminalFocus {

using ProcessLookup = std::function<std::optional<QuorvelKit::AgentProcess::Record>(std::int32_t pid)>;

// WM_CLASS names a TERM_PROGRAM value stands for (lower case).
QStringList terminalClasses(const std::optional<std::string>& termProgram);

// The window hosting the agent, or none: the host process's window (or the
// nearest ancestor's that owns one) while the process still runs the named
// program; else a window of that program; else a window of the terminal.
std::optional<DesktopWindow> agentWindow(const QuorvelKit::AgentEvent& event,
                                         const std::vector<DesktopWindow>& windows,
                                         const ProcessLookup& lookup);
// The nearest window owned by `pid` or one of its ancestors.
std::optional<DesktopWindow> windowAbove(std::int32_t pid, const std::vector<DesktopWindow>& windows,
                                         const ProcessLookup& lookup);

// /proc as the real lookup.
ProcessLookup procLookup();

// Whether the agent runs in a pane of a tmux server that still runs (the
// host the hook saw is that server) and tmux is there to select the pane:
// a tap then focuses the pane, even where no window of ours shows it.
bool inTmuxPane(const QuorvelKit::AgentEvent& event, const ProcessLookup& lookup, bool tmuxInstalled);

// The card's check: would a tap focus anything (the agent's window, or its
// tmux pane)?
bool agentAppRunning(const QuorvelKit::AgentEvent& event);
// The click: activates the window and selects the tmux pane.
void focusAgent(const QuorvelKit::AgentEvent& event);

// "tty<TAB>target" lines of `tmux list-panes -a` → the pane target of a tty.
std::optional<QString> tmuxPane(const QString& listing, const QString& tty);

} // namespace TerminalFocus
} // namespace Quorvel
