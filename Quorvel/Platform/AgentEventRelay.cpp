/*
 * Subscribes to the agent-event signal on the session bus and passes each payload within the size
 * cap on as `received`. start() connects the bus to onEvent(), which hands over to deliver().
 */
#include "Quorvel/Platform/AgentEventRelay.h"

#include <QDBusConnection>

namespace Quorvel {

AgentEventRelay::AgentEventRelay(QObject* parent) : QObject(parent) {}

bool AgentEventRelay::start() {
    if (listening_) return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    listening_ = bus.connect(QString(), QString::fromLatin1(AgentEventBus::kPath),
                             QString::fromLatin1(AgentEventBus::kInterface),
                             QString::fromLatin1(AgentEventBus::kMember), this, SLOT(onEvent(QString)));
    return listening_;
}

void AgentEventRelay::onEvent(const QString& payload) {
    deliver(payload);
}

void AgentEventRelay::deliver(const QString& payload) {
    // UTF-16 length bounds the UTF-8 size from below; check both cheaply.
    if (payload.size() > AgentEventBus::kMaxPayloadBytes) return;
    // Needed for non-ASCII text: 6000 characters of three UTF-8 bytes each pass the first check
    // but make 18000 bytes, over the cap of 16384.
    if (payload.toUtf8().size() > AgentEventBus::kMaxPayloadBytes) return;
    Q_EMIT received(payload);
}

} // namespace Quorvel
