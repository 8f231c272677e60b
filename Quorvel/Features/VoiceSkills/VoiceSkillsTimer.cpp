#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"

// The skills of timers and focus. Until they are built, each answers that it is not
// wired up yet.

namespace Quorvel {

VoiceAnswer VoiceSkills::startFocus(std::optional<std::int64_t> minutes) {
    Q_UNUSED(minutes);
    return notWired();
}

VoiceAnswer VoiceSkills::startTimer(std::int64_t seconds) {
    Q_UNUSED(seconds);
    return notWired();
}

VoiceAnswer VoiceSkills::pauseTimer() {
    return notWired();
}

VoiceAnswer VoiceSkills::resumeTimer() {
    return notWired();
}

VoiceAnswer VoiceSkills::stopTimer() {
    return notWired();
}

VoiceAnswer VoiceSkills::timerStatus() {
    return notWired();
}

} // namespace Quorvel
