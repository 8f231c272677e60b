#pragma once
// The short-lived command-line mode the coding agents' hooks start with
// "--agent-event": it relays one agent event to the running application and
// exits, printing nothing.
#include "QuorvelKit/Agents/AgentHooks.h"

#include <string>
#include <vector>

namespace Quorvel {

// `words`: every word after the first "--agent-event". Returns the words as
// read; relaying the event (standard input, transcript, process walk, the
// D-Bus signal and the chained program) is not built yet, so for now the
// mode only reads its words and returns.
QuorvelKit::AgentHooks::HookArguments runAgentEvent(const std::vector<std::string>& words);

} // namespace Quorvel
