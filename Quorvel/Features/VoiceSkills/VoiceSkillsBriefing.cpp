#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"

// The skills of the daily briefing. Until they are built, each answers that it is not
// wired up yet.

namespace Quorvel {

QCoro::Task<VoiceAnswer> VoiceSkills::briefing() {
    co_return notWired();
}

} // namespace Quorvel
