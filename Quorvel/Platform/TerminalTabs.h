#pragma once
// Selecting the terminal tab an agent runs in, for terminals that let
// another program do so. Konsole does, over the session bus: each Konsole
// process owns "org.kde.konsole-<pid>", with its windows at /Windows/<id>
// (org.kde.konsole.Window: sessionList, setCurrentSession) and its tabs'
// sessions at /Sessions/<id> (org.kde.konsole.Session: processId, the
// shell's process). The tab whose shell runs on the agent's terminal
// device is made current. Blocking calls, each with a time-out: run them
// off the main thread.
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace Quorvel::TerminalTabs {

// The controlling terminal ("/dev/pts/N") of a process, or none.
using TerminalOf = std::function<std::optional<QString>(std::int32_t pid)>;

// Konsole's bus name for the Konsole process `pid`.
QString konsoleService(std::int32_t pid);

// Makes the session whose shell runs on `tty` the current tab of its
// window in the Konsole at `service`; true when one was selected.
bool selectKonsoleSession(const QString& service, const QString& tty, const TerminalOf& terminalOf,
                          int timeoutMs = 1000);

} // namespace Quorvel::TerminalTabs
