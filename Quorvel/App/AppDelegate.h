#pragma once
// The notch application's start: the application object (a tray utility
// with no window of its own and no taskbar entry) and the launch sequence
// that starts the notch, the hot key, the services, the tray item and the
// first-run windows, in that order.
//
// Text fields get the standard editing shortcuts (Ctrl+Z undo, Ctrl+Shift+Z
// redo, Ctrl+X/C/V, Ctrl+A) from Qt's own QLineEdit and QTextEdit; the
// application installs no shortcut or action on those keys, so nothing takes
// them away from a focused field.
#include <QObject>
#include <QUrl>

#include <functional>

namespace Quorvel {

class AgentAlertsLink;
class AppStores;
class NotchController;
class OnboardingWindowController;
class WhatsNewWindowController;
class UserDefaults;

// The product's web site, opened from the About page.
const QUrl& websiteURL();

class AppDelegate : public QObject {
    Q_OBJECT
public:
    // One function per launch step, run in this order. A step that is empty
    // is not part of this build yet and is skipped; a step's failures are its
    // own and never stop the sequence.
    struct LaunchSteps {
        std::function<void()> startNotchController; // monitors, screen observer, first layout
        // Runs its argument once the closed notch is on screen; the steps
        // below wait for it, so nothing the closed notch does not need
        // delays its first frame. Empty: they follow at once.
        std::function<void(std::function<void()> then)> whenNotchShown;
        std::function<void()> registerHotkey;   // Ctrl+Alt+Super+Space when the setting is on
        std::function<void()> startTools;       // every tool's launch step, in tool-list order
        std::function<void()> startAgentAlerts; // relayed events, hook repair, limit watch
        std::function<void()> startUpdater;
        std::function<void()> buildStatusItem;
        std::function<void(int step)> showOnboarding; // when "didOnboard" is not true
        std::function<void()> showWhatsNew;           // decides by itself, 1.2 s later
    };

    // The steps this build has, over the application's stores, notch and
    // first-run windows.
    static LaunchSteps defaultLaunchSteps(AppStores& stores, NotchController& notch,
                                          OnboardingWindowController& onboarding,
                                          WhatsNewWindowController& whatsNew);

    explicit AppDelegate(LaunchSteps steps, UserDefaults& defaults, QObject* parent = nullptr);
    // The default steps over the stores' user defaults.
    AppDelegate(AppStores& stores, NotchController& notch, OnboardingWindowController& onboarding,
                WhatsNewWindowController& whatsNew, QObject* parent = nullptr);

    // The launch sequence; runs once, later calls do nothing. The steps
    // after the notch's start run when the notch is shown.
    void applicationDidFinishLaunching();

    // "didOnboard" holds true: absent or any other value means not yet.
    static bool didOnboard(const UserDefaults& defaults);

private:
    void afterNotchShown();

    LaunchSteps steps_;
    UserDefaults& defaults_;
    bool launched_ = false;
};

// The onboarding and What's New windows over the application's stores,
// the notch and the alert centre.
void installFirstRun(AppStores& stores, NotchController& notch, AgentAlertsLink& alerts,
                     OnboardingWindowController& onboarding, WhatsNewWindowController& whatsNew);

// Text fields ask for the keyboard (KeyboardFocus); those in the notch get
// it through `controller`, which gives it back when the panel closes.
void installKeyboardFocus(NotchController& controller);

// Creates the application object, runs the launch sequence from the event
// loop and returns the loop's exit status when the user quits.
int runApplication(int& argc, char** argv);

} // namespace Quorvel
