#include "Quorvel/Platform/MotionPreference.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace Quorvel {

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeKey = QStringLiteral("enable-animations");
const QString kdeGlobals = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeKey = QStringLiteral("AnimationDurationFactor");

// The portal wraps values in one or two variants depending on its version.
QVariant unwrap(QVariant v) {
    for (int i = 0; i < 3 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        v = qvariant_cast<QDBusVariant>(v).variant();
    return v;
}
} // namespace

std::optional<bool> MotionPreference::reduceMotionFrom(const QString& nameSpace, const QString& key,
                                                       const QVariant& raw) {
    const QVariant value = unwrap(raw);
    if (nameSpace == gnomeInterface && key == gnomeKey) {
        if (value.typeId() != QMetaType::Bool) return std::nullopt;
        return !value.toBool();
    }
    if (nameSpace == kdeGlobals && key == kdeKey) {
        bool ok = false;
        const double factor = value.toDouble(&ok);
        if (!ok) return std::nullopt;
        return factor <= 0;
    }
    return std::nullopt;
}

MotionPreference::MotionPreference(QObject* parent) : QObject(parent) {}

MotionPreference* MotionPreference::start() {
    static MotionPreference* instance = nullptr;
    if (instance || !QCoreApplication::instance()) return instance;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return nullptr;
    instance = new MotionPreference(QCoreApplication::instance());
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), instance,
                SLOT(onSettingChanged(QDBusMessage)));
    instance->read(gnomeInterface, gnomeKey);
    instance->read(kdeGlobals, kdeKey);
    return instance;
}

void MotionPreference::read(const QString& nameSpace, const QString& key) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << nameSpace << key;
    // NoAutoStart is not wanted: the portal is a D-Bus activated service.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, nameSpace, key](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                QDBusPendingReply<QDBusVariant> reply = *w;
                if (reply.isError()) return; // no portal or no such setting: keep animations on
                if (auto reduce = reduceMotionFrom(nameSpace, key, reply.value().variant()))
                    Q_EMIT reduceMotionChanged(*reduce);
            });
}

void MotionPreference::onSettingChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() != 3) return;
    if (auto reduce = reduceMotionFrom(args[0].toString(), args[1].toString(), args[2]))
        Q_EMIT reduceMotionChanged(*reduce);
}

} // namespace Quorvel
