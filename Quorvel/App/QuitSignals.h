#pragma once
// The session ends a program with SIGTERM (logout, shutdown, `systemctl
// --user stop`) or SIGHUP (its terminal went away); Ctrl+C in a terminal
// sends SIGINT. Left to their default, these end the process at once and
// the application's quit path never runs, so a note typed a moment ago is
// lost. Caught here, they quit through that path instead and every pending
// save is written.
//
// The handler only writes the signal's number into a pipe, which is
// async-signal-safe; the main thread reads the pipe and quits. Nothing is
// blocked, and the handlers fall back to the defaults in every program the
// application starts (a handler does not survive exec), so children still
// end on these signals. The relay mode never installs this.
#include <functional>

namespace Quorvel::QuitSignals {

// Catches SIGTERM, SIGHUP and SIGINT from now on, except one the process
// was started with ignored (`nohup`, a shell's background job), which
// stays ignored. A signal that arrives before `watch` is kept and acts once
// the main loop runs. Later calls do nothing; false when the pipe could not
// be made (the signals then keep their defaults).
bool install();

// Runs `quit` on the main thread, once, for the first signal caught (with
// its number). Needs the application object; call after `install`.
void watch(std::function<void(int signal)> quit);

} // namespace Quorvel::QuitSignals
