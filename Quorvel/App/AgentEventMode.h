#pragma once
// The short-lived command-line mode the coding agents' hooks start with
// "--agent-event": it builds one agent event from the hook's words, its
// standard input, the end of the conversation log and the process tree,
// relays it to the running application as a D-Bus signal and, when the
// hook chained an earlier notify program after "--then", becomes that
// program. It creates no application object, opens no window, prints
// nothing and always ends with status 0.
#include "QuorvelKit/Agents/AgentEvent.h"
#include "QuorvelKit/Agents/AgentHooks.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvel {

// What the mode takes from the system; tests pass their own.
struct AgentEventSystem {
    std::function<std::optional<std::string>(const char* name)> environment;
    std::function<bool()> inputIsTerminal;
    // Standard input to its end, none beyond the cap.
    std::function<std::optional<std::string>()> readInput;
    std::int32_t parentPid = 0;
    std::string procRoot = "/proc";
    std::function<QuorvelKit::Date()> now;
    std::function<bool(std::string_view json)> send;
    // Replaces the process with argv[0]; returns only when that failed.
    std::function<void(const std::vector<std::string>& argv)> exec;

    static AgentEventSystem real();
};

inline constexpr std::size_t kAgentInputCap = 1u << 20;          // standard input
inline constexpr std::size_t kAgentTranscriptTail = 512u * 1024; // end of the conversation log

// The event the words and the system describe.
QuorvelKit::AgentEvent buildAgentEvent(const QuorvelKit::AgentHooks::HookArguments& words,
                                       const AgentEventSystem& system);

// The mode: `words` are the words after the first "--agent-event".
void runAgentEvent(const std::vector<std::string>& words,
                   const AgentEventSystem& system = AgentEventSystem::real());

// Starts the chained program (a path to an executable file, never looked
// up along PATH) with its words and the JSON word last; returns only when
// nothing was started.
void runChain(const std::vector<std::string>& chain, const std::optional<std::string>& json,
              const AgentEventSystem& system);

} // namespace Quorvel
