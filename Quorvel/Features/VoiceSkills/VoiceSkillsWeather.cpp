#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"

// The skills of the weather. Until they are built, each answers that it is not
// wired up yet.

namespace Quorvel {

QCoro::Task<VoiceAnswer> VoiceSkills::weather(QuorvelKit::VoiceDay day, QuorvelKit::VoiceWeatherFocus focus) {
    Q_UNUSED(day);
    Q_UNUSED(focus);
    co_return notWired();
}

} // namespace Quorvel
