#pragma once
// The agent-event signal on the user's session bus, as the hook process
// sends it. Free of Qt: the `quorvel` launcher relays events without it.
#include <string_view>

namespace Quorvel {

namespace AgentEventBus {
inline constexpr const char* kPath = "/app/quorvel";
inline constexpr const char* kInterface = "app.quorvel.Agent";
inline constexpr const char* kMember = "Event";
// An event is a few hundred bytes; the cap leaves room for long names.
inline constexpr int kMaxPayloadBytes = 16 * 1024;
} // namespace AgentEventBus

// Sends the signal from the hook process: plain libdbus, no Qt event loop.
// False when the bus is not reachable or the payload is not UTF-8.
bool sendAgentEventSignal(std::string_view json);

} // namespace Quorvel
