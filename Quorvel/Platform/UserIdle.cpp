/*
 * Finds the idle time by walking a ring of three routes. refresh() sets asking_ and starts ask(0);
 * a route without a usable answer calls ask() with the next count, and finish() ends the walk by
 * clearing asking_, storing the result and emitting changed() if the seconds differ. With the X
 * route, or with no bus, the walk can end inside refresh() itself, so changed() may fire before
 * refresh() returns.
 */
#include "Quorvel/Platform/UserIdle.h"
#include "Quorvel/Platform/X11/X11IdleTime.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaType>
#include <QPointer>
#include <QVariant>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace Quorvel {

UserIdle::UserIdle(QDBusConnection bus, QObject* parent, XReading x11)
    : QObject(parent), bus_(std::move(bus)), x11_(std::move(x11)) {}

std::optional<double> UserIdle::fromReply(const QVariant& value) {
    // The type must match exactly: a reply of another integer width yields nothing instead of
    // being converted, which sends ask() on to the next route.
    if (value.metaType() != QMetaType::fromType<qulonglong>()) return std::nullopt;
    return static_cast<double>(value.toULongLong()) / 1000.0;
}

std::optional<double> UserIdle::fromScreenSaverReply(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<uint>()) return std::nullopt;
    return static_cast<double>(value.toUInt()) / 1000.0;
}

UserIdle::XReading UserIdle::desktopX11() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Either variable is enough to rule X out, but an empty WAYLAND_DISPLAY counts as unset. The
    // empty function returned here makes ask() skip the X route.
    if ((type && std::string_view(type) == "wayland") || (wayland && *wayland)) return {};
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return {};
    // Shared because std::function needs a copyable callable; the reader lives as long as the last
    // copy.
    auto reader = std::make_shared<X11IdleTime>();
    return [reader] { return reader->seconds(); };
}

UserIdle::Route UserIdle::routeAt(int tried) const {
    // With first_ at screenSaver (1), tried 0, 1, 2 gives 1, 2, 0: screenSaver, x11, idleMonitor.
    return static_cast<Route>((static_cast<int>(first_) + tried) % kRoutes);
}

void UserIdle::refresh() {
    // One question at a time: a monitor that hangs costs one time-out, not
    // a pile of them.
    if (asking_) return;
    asking_ = true;
    ask(0);
}

void UserIdle::ask(int tried) {
    if (tried >= kRoutes) {
        // Clears the stored seconds and route, while first_ keeps its value for the next round.
        finish(std::nullopt, std::nullopt);
        return;
    }
    const Route route = routeAt(tried);
    if (route == Route::x11) {
        std::optional<double> answer = x11_ ? x11_() : std::nullopt;
        if (answer)
            finish(answer, route);
        else
            ask(tried + 1);
        return;
    }
    if (!bus_.isConnected()) {
        ask(tried + 1);
        return;
    }
    const bool monitor = route == Route::idleMonitor;
    QDBusMessage call =
        monitor
            ? QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                             QString::fromLatin1(kInterface), QStringLiteral("GetIdletime"))
            : QDBusMessage::createMethodCall(
                  QString::fromLatin1(kScreenSaverService), QString::fromLatin1(kScreenSaverPath),
                  QString::fromLatin1(kScreenSaverInterface), QStringLiteral("GetSessionIdleTime"));
    // Never start a service just to ask it.
    call.setAutoStartService(false);
    // Child of this object, so a call still pending when it is destroyed never reaches the lambda.
    // A time-out arrives as an error message and moves on to the next route.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, tried, monitor, route](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                std::optional<double> answer;
                const QDBusMessage reply = w->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1)
                    answer = monitor ? fromReply(reply.arguments().front())
                                     : fromScreenSaverReply(reply.arguments().front());
                if (answer)
                    finish(answer, route);
                else
                    ask(tried + 1);
            });
}

void UserIdle::finish(std::optional<double> seconds, std::optional<Route> route) {
    // Cleared before the signal, so a slot on changed() can call refresh() again.
    asking_ = false;
    route_ = route;
    if (route) first_ = *route;
    if (seconds == seconds_) return;
    seconds_ = seconds;
    Q_EMIT changed();
}

} // namespace Quorvel
