#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"

// The skills of the calendar. Until they are built, each answers that it is not
// wired up yet.

namespace Quorvel {

VoiceAnswer VoiceSkills::calendarDay(QuorvelKit::VoiceDay day) {
    Q_UNUSED(day);
    return notWired();
}

VoiceAnswer VoiceSkills::calendarNext() {
    return notWired();
}

} // namespace Quorvel
