#pragma once
// Keeping the display awake while the user is idle: the desktop's
// screensaver service (org.freedesktop.ScreenSaver Inhibit/UnInhibit), or
// the login manager's idle inhibitor where no screensaver service runs.
#include <QString>

#include <memory>
#include <optional>

namespace Quorvel {

class IdleInhibitor {
public:
    virtual ~IdleInhibitor() = default;
    // A token for the held inhibition, or none with `error` set.
    virtual std::optional<quint32> inhibit(const QString& application, const QString& reason,
                                           QString* error = nullptr) = 0;
    // True once the inhibition of `token` is gone.
    virtual bool release(quint32 token, QString* error = nullptr) = 0;

    // Screensaver service on the session bus, login manager as fallback.
    // The login manager lives on the system bus; tests name a bus of their
    // own by its connection name (a connection made with
    // QDBusConnection::connectToBus) where a stand-in answers for it.
    static std::unique_ptr<IdleInhibitor> desktop(const QString& loginManagerConnection = {});
};

} // namespace Quorvel
