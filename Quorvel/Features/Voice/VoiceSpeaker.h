#pragma once
// Speaks the assistant's answers aloud. A text is rewritten for speech,
// played from the speech cache when the same sentence was spoken before,
// and otherwise streamed from the text-to-speech service as raw 16-bit PCM,
// each piece played as soon as it arrives. Characters sent are counted in
// the usage meter; a failing service is left alone for a while (the
// offline window) and its sentence kept in `offlineReason()`.
//
// Everything runs on the main thread. Every utterance has a generation
// number; `speak` and `stop` advance it, and work that carries an older
// number (a late piece, a lookup, a stream's end) changes nothing.
#include "Quorvel/Features/Voice/SpeechCache.h"
#include "Quorvel/Features/Voice/SpeechOutput.h"
#include "Quorvel/Features/Voice/VoiceSeams.h"
#include "QuorvelKit/Base/Calendar.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

namespace Quorvel {

class UserDefaults;
class VoiceUsageMeter;

struct VoiceSpeakerSetup {
    // Logs how much it would say instead of calling the service.
    bool muted = false;
    // Defaults: the cache in the support folder, the sound server's
    // output, the key from the keyring, the standard settings.
    std::shared_ptr<SpeechCache> cache;
    SpeechOutputFactory makeOutput;
    // Runs on the cache's queue, off the main thread: it may block on
    // the keyring.
    std::function<std::optional<QString>()> loadKey;
    UserDefaults* defaults = nullptr;
    // Counts the characters sent once a stream completed and the answers
    // played from the cache; nothing is counted when none is given.
    VoiceUsageMeter* usage = nullptr;
};

class VoiceSpeaker : public QObject, public VoiceSpeaking {
    Q_OBJECT

public:
    // The service's address is the setting "voice.speech.host", an https
    // address or plain http to this computer only (the key never travels
    // in clear), with the public host as default.
    static constexpr const char* kHostKey = "voice.speech.host";
    static constexpr const char* kDefaultHost = "https://api.elevenlabs.io";
    // The key is read again after this long, so a key imported while the
    // program runs is picked up.
    static constexpr double kKeyRefreshSeconds = 60;

    using Setup = VoiceSpeakerSetup;

    explicit VoiceSpeaker(Setup setup = {}, QObject* parent = nullptr);
    ~VoiceSpeaker() override;

    // Stops what is playing, then rewrites `text` for speech and speaks it.
    // Returns at once.
    void speak(const QString& text) override;
    // Silences the speaker at once and abandons the current utterance.
    void stop() override;
    // Reads the key off the main thread ahead of the first answer.
    void prepare() override;

    // onSpeakingChanged is called with true when the first piece of an
    // utterance is queued for playback and with false when the utterance
    // ends or is stopped.
    bool isSpeaking() const override { return isSpeaking_; }
    // The sentence of the service's last failure; never cleared.
    std::optional<QString> offlineReason() const override { return offlineReason_; }
    // No key, or inside the offline window.
    bool isOffline() const override;
    std::optional<QuorvelKit::Date> offlineEnds() const override;

    QuorvelKit::Date offlineUntil() const { return offlineUntil_; }
    QuorvelKit::Date askedAt() const { return askedAt_; }
    int generation() const { return generation_; }
    int pending() const { return pending_; }
    bool keyLoaded() const { return keyLoaded_; }
    SpeechCache& cache() { return *cache_; }

    // The request's pieces, open for tests.
    static QUrl host(UserDefaults& defaults);
    static QUrl streamUrl(const QUrl& host);
    static QByteArray requestBody(const QString& spoken);

Q_SIGNALS:
    void speakingChanged(bool speaking);
    void offlineChanged();

private:
    enum class StreamEnd { done, http, network, cancelled };
    struct Lookup;

    void begin(int generation, const std::string& spoken, const QString& cacheKey, Lookup lookup);
    static QCoro::Task<> fetch(QPointer<VoiceSpeaker> self, QString spoken, QString key, QString cacheKey,
                               int generation);
    static bool enqueue(const QPointer<VoiceSpeaker>& self, const std::string& piece, int generation);
    void ended(int generation, StreamEnd end, int status, const QByteArray& body, const QString& spoken,
               const QString& cacheKey, const std::optional<QByteArray>& audio);
    void play(const QByteArray& audio, int generation);
    void piecePlayed(int generation);
    void finish(int generation);
    void fail(int status, const QString& body);
    void goOffline(const QString& reason, double seconds);
    void dropOutput();
    void setSpeaking(bool speaking);
    bool keyNeeded() const;
    void acceptKey(std::optional<QString> key);

    bool isSpeaking_ = false;
    std::optional<QString> offlineReason_;
    bool muted_ = false;
    std::shared_ptr<SpeechCache> cache_;
    SpeechOutputFactory makeOutput_;
    std::function<std::optional<QString>()> loadKey_;
    UserDefaults* defaults_ = nullptr;
    VoiceUsageMeter* usage_ = nullptr;
    std::unique_ptr<SpeechOutput> output_;
    QPointer<QNetworkReply> reply_;
    int generation_ = 0;
    int pending_ = 0;
    bool streamDone_ = false;
    QuorvelKit::Date offlineUntil_ = QuorvelKit::Date::fromUnix(0);
    QuorvelKit::Date lastPrepare_ = QuorvelKit::Date::fromUnix(0);
    std::optional<QString> apiKey_;
    bool keyLoaded_ = false;
    bool keyLoading_ = false;
    QuorvelKit::Date askedAt_ = QuorvelKit::Date::fromUnix(0);
};

} // namespace Quorvel
