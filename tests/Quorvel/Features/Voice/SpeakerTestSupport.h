#pragma once
// What the speaker's tests share: a sound output that plays only when told,
// a tone as the service would stream it, and a speaker wired to a local
// server, a cache folder of the test's own and a given key.
#include "Quorvel/Features/Voice/SpeechOutput.h"
#include "Quorvel/Features/Voice/VoiceSpeaker.h"
#include "Quorvel/Features/Voice/VoiceUsageMeter.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "QuorvelKit/Voice/SpeechAudio.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QtMath>

#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace QuorvelTest {

inline const QString kStreamPath = QStringLiteral("/v1/text-to-speech/wyWA56cQNU2KqUW4eCsI/stream");

// `seconds` of a sine at `hz` as 16-bit little-endian mono PCM at 22,050 Hz.
inline QByteArray tone(double seconds, double hz = 440, double amplitude = 0.5) {
    const int frames = static_cast<int>(seconds * 22'050);
    QByteArray pcm(frames * 2, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i) {
        const auto s =
            static_cast<qint16>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / 22'050.0)));
        pcm[2 * i] = static_cast<char>(s & 0xff);
        pcm[2 * i + 1] = static_cast<char>((s >> 8) & 0xff);
    }
    return pcm;
}

// Every output the speaker made, and what it was given; pieces are heard
// only when the test says so.
struct OutputLog {
    int made = 0;
    int failStarts = 0; // this many starts fail before one succeeds
    int stops = 0;
    std::vector<QByteArray> pieces;
    std::deque<std::function<void()>*> unheard;
};

class ScriptedOutput final : public Quorvel::SpeechOutput {
public:
    explicit ScriptedOutput(std::shared_ptr<OutputLog> log) : log_(std::move(log)) { ++log_->made; }
    bool start() override {
        if (log_->failStarts > 0) {
            --log_->failStarts;
            return false;
        }
        return true;
    }
    void append(const QByteArray& pcm) override {
        log_->pieces.push_back(pcm);
        log_->unheard.push_back(&onPieceHeard);
    }
    void stop() override {
        ++log_->stops;
        std::erase(log_->unheard, &onPieceHeard);
    }
    ~ScriptedOutput() override { std::erase(log_->unheard, &onPieceHeard); }

private:
    std::shared_ptr<OutputLog> log_;
};

// Plays the oldest piece not yet heard; false when none is waiting.
inline bool hearNext(OutputLog& log) {
    if (log.unheard.empty()) return false;
    std::function<void()>* heard = log.unheard.front();
    log.unheard.pop_front();
    if (*heard) (*heard)();
    return true;
}

// Collects what the speaker writes to the log while it lives.
class VoiceLog {
public:
    VoiceLog() {
        lines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.startsWith(QLatin1String("Quorvel voice"))) lines().append(text);
        });
    }
    ~VoiceLog() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList collected;
        return collected;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

struct SpeakerRig {
    QTemporaryDir dir;
    std::unique_ptr<Quorvel::UserDefaults> defaults;
    std::shared_ptr<Quorvel::SpeechCache> cache;
    std::shared_ptr<OutputLog> output = std::make_shared<OutputLog>();
    std::optional<QString> key = QStringLiteral("sk_test_key");
    int keyReads = 0;
    std::unique_ptr<Quorvel::VoiceUsageMeter> meter;
    // Each count the meter took, with the time it was taken.
    std::vector<std::pair<long long, QuorvelKit::Date>> recorded;
    std::vector<bool> speakingChanges;
    int cacheHits() const { return meter->cacheHits(); }
    std::unique_ptr<Quorvel::VoiceSpeaker> speaker;

    explicit SpeakerRig(const QString& host, bool muted = false, bool systemOutput = false) {
        defaults = std::make_unique<Quorvel::UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
        defaults->set(QString::fromLatin1(Quorvel::VoiceSpeaker::kHostKey), host);
        cache = std::make_shared<Quorvel::SpeechCache>(dir.filePath(QStringLiteral("VoiceCache")));
        meter = std::make_unique<Quorvel::VoiceUsageMeter>(*defaults, Quorvel::Clock::shared().now(),
                                                           [] { return QuorvelKit::Calendar("UTC"); });
        QObject::connect(meter.get(), &Quorvel::VoiceUsageMeter::changed, [this] {
            const long long counted = meter->month();
            if (counted != lastMonth_)
                recorded.emplace_back(counted - lastMonth_, Quorvel::Clock::shared().now());
            lastMonth_ = counted;
        });
        Quorvel::VoiceSpeakerSetup setup;
        setup.muted = muted;
        setup.cache = cache;
        if (!systemOutput)
            setup.makeOutput = [log = output] { return std::make_unique<ScriptedOutput>(log); };
        // Read on the cache's queue while the test thread waits in the
        // event loop, so the copy it reads is settled by then.
        setup.loadKey = [this] {
            ++keyReads;
            return key;
        };
        setup.defaults = defaults.get();
        setup.usage = meter.get();
        speaker = std::make_unique<Quorvel::VoiceSpeaker>(std::move(setup));
        speaker->onSpeakingChanged = [this](bool on) { speakingChanges.push_back(on); };
    }
    ~SpeakerRig() {
        speaker.reset();
        cache->waitUntilIdle();
    }
    long long lastMonth_ = 0;

    QString cachePath(const QString& spoken) const {
        return cache->pathFor(
            QString::fromStdString(QuorvelKit::SpeechAudio::cacheKey(spoken.toStdString())));
    }
};

} // namespace QuorvelTest
