#pragma once
// Where the speaker's audio goes: 16-bit signed mono PCM at 22,050 Hz,
// appended piece by piece while it plays. The output tells, piece by piece
// and in order, when each one has been heard. One output lives for one
// utterance: it is made at the utterance's first piece and dropped at its
// end, so nothing holds the sound device while the assistant is silent.
#include <QByteArray>

#include <functional>
#include <memory>

namespace Quorvel {

class SpeechOutput {
public:
    virtual ~SpeechOutput() = default;
    // Opens the sound device; false when there is none or it refuses the
    // format (the speaker then loses that piece and tries again with the
    // next one).
    [[nodiscard]] virtual bool start() = 0;
    // Queues a piece of whole samples behind what is already queued.
    virtual void append(const QByteArray& pcm) = 0;
    // Silences at once and drops whatever is queued; no piece is reported
    // heard afterwards.
    virtual void stop() = 0;
    // Called on the main thread once for each appended piece, in order,
    // when its last sample has been played.
    std::function<void()> onPieceHeard;
};

using SpeechOutputFactory = std::function<std::unique_ptr<SpeechOutput>()>;

// The sound server's default output through Qt Multimedia.
std::unique_ptr<SpeechOutput> makeSystemSpeechOutput();

} // namespace Quorvel
