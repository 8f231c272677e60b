#pragma once
// The voice center's four collaborators. Each is optional: an absent one
// skips its step. All are used on the main thread.
#include "Quorvel/Features/Voice/VoiceAnswer.h"

#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Voice/VoiceIntent.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

namespace Quorvel {

// The ear: a live transcription of the microphone while the user holds to
// talk.
class SpeechListening {
public:
    virtual ~SpeechListening() = default;
    // Whether listening can start now (permissions granted, recogniser
    // present).
    virtual bool isAvailable() const = 0;
    // Ends listening: the final text heard (empty when nothing) and the
    // microphone released.
    virtual QCoro::Task<QString> stop() = 0;
    // Ends listening at once, without a result.
    virtual void cancel() = 0;
};

// The voice: speaks a text and returns at once.
class VoiceSpeaking {
public:
    virtual ~VoiceSpeaking() = default;
    virtual void speak(const QString& text) = 0;
    // Silences any speech at once.
    virtual void stop() = 0;
    // Whether sound is playing now.
    virtual bool isSpeaking() const { return false; }
    // The sentence of the speech service's last failure; never cleared.
    virtual std::optional<QString> offlineReason() const { return std::nullopt; }
    // No key, or the speech service is being left alone after a failure:
    // the answer card marks it.
    virtual bool isOffline() const { return false; }
    // When the speaker comes back by itself, while it is left alone after a
    // failure (none without a key: only a new key brings it back).
    virtual std::optional<QuorvelKit::Date> offlineEnds() const { return std::nullopt; }
    // Gets ready ahead of the first answer (the key is read off the main
    // thread).
    virtual void prepare() {}
    // Called with true when sound starts and with false when it ends; set
    // by the owner.
    std::function<void(bool)> onSpeakingChanged;
};

// The answer for an understood request; never fails.
class VoiceSkillProvider {
public:
    virtual ~VoiceSkillProvider() = default;
    virtual QCoro::Task<VoiceAnswer> answer(QuorvelKit::VoiceIntent intent, QString heard) = 0;
};

// The outcome of asking the on-device model about a request the parser did
// not understand: a rewrite the parser understood, the model's own answer,
// or nothing usable.
struct VoiceModelResult {
    struct Failed {
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    std::variant<QuorvelKit::VoiceIntent, QString, Failed> value = Failed{};

    static VoiceModelResult intent(QuorvelKit::VoiceIntent i) { return {std::move(i)}; }
    static VoiceModelResult text(QString t) { return {std::move(t)}; }
    static VoiceModelResult failed() { return {Failed{}}; }
    friend bool operator==(const VoiceModelResult&, const VoiceModelResult&) = default;
};

class VoiceModelAnswering {
public:
    virtual ~VoiceModelAnswering() = default;
    // True only when the model can answer now.
    virtual bool isAvailable() const = 0;
    virtual QCoro::Task<VoiceModelResult> answer(QString text) = 0;
};

} // namespace Quorvel
