// Keeps the session idle-free through the screensaver service; where none
// runs, through the login manager's idle inhibitor lock, which lasts as long
// as we hold its file descriptor. Every call is asynchronous.
#include "Quorvel/Platform/IdleInhibitor.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QLoggingCategory>
#include <QObject>

#include <climits>
#include <map>
#include <vector>

Q_LOGGING_CATEGORY(lcIdle, "quorvel.keepawake")

namespace Quorvel {
namespace {

// A grant is waited for as long as the service takes (libdbus's "no time
// limit"): however late it comes, it reaches someone who can give it back.
constexpr int kGrantWaitMs = INT_MAX;
constexpr int kReleaseTimeoutMs = 3000;
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// Errors that say the service that held an inhibition is no longer on the
// bus: what it held ended with it.
bool serviceGone(const QDBusError& error) {
    return error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::Disconnected ||
           error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

class DesktopInhibitor final : public IdleInhibitor {
public:
    explicit DesktopInhibitor(QString loginManagerConnection)
        : loginConnection_(std::move(loginManagerConnection)) {
        auto bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        // A screensaver service that restarts forgets what the old one held.
        owners_ = new QDBusServiceWatcher(screenSaverService, bus, QDBusServiceWatcher::WatchForOwnerChange,
                                          &context_);
        QObject::connect(owners_, &QDBusServiceWatcher::serviceOwnerChanged, &context_,
                         [this](const QString&, const QString& before, const QString& after) {
                             ownerChanged(before, after);
                         });
    }

    void watch(std::function<void(quint32 token)> lost, std::function<void()> returned) override {
        lost_ = std::move(lost);
        returned_ = std::move(returned);
    }

    void inhibit(const QString& application, const QString& reason, Granted granted) override {
        auto bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            askLoginManager(application, reason, std::move(granted));
            return;
        }
        auto call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                   QStringLiteral("Inhibit"));
        call << application << reason;
        whenAnswered(bus.asyncCall(call, kGrantWaitMs),
                     [this, application, reason, granted = std::move(granted)](const QDBusMessage& reply) {
                         if (reply.type() == QDBusMessage::ErrorMessage) {
                             const QDBusError error(reply);
                             // No screensaver service: the login manager's idle lock.
                             if (error.type() == QDBusError::ServiceUnknown) {
                                 askLoginManager(application, reason, granted);
                                 return;
                             }
                             qCWarning(lcIdle) << "screensaver inhibit failed:" << error.message();
                             (void)granted(std::nullopt, error.message());
                             return;
                         }
                         bool ok = false;
                         const quint32 cookie = reply.arguments().value(0).toUInt(&ok);
                         if (!ok || reply.arguments().size() != 1) {
                             (void)granted(std::nullopt,
                                           QStringLiteral("the screensaver answered without a cookie"));
                             return;
                         }
                         // Our own tokens, so a caller cannot tell (or mix up) a
                         // screensaver cookie and a login manager lock. The unique name
                         // that granted it is who must take it back.
                         const quint32 token = next_++;
                         holds_[token] = Hold{cookie, reply.service(), {}};
                         if (!granted(token, {})) release(token, {});
                     });
    }

    void release(quint32 token, Released released) override {
        const auto it = holds_.find(token);
        if (it == holds_.end() || it->second.lock.isValid()) {
            // Nothing held under it, or a lock that ends when the last copy
            // of its descriptor is dropped.
            if (it != holds_.end()) holds_.erase(it);
            if (released) released(true, {});
            return;
        }
        const Hold& hold = it->second;
        auto call =
            QDBusMessage::createMethodCall(hold.owner.isEmpty() ? screenSaverService : hold.owner,
                                           screenSaverPath, screenSaverService, QStringLiteral("UnInhibit"));
        call << hold.cookie;
        whenAnswered(QDBusConnection::sessionBus().asyncCall(call, kReleaseTimeoutMs),
                     [this, token, released = std::move(released)](const QDBusMessage& reply) {
                         if (reply.type() == QDBusMessage::ErrorMessage) {
                             const QDBusError error(reply);
                             if (!serviceGone(error)) {
                                 qCWarning(lcIdle) << "screensaver release failed:" << error.message();
                                 if (released) released(false, error.message());
                                 return;
                             }
                         }
                         holds_.erase(token);
                         if (released) released(true, {});
                     });
    }

private:
    struct Hold {
        quint32 cookie = 0;
        QString owner; // the unique bus name that granted the cookie
        QDBusUnixFileDescriptor lock;
    };

    void ownerChanged(const QString& before, const QString& after) {
        if (!before.isEmpty()) {
            std::vector<quint32> gone;
            for (const auto& [token, hold] : holds_)
                if (!hold.lock.isValid() && hold.owner == before) gone.push_back(token);
            for (quint32 token : gone) {
                holds_.erase(token);
                qCInfo(lcIdle) << "the screensaver service left the bus with an inhibition";
                if (lost_) lost_(token);
            }
        }
        if (!after.isEmpty() && returned_) returned_();
    }

    // Runs `then` on the main thread with the reply (or error) of `call`,
    // unless this inhibitor is gone by then.
    void whenAnswered(const QDBusPendingCall& call, std::function<void(const QDBusMessage&)> then) {
        auto* watcher = new QDBusPendingCallWatcher(call, &context_);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                         [watcher, then = std::move(then)] {
                             watcher->deleteLater();
                             then(watcher->reply());
                         });
    }

    void askLoginManager(const QString& application, const QString& reason, Granted granted) {
        auto system =
            loginConnection_.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(loginConnection_);
        if (!system.isConnected()) {
            (void)granted(std::nullopt, QStringLiteral("no screensaver service and no system bus"));
            return;
        }
        auto call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        call << QStringLiteral("idle") << application << reason << QStringLiteral("block");
        whenAnswered(system.asyncCall(call, kGrantWaitMs), [this, granted](const QDBusMessage& reply) {
            const auto lock = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
            if (reply.type() == QDBusMessage::ErrorMessage || !lock.isValid()) {
                const QString error = reply.type() == QDBusMessage::ErrorMessage
                                          ? reply.errorMessage()
                                          : QStringLiteral("the login manager answered without a lock");
                qCWarning(lcIdle) << "login manager inhibit failed:" << error;
                (void)granted(std::nullopt, error);
                return;
            }
            const quint32 token = next_++;
            holds_[token] = Hold{0, {}, lock};
            // A lock nobody wants is dropped with its descriptor.
            if (!granted(token, {})) holds_.erase(token);
        });
    }

    QString loginConnection_;
    std::function<void(quint32)> lost_;
    std::function<void()> returned_;
    QDBusServiceWatcher* owners_ = nullptr;
    std::map<quint32, Hold> holds_;
    quint32 next_ = 1;
    QObject context_; // the watchers' owner: they end with the inhibitor
};

} // namespace

std::unique_ptr<IdleInhibitor> IdleInhibitor::desktop(const QString& loginManagerConnection) {
    return std::make_unique<DesktopInhibitor>(loginManagerConnection);
}

} // namespace Quorvel
