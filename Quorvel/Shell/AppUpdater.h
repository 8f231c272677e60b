#pragma once
#include <QObject>

namespace Quorvel {

// Update glue for the status menu and the About page. Linux installs come
// from the distribution or the user's own build, and no update framework is
// bundled: the updater says so honestly. It cannot check (the menu item
// stays dimmed), it never finds a waiting update, and it never downloads
// or runs anything. The application makes one and hands it to the tray
// menu and the settings window.
class AppUpdater : public QObject {
    Q_OBJECT
public:
    explicit AppUpdater(QObject* parent = nullptr) : QObject(parent) {}

    // Called once by the launch sequence; later calls do nothing.
    void start();
    bool started() const { return started_; }

    // A check could start now. Always false: there is nothing to check with.
    bool canCheck() const { return false; }
    // A check the user did not start found an update not yet attended to.
    // Never: nothing checks.
    bool updateWaiting() const { return false; }

    // The status menu's "Check for Updates…": does nothing, as no check can
    // start.
    void checkForUpdates() {}

    // Automatic checks: read false and cannot be switched on.
    bool automaticallyChecks() const { return false; }
    void setAutomaticallyChecks(bool) {}

private:
    bool started_ = false;
};

} // namespace Quorvel
