/*
 * Ends a running transcription and smooths microphone levels. SpeechInput moves its session out
 * before ending it, so a second stop() or cancel() finds none. LiveTranscription then closes the
 * input and either polls resultsDone up to a deadline or drops the results. LevelGate works apart
 * from them, taking levels under a lock and posting them to the main thread.
 */
#include "Quorvel/Features/Voice/SpeechInput.h"

#include "Quorvel/Features/Voice/VoiceWait.h"
#include "Quorvel/Foundation/Clock.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace Quorvel {

namespace {
// Runs the recogniser's finishing on its own; its errors are its own.
QCoro::Task<> finalizeDetached(std::shared_ptr<SpeechAnalysis> analyzer) {
    if (analyzer) co_await analyzer->finalize();
}
QCoro::Task<> cancelDetached(std::shared_ptr<SpeechAnalysis> analyzer) {
    if (analyzer) co_await analyzer->cancelNow();
}
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
} // namespace

LiveTranscription::LiveTranscription(std::shared_ptr<SpeechAnalysis> analyzer, bool micOn)
    : micOn(micOn), analyzer_(std::move(analyzer)) {}

// Adds no space between the parts: " hi" and " there " give "hi there". Text that is all blanks
// gives the empty string.
QString LiveTranscription::joined(const QString& finalText, const QString& guessText) {
    const QString text = finalText + guessText;
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

void LiveTranscription::microphoneOff() {
    if (!micOn) return;
    micOn = false;
    if (analyzer_) analyzer_->stopMicrophone();
}

// Takes self by value, so the session outlives the waits although SpeechInput has already let go
// of it.
QCoro::Task<QString> LiveTranscription::stop(std::shared_ptr<LiveTranscription> self) {
    self->microphoneOff();
    // A copy of its own, since cancel() may empty analyzer_ while this sleeps.
    std::shared_ptr<SpeechAnalysis> analyzer = self->analyzer_;
    if (analyzer) {
        analyzer->stopFeeding();
        analyzer->finishInput();
        // Not awaited: once it suspends, a slow finalize() cannot hold up the deadline below.
        finalizeDetached(analyzer);
    }
    // Started at 10.0 s, the wait ends at about 11.5 s, after at most some 60 polls.
    const double deadline = Clock::shared().uptime() + kFinalWait;
    while (!self->resultsDone) {
        if (Clock::shared().uptime() >= deadline) break;
        co_await VoiceWait::sleep(kPoll);
    }
    if (!self->resultsDone) {
        if (self->analyzer_) co_await self->analyzer_->cancelNow();
        if (analyzer) analyzer->cancelResults();
    }
    self->analyzer_.reset();
    co_return joined(self->finalText, self->guessText);
}

void LiveTranscription::cancel() {
    microphoneOff();
    std::shared_ptr<SpeechAnalysis> analyzer = std::move(analyzer_);
    analyzer_.reset();
    if (!analyzer) return;
    analyzer->stopFeeding();
    analyzer->finishInput();
    analyzer->cancelResults();
    cancelDetached(analyzer);
}

QCoro::Task<QString> SpeechInput::stop() {
    std::shared_ptr<LiveTranscription> session = std::move(session_);
    session_.reset();
    if (!session) co_return QString();
    co_return co_await LiveTranscription::stop(session);
}

void SpeechInput::cancel() {
    std::shared_ptr<LiveTranscription> session = std::move(session_);
    session_.reset();
    if (session) session->cancel();
}

LevelGate::LevelGate(std::function<void(float)> deliver) : deliver_(std::move(deliver)) {}

void LevelGate::feed(float level, double uptime) {
    float out = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const float clamped = level > 0 ? std::min(level, 1.0f) : 0.0f; // NaN reads as silence
        // From 0, two levels of 1 give 0.35 and then 0.5775. Levels that are not delivered count
        // too.
        smoothed_ = smoothed_ + kSmoothing * (clamped - smoothed_);
        // A negative last_ means nothing was delivered yet, so the first level passes at once.
        if (last_ >= 0 && uptime - last_ < kInterval) return;
        last_ = uptime;
        out = smoothed_;
    }
    if (!deliver_) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // The posted call carries its own copy, so it does not need the gate to exist when it runs.
    auto deliver = deliver_;
    QMetaObject::invokeMethod(
        app, [deliver, out] { deliver(out); }, Qt::QueuedConnection);
}

} // namespace Quorvel
