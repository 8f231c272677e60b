/*
 * Reads desktop settings over the session bus without blocking the caller. A read sends one method
 * call and hands its unwrapped answer to a callback, while change signals go straight to the
 * receiver's slot, still wrapped as the bus delivered them.
 */
#include "Quorvel/Platform/PortalSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace Quorvel::PortalSettings {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
} // namespace

// Peels at most three layers, so the loop is bounded whatever arrives; a value that is not wrapped
// comes back as it is.
QVariant unwrap(QVariant value) {
    for (int i = 0; i < 3 && value.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

void read(QObject* context, const QString& nameSpace, const QString& key,
          std::function<void(const QString&, const QString&, const QVariant&)> done) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << nameSpace << key;
    // The watcher is a child of `context`, so it goes away with it. A call unanswered after 2000
    // ms finishes as an error.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [nameSpace, key, done = std::move(done)](QDBusPendingCallWatcher* w) {
                         // Scheduled before the error check so that both ways out free the
                         // watcher.
                         w->deleteLater();
                         QDBusPendingReply<QDBusVariant> reply = *w;
                         if (reply.isError()) return;
                         done(nameSpace, key, unwrap(reply.value().variant()));
                     });
}

void connectChanges(QObject* receiver, const char* slot) {
    QDBusConnection::sessionBus().connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"),
                                          receiver, slot);
}

} // namespace Quorvel::PortalSettings
