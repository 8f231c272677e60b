#pragma once
// How long the user has left the keyboard and pointer alone, as the
// desktop's idle monitor on the session bus tells it (GNOME's compositor
// answers org.gnome.Mutter.IdleMonitor GetIdletime in milliseconds). Asked
// without waiting: refresh() sends the question and the reply lands later;
// seconds() is the last answer. Where no monitor answers it reports
// nothing, and callers treat the user as present.
#include <QDBusConnection>
#include <QObject>

#include <optional>

namespace Quorvel {

class UserIdle : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.gnome.Mutter.IdleMonitor";
    static constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
    static constexpr const char* kInterface = "org.gnome.Mutter.IdleMonitor";
    static constexpr int kTimeoutMs = 2000;

    explicit UserIdle(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void refresh();
    std::optional<double> seconds() const { return seconds_; }
    // Seconds from a reply's milliseconds; none for a reply of another type.
    static std::optional<double> fromReply(const QVariant& value);

Q_SIGNALS:
    void changed();

private:
    QDBusConnection bus_;
    std::optional<double> seconds_;
    bool asking_ = false;
};

} // namespace Quorvel
