#include "Quorvel/App/AgentEventMode.h"

namespace Quorvel {

QuorvelKit::AgentHooks::HookArguments runAgentEvent(const std::vector<std::string>& words) {
    return QuorvelKit::AgentHooks::parseHookArguments(words);
}

} // namespace Quorvel
