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
    // Starts following the desktop setting and feeds it to the animation
    // driver. Asynchronous: never blocks start-up. Safe to call twice.
    static void start();

    // Whether a portal value means "reduce motion"; no value for settings
    // that say nothing about animation.
    static std::optional<bool> reduceMotionFrom(const QString& nameSpace, const QString& key,
                                                const QVariant& value);

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage& message);

private:
    explicit MotionPreference(QObject* parent);
    void read(const QString& nameSpace, const QString& key);
};

} // namespace Quorvel
