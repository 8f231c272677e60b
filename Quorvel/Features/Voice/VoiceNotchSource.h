#pragma once
// Hangs the assistant from the closed notch: the notch controller takes its
// pointer area and the root view its shape from the same size the voice
// view is drawn at.
#include "Quorvel/Shell/NotchCardSource.h"

namespace Quorvel {

class ToolRegistry;
class VoiceCenter;

class VoiceNotchSource : public NotchCardSource {
public:
    // `tools` is the registry a widget answer finds its tool's Home card in.
    explicit VoiceNotchSource(VoiceCenter& voice, QObject* parent = nullptr,
                              const ToolRegistry* tools = nullptr);

    std::optional<Card> card(QuorvelKit::Size closed, QuorvelKit::Size panel) const override;
    QWidget* makeView(QWidget* parent) override;
    bool escape() override;

private:
    VoiceCenter& voice_;
    const ToolRegistry* tools_ = nullptr;
    mutable QuorvelKit::Size closed_{};
};

} // namespace Quorvel
