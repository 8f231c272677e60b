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
    // Replaces the process with the program at `path`, started with
    // `argv`; returns only when that failed.
    std::function<void(const std::string& path, const std::vector<std::string>& argv)> exec;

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

// Starts the chained program with its words and the JSON word last;
// returns only when nothing was started. A first word with a "/" is the
// program's path; a bare name ("notify-send", "python3") is looked up along
// the hook's PATH as Codex itself would have, skipping entries that are not
// absolute, so the current folder never supplies the program.
void runChain(const std::vector<std::string>& chain, const std::optional<std::string>& json,
              const AgentEventSystem& system);

// The executable file a bare program name stands for along `path` (a
// PATH value), none when no absolute entry holds one.
std::optional<std::string> findOnPath(const std::string& name, std::string_view path);

} // namespace Quorvel
