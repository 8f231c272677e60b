#pragma once
// Hangs the assistant from the closed notch: the notch controller takes its
// pointer area and the root view its shape from the same size the voice
// view is drawn at.
#include "Quorvel/Shell/NotchCardSource.h"

namespace Quorvel {

class VoiceCenter;

class VoiceNotchSource : public NotchCardSource {
public:
    explicit VoiceNotchSource(VoiceCenter& voice, QObject* parent = nullptr);

    std::optional<Card> card(QuorvelKit::Size closed, QuorvelKit::Size panel) const override;
    QWidget* makeView(QWidget* parent) override;
    bool escape() override;

private:
    VoiceCenter& voice_;
    mutable QuorvelKit::Size closed_{};
};

} // namespace Quorvel
