#pragma once
// What the settings window uses of the rest of the application, handed to
// it where the application is put together (tests pass their own).
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace Quorvel {

class AgentAlertsLink;
class AppSettings;
class AppUpdater;
class GoogleSignIn;
class RevenueAlertsLink;
class SalesModel;
class UserDefaults;
class VisitorsModel;

struct SettingsServices {
    AppSettings* settings = nullptr;
    // Settings kept outside AppSettings (the Ask model server); the
    // standard user defaults when not given.
    UserDefaults* defaults = nullptr;
    AgentAlertsLink* alerts = nullptr;
    // The Revenue page: the card switches, and the revenue and visitors
    // stores and the Google sign-in (all three needed by that page). The
    // visitors store is asked for only when the page shows its Google
    // section: making it reads the keyring.
    RevenueAlertsLink* revenueAlerts = nullptr;
    SalesModel* sales = nullptr;
    std::function<VisitorsModel&()> visitors;
    GoogleSignIn* googleSignIn = nullptr;
    // The first-run window at a step (0 is the welcome step).
    std::function<void(int)> showOnboarding;
    std::function<void()> showWhatsNew;
    // Opens the notch panel when it is closed; nothing when it is open.
    std::function<void()> openNotch;
    // Hands a web address to the desktop's browser.
    std::function<void(const QUrl&)> openUrl;
    // The stored text-to-speech key (read off the main thread).
    std::function<std::optional<QString>()> loadVoiceKey;
    // Whether an audio input device exists.
    std::function<bool()> hasMicrophone;
    // The About page's update section; without one it reads as a build that
    // cannot check.
    AppUpdater* updater = nullptr;
    // The application's version and build; empty reads as "–".
    QString version;
    QString build;
};

} // namespace Quorvel
