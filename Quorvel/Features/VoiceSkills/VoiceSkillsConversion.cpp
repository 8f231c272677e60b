#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"

// The skills of conversion and the clipboard. Until they are built, each answers that it is not
// wired up yet.

namespace Quorvel {

VoiceAnswer VoiceSkills::convert(double value, const std::string& from, const std::string& to) {
    Q_UNUSED(value);
    Q_UNUSED(from);
    Q_UNUSED(to);
    return notWired();
}

VoiceAnswer VoiceSkills::clipboardFind(const std::string& query) {
    Q_UNUSED(query);
    return notWired();
}

VoiceAnswer VoiceSkills::clipboardLast() {
    return notWired();
}

} // namespace Quorvel
