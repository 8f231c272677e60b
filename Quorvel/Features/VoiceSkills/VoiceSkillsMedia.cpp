#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"

// The skills of media and now playing. Until they are built, each answers that it is not
// wired up yet.

namespace Quorvel {

VoiceAnswer VoiceSkills::media(QuorvelKit::VoiceMediaCommand command) {
    Q_UNUSED(command);
    return notWired();
}

VoiceAnswer VoiceSkills::nowPlaying() {
    return notWired();
}

} // namespace Quorvel
