#include "Quorvel/Platform/UserIdle.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaType>
#include <QPointer>
#include <QVariant>

namespace Quorvel {

UserIdle::UserIdle(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

std::optional<double> UserIdle::fromReply(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<qulonglong>()) return std::nullopt;
    return static_cast<double>(value.toULongLong()) / 1000.0;
}

void UserIdle::refresh() {
    // One question at a time: a monitor that hangs costs one time-out, not
    // a pile of them.
    if (asking_ || !bus_.isConnected()) return;
    asking_ = true;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("GetIdletime"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        asking_ = false;
        std::optional<double> answer;
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1)
            answer = fromReply(reply.arguments().front());
        if (answer == seconds_) return;
        seconds_ = answer;
        Q_EMIT changed();
    });
}

} // namespace Quorvel
