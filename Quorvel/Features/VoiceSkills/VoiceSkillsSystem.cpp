#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"

// The skills of the system monitor. Until they are built, each answers that it is not
// wired up yet.

namespace Quorvel {

QCoro::Task<VoiceAnswer> VoiceSkills::system(QuorvelKit::VoiceSystemQuery query) {
    Q_UNUSED(query);
    co_return notWired();
}

} // namespace Quorvel
