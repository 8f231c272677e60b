#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"

// The skills of AI limits, resets and tokens. Until they are built, each answers that it is not
// wired up yet.

namespace Quorvel {

QCoro::Task<VoiceAnswer> VoiceSkills::aiLimit(std::optional<QuorvelKit::AgentKind> agent) {
    Q_UNUSED(agent);
    co_return notWired();
}

QCoro::Task<VoiceAnswer> VoiceSkills::aiReset(std::optional<QuorvelKit::AgentKind> agent) {
    Q_UNUSED(agent);
    co_return notWired();
}

QCoro::Task<VoiceAnswer> VoiceSkills::aiTokens(std::optional<QuorvelKit::AgentKind> agent, QuorvelKit::VoicePeriod period) {
    Q_UNUSED(agent);
    Q_UNUSED(period);
    co_return notWired();
}

} // namespace Quorvel
