#pragma once
// Runs the mode the command line selects (see EntryMode.h).
#include "Quorvel/App/EntryMode.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel {

struct EntryActions {
    std::function<void(const std::vector<std::string>& words)> runAgentEvent;
    std::function<bool(const QString& key)> saveVoiceKey; // true when stored
    std::function<int()> runApplication;                  // the exit status
};

// Runs the mode the words select. `in` is read only for the voice key, up
// to the first line break or the end of input; `out` gets the one answer.
// A key line longer than kMaxVoiceKeyLine bytes, or one holding a control
// character once trimmed, is not saved.
// When `inputFd` (the descriptor behind `in`) is a terminal, the key is read
// with echo off.
int dispatchEntry(const std::vector<std::string>& words, std::istream& in, std::ostream& out,
                  const EntryActions& actions, int inputFd = -1);

// One line of `in` without its line ending ("\n" or "\r\n"); the text read
// so far when the input ends first; empty when there is none.
std::string readLine(std::istream& in);

// The longest voice key line accepted, in bytes (its line ending aside).
inline constexpr std::size_t kMaxVoiceKeyLine = 4096;

// Like readLine, but gives nothing once the line runs past `maxBytes`
// (it stops reading there).
std::optional<std::string> readBoundedLine(std::istream& in, std::size_t maxBytes);

// A trimmed key that may be stored: not empty, no control characters.
bool isAcceptableVoiceKey(const QString& key);

// Turns terminal echo off on `fd` while it lives, when `fd` is a terminal,
// so a pasted secret is not shown. Echo comes back on destruction and also
// when the process is interrupted (Ctrl+C, SIGTERM, SIGHUP) meanwhile.
class TerminalEchoGuard {
public:
    explicit TerminalEchoGuard(int fd);
    ~TerminalEchoGuard();
    TerminalEchoGuard(const TerminalEchoGuard&) = delete;
    TerminalEchoGuard& operator=(const TerminalEchoGuard&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
};

} // namespace Quorvel
