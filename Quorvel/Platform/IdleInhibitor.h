#pragma once
// Keeping the display awake while the user is idle: the desktop's
// screensaver service (org.freedesktop.ScreenSaver Inhibit/UnInhibit), or
// the login manager's idle inhibitor where no screensaver service runs.
// Both calls return at once and answer later on the main thread: a slow
// service never holds up the interface.
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Quorvel {

class IdleInhibitor {
public:
    // Handed the token of the granted inhibition, or none with an error.
    // Returns whether the caller keeps the grant: one it no longer wants (it
    // gave up waiting, or asked for something else meanwhile) is given back
    // by the inhibitor at once, so a late grant never keeps the display on.
    using Granted = std::function<bool(std::optional<quint32> token, const QString& error)>;
    // Told whether the inhibition is gone. An inhibition whose service has
    // left the bus went with it, and counts as released.
    using Released = std::function<void(bool released, const QString& error)>;

    virtual ~IdleInhibitor() = default;
    // `granted` runs exactly once, however long the service takes; the
    // caller keeps its own time limit.
    virtual void inhibit(const QString& application, const QString& reason, Granted granted) = 0;
    // `released` may be empty; it runs once when given.
    virtual void release(quint32 token, Released released) = 0;
    // `lost` is told of a held inhibition that ended without a release: the
    // service that granted it left the bus (it restarted or quit), so the
    // display may blank again. `returned` is told when a screensaver service
    // comes onto the bus. Both run on the main thread; the last call wins.
    virtual void watch(std::function<void(quint32 token)> lost, std::function<void()> returned) {
        (void)lost;
        (void)returned;
    }

    // Screensaver service on the session bus, login manager as fallback.
    // The login manager lives on the system bus; tests name a bus of their
    // own by its connection name (a connection made with
    // QDBusConnection::connectToBus) where a stand-in answers for it.
    static std::unique_ptr<IdleInhibitor> desktop(const QString& loginManagerConnection = {});
};

} // namespace Quorvel
