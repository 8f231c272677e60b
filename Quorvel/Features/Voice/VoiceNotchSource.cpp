#include "Quorvel/Features/Voice/VoiceNotchSource.h"

#include "Quorvel/Features/Voice/VoiceCardView.h"
#include "Quorvel/Features/Voice/VoiceCenter.h"
#include "Quorvel/Features/Voice/VoiceLayout.h"

namespace Quorvel {

VoiceNotchSource::VoiceNotchSource(VoiceCenter& voice, QObject* parent, const ToolRegistry* tools)
    : NotchCardSource(parent), voice_(voice), tools_(tools) {
    // The shape changes with the phase and with each answer; the strip's
    // texts and level redraw inside the view without a new size.
    connect(&voice, &VoiceCenter::phaseChanged, this, &NotchCardSource::changed);
    connect(&voice, &VoiceCenter::answerChanged, this, &NotchCardSource::changed);
}

std::optional<NotchCardSource::Card> VoiceNotchSource::card(QuorvelKit::Size closed,
                                                            QuorvelKit::Size panel) const {
    closed_ = closed;
    const VoicePhase phase = voice_.phase();
    const VoiceAnswer* answer = phase == VoicePhase::answer && voice_.answer() ? &*voice_.answer() : nullptr;
    if (phase == VoicePhase::idle || (phase == VoicePhase::answer && !answer)) return std::nullopt;
    const QSizeF size = VoiceLayout::size(phase, answer, QSizeF(closed.width, closed.height),
                                          QSizeF(panel.width, panel.height));
    Card c;
    c.size = {size.width(), size.height()};
    c.shape = answer ? Shape::card : Shape::strip;
    // The strip stays one view from listening to thinking; every answer
    // gets a card of its own.
    c.key = answer ? answer->id().toString() : QStringLiteral("strip");
    return c;
}

QWidget* VoiceNotchSource::makeView(QWidget* parent) {
    return new VoiceNotchView(voice_, QSizeF(closed_.width, closed_.height), parent, tools_);
}

bool VoiceNotchSource::escape() {
    if (voice_.phase() == VoicePhase::idle) return false;
    voice_.cancel();
    return true;
}

} // namespace Quorvel
