#pragma once
// The assistant's orb: a glowing sphere whose colour and swell follow what
// the assistant is doing and how loud the voice is.
#include <QRectF>

class QPainter;

namespace Quorvel {

struct VoiceOrb {
    enum class State { still, listening, thinking, speaking };
    State state = State::still;
    float level = 0; // 0 … 1
    double size = 18;

    // Draws the orb centred in `rect` at its size.
    void paint(QPainter& painter, const QRectF& rect) const;
};

} // namespace Quorvel
