#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"

// The skills of revenue. Until they are built, each answers that it is not
// wired up yet.

namespace Quorvel {

QCoro::Task<VoiceAnswer> VoiceSkills::revenue(QuorvelKit::VoicePeriod period, bool compare) {
    Q_UNUSED(period);
    Q_UNUSED(compare);
    co_return notWired();
}

} // namespace Quorvel
