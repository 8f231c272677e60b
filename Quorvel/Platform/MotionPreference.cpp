/*
 * Turns two desktop animation settings, one from GNOME and one from KDE, into a single
 * reduce-motion signal. start() creates the one object, subscribes to changes and then asks for
 * both current values. Replies and change notices pass through reduceMotionFrom(), and only a
 * usable value is emitted. Nothing is remembered or compared, so listeners may hear the same value
 * twice.
 */
#include "Quorvel/Platform/MotionPreference.h"

#include "Quorvel/Platform/PortalSettings.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

namespace Quorvel {

namespace {
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeKey = QStringLiteral("enable-animations");
const QString kdeGlobals = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeKey = QStringLiteral("AnimationDurationFactor");
} // namespace

// The two settings point opposite ways to the result: GNOME's true gives false, while a KDE factor
// of 0 gives true and 0.5 gives false.
std::optional<bool> MotionPreference::reduceMotionFrom(const QString& nameSpace, const QString& key,
                                                       const QVariant& raw) {
    const QVariant value = PortalSettings::unwrap(raw);
    if (nameSpace == gnomeInterface && key == gnomeKey) {
        // Checked strictly, because toBool() would also convert numbers and strings.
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
    // A failed start is not remembered, so a later call tries again.
    if (instance || !QCoreApplication::instance()) return instance;
    if (!QDBusConnection::sessionBus().isConnected()) return nullptr;
    instance = new MotionPreference(QCoreApplication::instance());
    // Subscribing comes before reading, so a change made in between is not missed.
    PortalSettings::connectChanges(instance, SLOT(onSettingChanged(QDBusMessage)));
    instance->read(gnomeInterface, gnomeKey);
    instance->read(kdeGlobals, kdeKey);
    return instance;
}

void MotionPreference::read(const QString& nameSpace, const QString& key) {
    // No portal or no such setting: keep animations on.
    PortalSettings::read(this, nameSpace, key,
                         [this](const QString& ns, const QString& k, const QVariant& v) {
                             if (auto reduce = reduceMotionFrom(ns, k, v))
                                 Q_EMIT reduceMotionChanged(*reduce);
                         });
}

void MotionPreference::onSettingChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // The arguments are the namespace, the key and the new value. Notices about other settings
    // give no value below and are ignored.
    if (args.size() != 3) return;
    if (auto reduce = reduceMotionFrom(args[0].toString(), args[1].toString(), args[2]))
        Q_EMIT reduceMotionChanged(*reduce);
}

} // namespace Quorvel
