#pragma once
// The assistant's ear: a live transcription of the microphone while the
// user holds to talk. The recogniser sits behind SpeechAnalysis; this build
// links none, so nothing starts a transcription: stop() gives the empty
// text and cancel() does nothing. The ending of a transcription (what stop
// and cancel do with a running one) is built in full, for a recogniser
// plugged in later and for the tests.
#include "Quorvel/Features/Voice/VoiceSeams.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace Quorvel {

// One running recognition over the microphone: the audio tap, the feeder
// of audio into the recogniser, and the task reading its results.
class SpeechAnalysis {
public:
    virtual ~SpeechAnalysis() = default;
    // Removes the microphone tap and stops the audio engine.
    virtual void stopMicrophone() = 0;
    // Stops feeding audio and tells the recogniser the audio has ended.
    virtual void stopFeeding() = 0;
    virtual void finishInput() = 0;
    // Asks the recogniser for its final results through the end of the
    // input; errors are swallowed.
    virtual QCoro::Task<> finalize() = 0;
    // Drops whatever the recogniser still works on.
    virtual QCoro::Task<> cancelNow() = 0;
    // Stops reading results.
    virtual void cancelResults() = 0;
};

// The state of one transcription. Whatever starts it fills the texts and
// sets resultsDone when the results end.
class LiveTranscription {
public:
    static constexpr double kFinalWait = 1.5; // seconds the final results may take
    static constexpr double kPoll = 0.025;    // how often they are looked for

    LiveTranscription(std::shared_ptr<SpeechAnalysis> analyzer, bool micOn);

    std::function<void(const QString&)> onPartial;
    std::function<void(float)> onLevel;
    bool resultsDone = false;
    QString finalText; // results that are final
    QString guessText; // the latest result not yet final
    bool micOn = false;

    SpeechAnalysis* analyzer() const { return analyzer_.get(); }

    // Ends the transcription and returns what was heard: the final and the
    // pending text joined as they are, spaces and tabs trimmed at both ends.
    // Waits at most kFinalWait for the recogniser's last results, then
    // cancels it and returns what had arrived.
    static QCoro::Task<QString> stop(std::shared_ptr<LiveTranscription> self);
    // Ends the transcription without a result.
    void cancel();

    // The final and pending text as stop() returns them.
    static QString joined(const QString& finalText, const QString& guessText);

private:
    void microphoneOff();
    std::shared_ptr<SpeechAnalysis> analyzer_;
};

class SpeechInput : public SpeechListening {
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<QString> stop() override;
    void cancel() override;

    // Hands a started transcription over (by whatever started it).
    void setSession(std::shared_ptr<LiveTranscription> session) { session_ = std::move(session); }
    bool hasSession() const { return session_ != nullptr; }

private:
    std::shared_ptr<LiveTranscription> session_;
};

// Turns raw microphone levels, fed from the audio thread, into a smoothed
// level delivered on the main thread at most every `interval` seconds.
class LevelGate {
public:
    static constexpr double kInterval = 0.05;
    static constexpr float kSmoothing = 0.35f; // weight of the newest level

    explicit LevelGate(std::function<void(float)> deliver);
    // Any thread. `uptime` is monotonic seconds.
    void feed(float level, double uptime);

private:
    std::function<void(float)> deliver_;
    std::mutex lock_;
    double last_ = -1;
    float smoothed_ = 0;
};

} // namespace Quorvel
