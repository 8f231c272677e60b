/*
 * Answers the Read method of the settings interface for one stored group and key, and builds the
 * matching change signal, which the caller has to send itself.
 */
#include "tests/support/FakeSettingsPortal.h"

#include <QDBusVariant>
#include <QLatin1String>

#include <utility>

namespace QuorvelTest {

FakeSettingsPortal::FakeSettingsPortal(QString group, QString key, QVariant value)
    : value(std::move(value)), group_(std::move(group)), key_(std::move(key)) {}

QString FakeSettingsPortal::introspect(const QString&) const {
    return {};
}

bool FakeSettingsPortal::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // False tells Qt that the message was not handled here; such calls are not counted in `reads`.
    if (message.interface() != kPortalInterface || message.member() != QLatin1String("Read")) return false;
    ++reads;
    const auto args = message.arguments();
    if (args.size() == 2 && args[0].toString() == group_ && args[1].toString() == key_) {
        // A caller has to unwrap twice to reach the value here, while SettingChanged below wraps
        // it only once.
        const QVariant inner = QVariant::fromValue(QDBusVariant(value));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
    } else {
        connection.send(message.createErrorReply("org.freedesktop.portal.Error.NotFound", "no such key"));
    }
    return true;
}

QDBusMessage portalSettingChanged(const QString& group, const QString& key, const QVariant& value) {
    QDBusMessage signal = QDBusMessage::createSignal(kPortalPath, kPortalInterface, "SettingChanged");
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    return signal;
}

} // namespace QuorvelTest
