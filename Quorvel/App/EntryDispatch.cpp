/*
 * Carries out the mode that entryMode() picks, leaving the real work to the given actions. For the
 * voice key it reads one bounded line with terminal echo off, checks it, has it stored and prints
 * the answer. The echo guard keeps its state in file-level variables, where its signal handler can
 * reach it, so one guard at a time can be active.
 */
#include "Quorvel/App/EntryDispatch.h"

#include <QChar>

#include <csignal>
#include <istream>
#include <ostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace Quorvel {

std::string readLine(std::istream& in) {
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The size check comes before the byte is added: with maxBytes 4, "abcd" and a line break give
// "abcd", while the "e" of "abcde" ends the read with nullopt. Empty input gives an empty string,
// not nullopt.
std::optional<std::string> readBoundedLine(std::istream& in, std::size_t maxBytes) {
    std::string line;
    for (;;) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof() || c == '\n') break;
        if (line.size() == maxBytes) return std::nullopt;
        line.push_back(char(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool isAcceptableVoiceKey(const QString& key) {
    if (key.isEmpty()) return false;
    // The key travels in an HTTP header, where a line break or another
    // control character would end or forge the header.
    for (QChar c : key)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

int dispatchEntry(const std::vector<std::string>& words, std::istream& in, std::ostream& out,
                  const EntryActions& actions, int inputFd) {
    switch (entryMode(words)) {
    case EntryMode::agentEvent: {
        if (actions.runAgentEvent) actions.runAgentEvent(agentEventWords(words));
        return 0;
    }
    case EntryMode::importVoiceKey: {
        std::optional<std::string> line;
        {
            // The inner scope ends the guard, so echo is back before the key is saved and the
            // answer printed.
            TerminalEchoGuard quiet(inputFd);
            line = readBoundedLine(in, kMaxVoiceKeyLine);
        }
        const QString key = line ? QString::fromUtf8(*line).trimmed() : QString();
        const bool saved = isAcceptableVoiceKey(key) && actions.saveVoiceKey && actions.saveVoiceKey(key);
        out << (saved ? "Saved." : "Not saved.") << '\n';
        out.flush();
        return 0;
    }
    case EntryMode::application:
        return actions.runApplication ? actions.runApplication() : 0;
    }
    return 0;
}

// MARK: - Terminal echo

namespace {
int echoFd = -1;
termios savedTerminal{};
struct sigaction previousActions[3];
constexpr int restoredSignals[3] = {SIGINT, SIGTERM, SIGHUP};

void restoreEcho() {
    if (echoFd >= 0) tcsetattr(echoFd, TCSANOW, &savedTerminal);
}

// The signal is blocked while its handler runs, so the raise takes effect once this returns, under
// the action that was in place before the guard.
void restoreAndReraise(int signal) {
    restoreEcho(); // async-signal-safe
    for (int i = 0; i < 3; ++i)
        if (restoredSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
    raise(signal);
}
} // namespace

TerminalEchoGuard::TerminalEchoGuard(int fd) {
    if (echoFd >= 0 || !isatty(fd) || tcgetattr(fd, &savedTerminal) != 0) return;
    // Set before the handlers go in, and the handlers go in before echo goes off, so an
    // interruption with echo off can restore it.
    echoFd = fd;
    struct sigaction action {};
    action.sa_handler = restoreAndReraise;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i)
        sigaction(restoredSignals[i], &action, &previousActions[i]);
    termios quiet = savedTerminal;
    quiet.c_lflag &= tcflag_t(~ECHO);
    quiet.c_lflag |= ECHONL; // the Enter still moves to a new line
    if (tcsetattr(fd, TCSANOW, &quiet) != 0) {
        for (int i = 0; i < 3; ++i)
            sigaction(restoredSignals[i], &previousActions[i], nullptr);
        echoFd = -1;
        return;
    }
    active_ = true;
}

TerminalEchoGuard::~TerminalEchoGuard() {
    if (!active_) return;
    // Echo returns while the handlers are still in place, so a signal in between cannot leave the
    // terminal silent.
    restoreEcho();
    for (int i = 0; i < 3; ++i)
        sigaction(restoredSignals[i], &previousActions[i], nullptr);
    echoFd = -1;
}

} // namespace Quorvel
