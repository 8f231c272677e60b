#pragma once
// The relay between the short-lived hook process and the running
// application: one D-Bus signal on the user's session bus (path
// /app/quorvel, interface app.quorvel.Agent, member Event) carrying one
// agent event's JSON. Any process of the user can send it, so the receiver
// drops payloads over the size cap; the event's own decoder checks the rest.
#include "Quorvel/Platform/AgentEventBus.h"

#include <QObject>
#include <QString>

namespace Quorvel {

class AgentEventRelay : public QObject {
    Q_OBJECT
public:
    explicit AgentEventRelay(QObject* parent = nullptr);
    // Listens on the session bus; false when there is no bus to listen on.
    bool start();
    bool listening() const { return listening_; }

    // What the signal handler does with a payload: emits `received` when it
    // is within the cap.
    void deliver(const QString& payload);

Q_SIGNALS:
    void received(const QString& json);

private Q_SLOTS:
    void onEvent(const QString& payload);

private:
    bool listening_ = false;
};

} // namespace Quorvel
