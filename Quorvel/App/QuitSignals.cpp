#include "Quorvel/App/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace Quorvel::QuitSignals {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
int pipeFds[2] = {-1, -1};

void handle(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal for the main thread: this one
    // adds nothing.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &number, 1);
    errno = saved;
}

} // namespace

bool install() {
    if (pipeFds[0] >= 0) return true;
    // Close-on-exec: a program the application starts never holds the pipe.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return false;
    }
    struct sigaction action {};
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        // A signal ignored from the start stays ignored: `nohup` asks to
        // outlive the terminal, and a shell starts background jobs with
        // Ctrl+C ignored.
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
    return true;
}

void watch(std::function<void(int signal)> quit) {
    if (pipeFds[0] < 0 || !QCoreApplication::instance()) return;
    auto* notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, quit = std::move(quit)] {
        unsigned char numbers[16];
        const ssize_t got = ::read(pipeFds[0], numbers, sizeof numbers);
        if (got <= 0) return;
        // Once is enough: the quit path runs, and a later signal while it
        // runs changes nothing. (A logout sends SIGTERM and SIGHUP one
        // right after the other: the second must not end the process
        // before the first has saved.)
        notifier->setEnabled(false);
        if (quit) quit(numbers[0]);
    });
}

} // namespace Quorvel::QuitSignals
