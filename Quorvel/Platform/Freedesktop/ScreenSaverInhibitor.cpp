// Keeps the session idle-free through the screensaver service; where none
// runs, through the login manager's idle inhibitor lock, which lasts as long
// as we hold its file descriptor.
#include "Quorvel/Platform/IdleInhibitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QLoggingCategory>

#include <map>

Q_LOGGING_CATEGORY(lcIdle, "quorvel.keepawake")

namespace Quorvel {
namespace {

constexpr int kCallTimeoutMs = 3000;
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

class DesktopInhibitor final : public IdleInhibitor {
public:
    explicit DesktopInhibitor(QString loginManagerConnection)
        : loginConnection_(std::move(loginManagerConnection)) {}

    std::optional<quint32> inhibit(const QString& application, const QString& reason,
                                   QString* error) override {
        auto bus = QDBusConnection::sessionBus();
        if (bus.isConnected() && bus.interface() &&
            bus.interface()->isServiceRegistered(screenSaverService)) {
            auto call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath,
                                                       screenSaverService, QStringLiteral("Inhibit"));
            call << application << reason;
            const QDBusReply<quint32> reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
            if (reply.isValid()) {
                // Our own tokens, so a caller cannot tell (or mix up) a
                // screensaver cookie and a login manager lock.
                const quint32 token = next_++;
                holds_[token] = Hold{reply.value(), {}};
                return token;
            }
            if (error) *error = reply.error().message();
            qCWarning(lcIdle) << "screensaver inhibit failed:" << reply.error().message();
            return std::nullopt;
        }
        // No screensaver service: the login manager's idle lock.
        auto system =
            loginConnection_.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(loginConnection_);
        if (!system.isConnected()) {
            if (error) *error = QStringLiteral("no screensaver service and no system bus");
            return std::nullopt;
        }
        auto call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        call << QStringLiteral("idle") << application << reason << QStringLiteral("block");
        const QDBusReply<QDBusUnixFileDescriptor> reply = system.call(call, QDBus::Block, kCallTimeoutMs);
        if (!reply.isValid() || !reply.value().isValid()) {
            if (error) *error = reply.error().message();
            qCWarning(lcIdle) << "login manager inhibit failed:" << reply.error().message();
            return std::nullopt;
        }
        const quint32 token = next_++;
        holds_[token] = Hold{0, reply.value()};
        return token;
    }

    bool release(quint32 token, QString* error) override {
        const auto it = holds_.find(token);
        if (it == holds_.end()) return true; // nothing held under it
        if (it->second.lock.isValid()) {
            // Dropping the last copy of the descriptor ends the lock.
            holds_.erase(it);
            return true;
        }
        auto bus = QDBusConnection::sessionBus();
        auto call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                   QStringLiteral("UnInhibit"));
        call << it->second.cookie;
        const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            if (error) *error = reply.errorMessage();
            qCWarning(lcIdle) << "screensaver release failed:" << reply.errorMessage();
            return false;
        }
        holds_.erase(it);
        return true;
    }

private:
    struct Hold {
        quint32 cookie = 0;
        QDBusUnixFileDescriptor lock;
    };
    QString loginConnection_;
    std::map<quint32, Hold> holds_;
    quint32 next_ = 1;
};

} // namespace

std::unique_ptr<IdleInhibitor> IdleInhibitor::desktop(const QString& loginManagerConnection) {
    return std::make_unique<DesktopInhibitor>(loginManagerConnection);
}

} // namespace Quorvel
