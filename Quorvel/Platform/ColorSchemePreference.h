#pragma once
// The desktop's light or dark preference: org.freedesktop.appearance
// color-scheme read through the XDG settings portal and followed while the
// program runs. Without a portal (or with "no preference") it reports
// nothing, and windows stay light.
#include <QDBusMessage>
#include <QObject>
#include <QVariant>
#include <optional>

namespace Quorvel {

class ColorSchemePreference : public QObject {
    Q_OBJECT
public:
    // Starts following the portal; darkChanged() reports what it says.
    // Asynchronous. A second call returns the same object; null without an
    // application object or a session bus.
    static ColorSchemePreference* start();

    // 1 is dark, 2 is light; 0 (no preference) and anything else say nothing.
    static std::optional<bool> darkFrom(const QString& nameSpace, const QString& key, const QVariant& value);

Q_SIGNALS:
    void darkChanged(bool dark);

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage& message);

private:
    explicit ColorSchemePreference(QObject* parent);
    void read();
};

} // namespace Quorvel
