#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"

// The skills of reminders, to-dos and the note. Until they are built, each answers that it is not
// wired up yet.

namespace Quorvel {

VoiceAnswer VoiceSkills::addReminder(const std::string& text, std::optional<QuorvelKit::VoiceWhen> due) {
    Q_UNUSED(text);
    Q_UNUSED(due);
    return notWired();
}

VoiceAnswer VoiceSkills::addTodo(const std::string& text) {
    Q_UNUSED(text);
    return notWired();
}

VoiceAnswer VoiceSkills::note(const std::string& text) {
    Q_UNUSED(text);
    return notWired();
}

} // namespace Quorvel
