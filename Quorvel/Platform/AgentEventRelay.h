#pragma once
// The relay between the short-lived hook process and the running
// application: one D-Bus signal on the user's session bus (path
// /app/quorvel, interface app.quorvel.Agent, member Event) carrying one
// agent event's JSON. Any process of the user can send it, so the receiver
// drops payloads over the size cap; the event's own decoder checks the rest.
#include <QObject>
#include <QString>

#include <string_view>

namespace Quorvel {

namespace AgentEventBus {
inline constexpr const char* path = "/app/quorvel";
inline constexpr const char* interface = "app.quorvel.Agent";
inline constexpr const char* member = "Event";
// An event is a few hundred bytes; the cap leaves room for long names.
inline constexpr int maxPayloadBytes = 16 * 1024;
} // namespace AgentEventBus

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

// Sends the signal from the hook process: plain libdbus, no Qt event loop.
// False when the bus is not reachable or the payload is not UTF-8.
bool sendAgentEventSignal(std::string_view json);

} // namespace Quorvel
