#pragma once
// Reduce Motion from the desktop: the "enable animations" setting read
// through the XDG settings portal (GNOME's enable-animations, KDE's
// animation duration factor), followed while the program runs. Without a
// portal, animations stay on.
#include <QDBusMessage>
#include <QObject>
#include <QVariant>
#include <optional>

namespace Quorvel {

class MotionPreference : public QObject {
    Q_OBJECT
public:
    // Starts following the desktop setting; reduceMotionChanged() reports
    // it. Asynchronous: never blocks start-up. A second call returns the
    // same object; null without an application object or a session bus.
    static MotionPreference* start();

    // Whether a portal value means "reduce motion"; no value for settings
    // that say nothing about animation.
    static std::optional<bool> reduceMotionFrom(const QString& nameSpace, const QString& key,
                                                const QVariant& value);

Q_SIGNALS:
    // What the desktop says, each time it says it.
    void reduceMotionChanged(bool reduce);

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage& message);

private:
    explicit MotionPreference(QObject* parent);
    void read(const QString& nameSpace, const QString& key);
};

} // namespace Quorvel
