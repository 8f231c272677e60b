/*
 * Turns the portal's colour scheme setting into darkChanged() signals. start() creates the one
 * follower, subscribes to changes and then requests the current value. Both the read reply and
 * later change messages pass through darkFrom(), so an unrelated or unusable setting emits
 * nothing.
 */
#include "Quorvel/Platform/ColorSchemePreference.h"

#include "Quorvel/Platform/PortalSettings.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

namespace Quorvel {

namespace {
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");
} // namespace

std::optional<bool> ColorSchemePreference::darkFrom(const QString& nameSpace, const QString& key,
                                                    const QVariant& raw) {
    if (nameSpace != appearance || key != colorScheme) return std::nullopt;
    // The value may arrive wrapped, and the type test below needs the number itself.
    const QVariant value = PortalSettings::unwrap(raw);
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
    // A null result is not final: a later call tries again once an application object and a bus
    // exist.
    if (instance || !QCoreApplication::instance()) return instance;
    if (!QDBusConnection::sessionBus().isConnected()) return nullptr;
    instance = new ColorSchemePreference(QCoreApplication::instance());
    // Subscribed before reading, so a change made while the read is pending is not missed.
    PortalSettings::connectChanges(instance, SLOT(onSettingChanged(QDBusMessage)));
    instance->read();
    return instance;
}

void ColorSchemePreference::read() {
    // No portal: stay light.
    PortalSettings::read(this, appearance, colorScheme,
                         [this](const QString& ns, const QString& key, const QVariant& v) {
                             if (auto dark = darkFrom(ns, key, v)) Q_EMIT darkChanged(*dark);
                         });
}

void ColorSchemePreference::onSettingChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // Namespace, key and value, in that order; a message of another length is ignored.
    if (args.size() != 3) return;
    if (auto dark = darkFrom(args[0].toString(), args[1].toString(), args[2])) Q_EMIT darkChanged(*dark);
}

} // namespace Quorvel
