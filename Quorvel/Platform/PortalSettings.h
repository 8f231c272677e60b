#pragma once
// The desktop portal's settings interface, as the appearance preferences
// read it: one value by namespace and key, and the change signal.
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

namespace Quorvel::PortalSettings {

// The portal wraps values in one or two variants depending on its version.
QVariant unwrap(QVariant value);

// Asks for one value; `done` runs on `context`'s thread with the unwrapped
// value, and never when the portal or the setting is missing (or `context`
// is gone). The portal is D-Bus activated, so the call may start it.
void read(QObject* context, const QString& nameSpace, const QString& key,
          std::function<void(const QString& nameSpace, const QString& key, const QVariant& value)> done);

// Connects the portal's SettingChanged(namespace, key, value) signal to
// `slot` of `receiver` (a slot taking a QDBusMessage); the callers have
// checked that there is a session bus.
void connectChanges(QObject* receiver, const char* slot);

} // namespace Quorvel::PortalSettings
