#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"

// The skills of agent status. Until they are built, each answers that it is not
// wired up yet.

namespace Quorvel {

VoiceAnswer VoiceSkills::agentStatus(std::optional<QuorvelKit::AgentKind> agent) {
    Q_UNUSED(agent);
    return notWired();
}

} // namespace Quorvel
