#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"

// The skills of stocks. Until they are built, each answers that it is not
// wired up yet.

namespace Quorvel {

QCoro::Task<VoiceAnswer> VoiceSkills::stock(std::optional<std::string> symbol) {
    Q_UNUSED(symbol);
    co_return notWired();
}

} // namespace Quorvel
