#include "Quorvel/Features/Voice/VoiceAnswer.h"

namespace Quorvel {

VoiceAnswer::VoiceAnswer(QString text, Fields f)
    : intent(std::move(f.intent)), tool(f.tool), text(std::move(text)), spoken(std::move(f.spoken)),
      detail(std::move(f.detail)), card(std::move(f.card)), chips(std::move(f.chips)), tone(f.tone),
      source(f.source), undo(std::move(f.undo)), undoneText(std::move(f.undoneText)),
      confirm(std::move(f.confirm)), seconds(f.seconds), id_(QUuid::createUuid()) {
    // A tool the builder names wins; without one, the intent's.
    if (!tool && intent) tool = intent->tool();
}

} // namespace Quorvel
