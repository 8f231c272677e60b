#include "Quorvel/Platform/ColorSchemePreference.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace Quorvel {

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// The portal wraps values in one or two variants depending on its version.
QVariant unwrap(QVariant v) {
    for (int i = 0; i < 3 && v.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        v = qvariant_cast<QDBusVariant>(v).variant();
    return v;
}
} // namespace

std::optional<bool> ColorSchemePreference::darkFrom(const QString& nameSpace, const QString& key,
                                                    const QVariant& raw) {
    if (nameSpace != appearance || key != colorScheme) return std::nullopt;
    const QVariant value = unwrap(raw);
    // The portal sends an unsigned 32-bit number; anything else is not it.
    if (value.typeId() != QMetaType::UInt && value.typeId() != QMetaType::Int) return std::nullopt;
    const qlonglong scheme = value.toLongLong();
    if (scheme == 1) return true;
    if (scheme == 2) return false;
    return std::nullopt;
}

ColorSchemePreference::ColorSchemePreference(QObject* parent) : QObject(parent) {}

ColorSchemePreference* ColorSchemePreference::start() {
    static ColorSchemePreference* instance = nullptr;
    if (instance || !QCoreApplication::instance()) return instance;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return nullptr;
    instance = new ColorSchemePreference(QCoreApplication::instance());
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), instance,
                SLOT(onSettingChanged(QDBusMessage)));
    instance->read();
    return instance;
}

void ColorSchemePreference::read() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << appearance << colorScheme;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) return; // no portal: stay light
        if (auto dark = darkFrom(appearance, colorScheme, reply.value().variant())) Q_EMIT darkChanged(*dark);
    });
}

void ColorSchemePreference::onSettingChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() != 3) return;
    if (auto dark = darkFrom(args[0].toString(), args[1].toString(), args[2])) Q_EMIT darkChanged(*dark);
}

} // namespace Quorvel
