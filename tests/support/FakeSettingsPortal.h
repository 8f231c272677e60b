#pragma once
// A stand-in for the desktop's settings portal on the test session's bus:
// it answers Read for one setting, and the tests send SettingChanged for it
// as the desktop would.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariant>

namespace QuorvelTest {

inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kPortalInterface = QStringLiteral("org.freedesktop.portal.Settings");

// Answers Read(group, key) with `value`, wrapped twice as older portals do,
// and NotFound for every other setting.
class FakeSettingsPortal : public QDBusVirtualObject {
public:
    FakeSettingsPortal(QString group, QString key, QVariant value);

    QVariant value;
    int reads = 0; // Read calls for any setting

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QString group_;
    QString key_;
};

// The portal's signal that a setting now has `value`.
QDBusMessage portalSettingChanged(const QString& group, const QString& key, const QVariant& value);

} // namespace QuorvelTest
