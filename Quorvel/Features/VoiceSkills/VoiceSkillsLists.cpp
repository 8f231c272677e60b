#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"

// The skills of the reminder and to-do lists. Until they are built, each answers that it is not
// wired up yet.

namespace Quorvel {

QCoro::Task<VoiceAnswer> VoiceSkills::listReminders() {
    co_return notWired();
}

VoiceAnswer VoiceSkills::listTodos() {
    return notWired();
}

} // namespace Quorvel
