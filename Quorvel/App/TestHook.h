#pragma once
// A window on what the views show, for end-to-end tests only. When the
// environment names a folder in QUORVEL_TEST_HOOK_DIR, the application
// writes the accessible texts of its visible widgets to
// "visible-texts.txt" in that folder whenever they change: one line per
// widget, its name, a tab, its description, a tab and "@x,y,w,h", its
// place on the screen. Without the variable nothing is started and
// nothing is written.
//
// In the same folder, "received-urls.txt" lists the URLs the application's
// URL intake received (from its own command line or from a second start),
// one a line, in order, and "launch.txt" what the launch decided about its
// windows ("onboarding shown", "whats-new due" or "whats-new none", then
// "launched"), so a test can tell that a window will not come without
// waiting for it.
//
// "keyboard.txt" in the same folder holds one line for the control that has
// the keyboard, as visibleTexts lists it (the nearest named widget when the
// focus is on an unnamed part of a control, a field's editor), or is empty
// when no window of the application has the keyboard.
//
// "ping" in the same folder is a local socket answered on the interface
// thread: every byte a client writes comes back once the thread gets to
// it, so the time an answer takes is how long that thread was busy.
#include <QString>
#include <QStringList>

class QWidget;

namespace Quorvel {
class UrlIntake;
}

namespace Quorvel::TestHook {

inline constexpr const char* kEnvironment = "QUORVEL_TEST_HOOK_DIR";
inline constexpr const char* kFileName = "visible-texts.txt";
inline constexpr const char* kUrlsFileName = "received-urls.txt";
inline constexpr const char* kLaunchFileName = "launch.txt";
inline constexpr const char* kPingName = "ping";
inline constexpr const char* kKeyboardFileName = "keyboard.txt";

// The folder from the environment, or empty.
QString directory();

// Starts the writer and the ping when the folder is set (idempotent;
// main thread).
void start();
// Writes every URL `intake` receives to the URL list when the folder is set.
void recordUrls(UrlIntake& intake);
// Adds `line` to the launch record when the folder is set.
void recordLaunch(const QString& line);

// The texts of `root` and its visible descendants, in tree order: for each
// widget with an accessible name or description, one line of the name,
// a tab and the description.
QStringList visibleTexts(const QWidget* root);

// The texts of every visible top-level window.
QStringList visibleTexts();

// The pointer targets among the widgets visibleTexts lists under `root`
// (named, shown, enabled and not empty): what a click acts on, a button, a
// field, a control with an action (Keyboard::isPointerTarget, of the widget
// or of the one it hands its focus to). What a keyboard user must reach.
QList<QWidget*> pointerTargets(const QWidget* root);

// Writes the current texts with their places now (tests of the hook).
bool writeNow(const QString& folder);

// The line of the control that has the keyboard (see keyboard.txt), or an
// empty string.
QString keyboardLine();

} // namespace Quorvel::TestHook
