#pragma once
// How long the user has left the keyboard and pointer alone. Desktops say
// it in different ways, tried in this order:
//  - GNOME's compositor: org.gnome.Mutter.IdleMonitor GetIdletime, in
//    milliseconds (a 64-bit unsigned);
//  - the screensaver service of KDE Plasma and others:
//    org.freedesktop.ScreenSaver GetSessionIdleTime, in milliseconds (a
//    32-bit unsigned);
//  - the X server's screen-saver extension, only outside a Wayland session
//    (under Xwayland the X server sees only the input of X windows, so it
//    would call a user typing in Wayland windows idle).
// The route that answered last is asked first next time; a route that stops
// answering hands over to the next. Asked without waiting: refresh() sends
// the question and the reply lands later; seconds() is the last answer.
// Where nothing answers it reports nothing, and callers treat the user as
// present.
#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <optional>

namespace Quorvel {

class UserIdle : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.gnome.Mutter.IdleMonitor";
    static constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
    static constexpr const char* kInterface = "org.gnome.Mutter.IdleMonitor";
    static constexpr const char* kScreenSaverService = "org.freedesktop.ScreenSaver";
    static constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";
    static constexpr const char* kScreenSaverInterface = "org.freedesktop.ScreenSaver";
    static constexpr int kTimeoutMs = 2000;

    enum class Route { idleMonitor, screenSaver, x11 };
    // The X server's reading, in seconds; none when it cannot say.
    using XReading = std::function<std::optional<double>()>;

    // `x11`: the X server's reading; by default this session's display
    // unless the session is Wayland's. Tests pass their own, or nothing to
    // leave the X route out.
    explicit UserIdle(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr,
                      XReading x11 = desktopX11());

    void refresh();
    std::optional<double> seconds() const { return seconds_; }
    // The route of the last answer; none while nothing has answered.
    std::optional<Route> route() const { return route_; }

    // Seconds from a reply's milliseconds; none for a reply of another type.
    static std::optional<double> fromReply(const QVariant& value);
    static std::optional<double> fromScreenSaverReply(const QVariant& value);
    // The X server of this session, or nothing in a Wayland session.
    static XReading desktopX11();

Q_SIGNALS:
    void changed();

private:
    static constexpr int kRoutes = 3;
    void ask(int tried);
    void finish(std::optional<double> seconds, std::optional<Route> route);
    Route routeAt(int tried) const;

    QDBusConnection bus_;
    XReading x11_;
    std::optional<double> seconds_;
    std::optional<Route> route_;
    Route first_ = Route::idleMonitor;
    bool asking_ = false;
};

} // namespace Quorvel
