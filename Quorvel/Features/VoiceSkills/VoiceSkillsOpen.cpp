#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"

// The skills of open, stop and Shortcuts. Until they are built, each answers that it is not
// wired up yet.

namespace Quorvel {

QCoro::Task<VoiceAnswer> VoiceSkills::runShortcut(const std::string& name) {
    Q_UNUSED(name);
    co_return notWired();
}

VoiceAnswer VoiceSkills::open(QuorvelKit::ToolID tool) {
    Q_UNUSED(tool);
    return notWired();
}

VoiceAnswer VoiceSkills::stop() {
    return notWired();
}

} // namespace Quorvel
