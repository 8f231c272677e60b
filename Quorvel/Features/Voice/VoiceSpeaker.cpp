/*
 * Speaks a text from cached audio or from an ElevenLabs stream that is played while it arrives.
 * speak() ends the current utterance and looks up cache and key off the main thread; begin() then
 * plays the cached audio or starts fetch(), whose pieces reach play() through enqueue().
 * generation_ ties this together: callbacks and coroutines carry the number they started with and
 * give up once it is out of date. An utterance finishes when the stream is done and pending_ is
 * down to zero, whichever comes last.
 */
#include "Quorvel/Features/Voice/VoiceSpeaker.h"

#include "Quorvel/Features/Voice/VoiceKey.h"
#include "Quorvel/Foundation/HeaderValue.h"
#include "Quorvel/Features/Voice/VoiceUsageMeter.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/SerialQueue.h"
#include "Quorvel/Foundation/ServiceHost.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Foundation/WebGet.h"
#include "QuorvelKit/Base/UnicodeText.h"
#include "QuorvelKit/Voice/SpeechAudio.h"
#include "QuorvelKit/Voice/SpokenText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include <chrono>

Q_LOGGING_CATEGORY(lcVoice, "quorvel.voice")

namespace Quorvel {

namespace SA = QuorvelKit::SpeechAudio;

namespace {

// The start of an error reply kept for its sentence.
constexpr qsizetype kErrorBodyBytes = 2'000;
constexpr int kTimeoutMs = 60'000;

QuorvelKit::Date now() {
    return Clock::shared().now();
}

// A 200 reply must be audio: a text or JSON body (a proxy's page, an
// error object) is a failure, never played or cached.
bool isAudio(const QNetworkReply& reply) {
    const QString type = reply.header(QNetworkRequest::ContentTypeHeader).toString().trimmed().toLower();
    // Parameters are cut off first: "Application/JSON; charset=utf-8" becomes "application/json"
    // and is refused. A reply without a content type passes as audio.
    const QString mime = type.section(QLatin1Char(';'), 0, 0).trimmed();
    if (mime.startsWith(QLatin1String("text/"))) return false;
    if (mime == QLatin1String("application/json") || mime.endsWith(QLatin1String("+json"))) return false;
    return true;
}

} // namespace

// What one trip to the cache queue brings back. keyRead tells a key that was looked for and not
// found from one that was not looked for.
struct VoiceSpeaker::Lookup {
    std::optional<QByteArray> audio;
    bool keyRead = false;
    std::optional<QString> key;
};

VoiceSpeaker::VoiceSpeaker(Setup setup, QObject* parent)
    : QObject(parent), muted_(setup.muted), cache_(std::move(setup.cache)),
      makeOutput_(std::move(setup.makeOutput)), loadKey_(std::move(setup.loadKey)), defaults_(setup.defaults),
      usage_(setup.usage) {
    if (!cache_) cache_ = std::make_shared<SpeechCache>();
    if (!makeOutput_) makeOutput_ = makeSystemSpeechOutput;
    if (!loadKey_) loadKey_ = [] { return loadVoiceKey(); };
}

VoiceSpeaker::~VoiceSpeaker() {
    // Raised first, because abort() can resume fetch() at once. QPointers to this object are
    // cleared later, in the QObject destructor, so the generation is what stops fetch() here.
    ++generation_;
    if (reply_) reply_->abort();
    if (output_) output_->stop();
}

// Also true before the first key has been accepted.
bool VoiceSpeaker::isOffline() const {
    return !apiKey_ || now() < offlineUntil_;
}

// The window runs out by the clock, without a signal at that moment; this time tells the caller
// when to look again.
std::optional<QuorvelKit::Date> VoiceSpeaker::offlineEnds() const {
    if (apiKey_ && now() < offlineUntil_) return offlineUntil_;
    return std::nullopt;
}

// The key is read again once the last one accepted is kKeyRefreshSeconds old, so a key changed in
// the keyring is picked up without a restart. A read already under way is not doubled.
bool VoiceSpeaker::keyNeeded() const {
    return !keyLoading_ && (!keyLoaded_ || now().secondsSince(lastPrepare_) >= kKeyRefreshSeconds);
}

// An empty result clears the earlier key. The signal depends on isOffline() before and after: a
// key that arrives during an offline window changes nothing visible, since the window stays.
void VoiceSpeaker::acceptKey(std::optional<QString> key) {
    const bool wasOffline = isOffline();
    apiKey_ = std::move(key);
    keyLoaded_ = true;
    keyLoading_ = false;
    lastPrepare_ = now();
    if (wasOffline != isOffline()) Q_EMIT offlineChanged();
}

void VoiceSpeaker::prepare() {
    if (!keyNeeded()) return;
    keyLoading_ = true;
    // The loader is copied into the job, so the work off the main thread doesn't touch this
    // object.
    cache_->onQueue([load = loadKey_] { return load(); }, this,
                    [this](std::optional<QString> key) { acceptKey(std::move(key)); });
}

void VoiceSpeaker::speak(const QString& text) {
    // Comes before the empty test below, so a text with nothing to say still silences the current
    // speech. It also raises generation_, which is why the number is captured after it.
    stop();
    askedAt_ = now();
    const std::string spoken = QuorvelKit::SpokenText::normalize(text.toStdString());
    if (spoken.empty()) return;
    const QString cacheKey = QString::fromStdString(SA::cacheKey(spoken));
    const int generation = generation_;
    // The cache file and, when due, the key are read together off the main
    // thread; the utterance goes on when they are back unless something
    // newer came first.
    const bool readKey = keyNeeded();
    if (readKey) keyLoading_ = true;
    // The job holds its own share of the cache, which keeps it alive if the speaker goes first.
    std::shared_ptr<SpeechCache> cache = cache_;
    cache_->onQueue(
        [cache, cacheKey, readKey, load = loadKey_] {
            Lookup lookup;
            lookup.audio = cache->readNow(cacheKey);
            if (readKey) {
                lookup.keyRead = true;
                lookup.key = load();
            }
            return lookup;
        },
        this,
        [this, generation, spoken, cacheKey](Lookup lookup) {
            begin(generation, spoken, cacheKey, std::move(lookup));
        });
}

void VoiceSpeaker::begin(int generation, const std::string& spoken, const QString& cacheKey, Lookup lookup) {
    // The key is accepted even for an outdated utterance: keyLoading_ would otherwise stay set,
    // and a newer speak() may have skipped its own read because this one was running.
    if (lookup.keyRead) acceptKey(std::move(lookup.key));
    if (generation != generation_) return;
    // Cached audio is tested before muted_, the key and the offline window, so it plays whichever
    // of those would end the call.
    if (lookup.audio) {
        if (usage_) usage_->addCacheHit();
        ++generation_;
        // Set before play(): the whole utterance is one piece, and piecePlayed() finishes it only
        // when the stream counts as done.
        streamDone_ = true;
        play(*lookup.audio, generation_);
        return;
    }
    if (muted_) {
        // Never the text itself: answers may carry personal details.
        qCInfo(lcVoice, "Quorvel voice (muted): %lld characters",
               static_cast<long long>(QuorvelKit::UnicodeText::characterCount(spoken)));
        return;
    }
    if (!apiKey_) return;
    if (now() < offlineUntil_) return;
    ++generation_;
    // Until the stream ends, an empty queue means waiting for more audio and not the end of the
    // utterance.
    streamDone_ = false;
    fetch(QPointer<VoiceSpeaker>(this), QString::fromStdString(spoken), *apiKey_, cacheKey, generation_);
}

// The stored address replaces the default only when it has no query and ServiceHost doesn't refuse
// it. Trailing slashes go because streamUrl() appends a path that starts with one: "/proxy/"
// becomes "/proxy", then "/proxy/v1/text-to-speech/…".
QUrl VoiceSpeaker::host(UserDefaults& defaults) {
    QUrl url(QString::fromLatin1(kDefaultHost));
    if (const auto stored = defaults.stringValue(QString::fromLatin1(kHostKey))) {
        const QUrl candidate(stored->trimmed(), QUrl::StrictMode);
        if (candidate.query().isEmpty() && ServiceHost::classify(candidate) != ServiceHost::Reach::refused)
            url = candidate;
    }
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    url.setFragment(QString());
    return url;
}

QUrl VoiceSpeaker::streamUrl(const QUrl& host) {
    QUrl url = host;
    url.setPath(host.path() + QStringLiteral("/v1/text-to-speech/") + QString::fromLatin1(SA::kVoiceId) +
                QStringLiteral("/stream"));
    url.setQuery(QStringLiteral("output_format=") + QString::fromLatin1(SA::kOutputFormat));
    return url;
}

QByteArray VoiceSpeaker::requestBody(const QString& spoken) {
    QJsonObject settings;
    settings.insert(QStringLiteral("stability"), 0.5);
    settings.insert(QStringLiteral("similarity_boost"), 0.8);
    QJsonObject body;
    body.insert(QStringLiteral("text"), spoken);
    body.insert(QStringLiteral("model_id"), QString::fromLatin1(SA::kModelId));
    body.insert(QStringLiteral("voice_settings"), settings);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Works through self and copied arguments, since the speaker may be destroyed or start something
// newer during any wait. Both are tested again after each one.
QCoro::Task<> VoiceSpeaker::fetch(QPointer<VoiceSpeaker> self, QString spoken, QString key, QString cacheKey,
                                  int generation) {
    // The name localhost is resolved first, and refused unless it leads to
    // this computer: the key and the text never go elsewhere in clear.
    const std::optional<QUrl> target = co_await ServiceHost::resolved(
        streamUrl(host(self->defaults_ ? *self->defaults_ : UserDefaults::standard())));
    if (!self || self->generation_ != generation) co_return;
    if (!target) {
        // A target that can't be used counts as a network failure, which leaves the service alone
        // for 300 seconds.
        self->ended(generation, StreamEnd::network, 0, {}, spoken, cacheKey, std::nullopt);
        co_return;
    }
    // Whatever the keyring holds: a key with a line break is never sent.
    const std::optional<QByteArray> keyHeader = HeaderValue::from(key);
    if (!keyHeader) {
        self->goOffline(QStringLiteral("The ElevenLabs key holds a line break: import it again."), 3600);
        if (self->pending_ == 0) self->stop();
        co_return;
    }
    QNetworkRequest request(*target);
    request.setRawHeader("xi-api-key", *keyHeader);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(kTimeoutMs);
    // A redirect would carry the key to another host: none is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // This coroutine owns the reply, and reply_ only borrows it so that stop() can abort it.
    // deleteLater() is used because the coroutine may be resumed from one of the reply's own
    // signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        WebGet::network().post(request, requestBody(spoken)), [](QNetworkReply* r) { r->deleteLater(); });
    self->reply_ = reply.get();

    SA::PieceCutter cutter;
    int status = 0;
    bool audio = false;
    QByteArray errorBody;
    StreamEnd end = StreamEnd::done;
    // Each round tests the generation, picks up the status, takes the bytes that are there and
    // only then asks whether the reply has finished, so bytes that arrive together with the end
    // are not lost.
    for (;;) {
        if (!self || self->generation_ != generation) {
            reply->abort();
            co_return;
        }
        if (status == 0) {
            const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (code.isValid()) {
                status = code.toInt();
                audio = status == 200 && isAudio(*reply);
            }
        }
        if (status != 0 && reply->bytesAvailable() > 0) {
            if (audio) {
                const QByteArray chunk = reply->readAll();
                for (const std::string& piece :
                     cutter.add(std::string_view(chunk.constData(), chunk.size()))) {
                    if (!enqueue(self, piece, generation)) {
                        reply->abort();
                        co_return;
                    }
                }
            } else {
                // Reads at most one byte past the limit, which is enough to know that the body is
                // too long. With 1,500 bytes kept, up to 501 more are read, and a total of 2,001
                // ends the download.
                errorBody += reply->read(kErrorBodyBytes + 1 - errorBody.size());
                if (errorBody.size() > kErrorBodyBytes) {
                    reply->abort();
                    end = StreamEnd::http;
                    break;
                }
            }
        }
        if (reply->isFinished()) {
            // Qt reports an error for a 4xx or 5xx status too, so the error counts as a lost
            // connection only for audio. An unfollowed 302, or a 200 with a JSON body, ends as an
            // HTTP failure.
            if (status == 0 || (audio && reply->error() != QNetworkReply::NoError))
                end = StreamEnd::network; // never answered, or lost in the middle of the audio
            else
                end = audio ? StreamEnd::done : StreamEnd::http;
            break;
        }
        // One second longer than the transfer timeout, so a stalled request is normally ended by
        // Qt first and the next round finds it finished.
        co_await qCoro(reply.get()).waitForReadyRead(std::chrono::milliseconds(kTimeoutMs + 1000));
    }
    if (!self || self->generation_ != generation) co_return;
    // Forgotten before ended(), which may call stop(), so that a finished reply is not aborted.
    if (self->reply_ == reply.get()) self->reply_ = nullptr;

    std::optional<QByteArray> whole;
    if (end == StreamEnd::done) {
        if (auto last = cutter.finish()) {
            if (!enqueue(self, *last, generation)) co_return;
        }
        // Without the whole audio nothing is cached, though the pieces have been played.
        if (cutter.wholeKept())
            whole = QByteArray(cutter.whole().data(), static_cast<qsizetype>(cutter.whole().size()));
    }
    if (!self) co_return;
    self->ended(generation, end, status, errorBody, spoken, cacheKey, whole);
}

bool VoiceSpeaker::enqueue(const QPointer<VoiceSpeaker>& self, const std::string& piece, int generation) {
    if (!self || self->generation_ != generation) return false;
    self->play(QByteArray(piece.data(), static_cast<qsizetype>(piece.size())), generation);
    // Tested again because play() can run the owner's speaking callback, which may stop or replace
    // this utterance or destroy the speaker.
    return self && self->generation_ == generation;
}

void VoiceSpeaker::ended(int generation, StreamEnd end, int status, const QByteArray& body,
                         const QString& spoken, const QString& cacheKey,
                         const std::optional<QByteArray>& audio) {
    if (generation != generation_) return;
    switch (end) {
    case StreamEnd::done:
        if (usage_)
            usage_->record(
                static_cast<long long>(QuorvelKit::UnicodeText::characterCount(spoken.toStdString())), now());
        streamDone_ = true;
        // With no piece left, piecePlayed() won't be called again, so the utterance must finish
        // here; otherwise the last piece finishes it.
        if (pending_ == 0) finish(generation);
        if (audio && static_cast<std::size_t>(audio->size()) > SA::kSmallestCached)
            cache_->store(*audio, cacheKey);
        break;
    case StreamEnd::http:
        fail(status, QString::fromUtf8(body)); // invalid bytes become U+FFFD
        break;
    case StreamEnd::network:
        goOffline(QStringLiteral("ElevenLabs can't be reached."), 300);
        if (pending_ == 0)
            stop();
        else
            streamDone_ = true; // what is queued plays out, then the utterance ends
        break;
    case StreamEnd::cancelled:
        break;
    }
}

// Replaces the reason and the window: 300 seconds from 12:00 keeps requests off until 12:05.
void VoiceSpeaker::goOffline(const QString& reason, double seconds) {
    offlineReason_ = reason;
    offlineUntil_ = now().adding(seconds);
    Q_EMIT offlineChanged();
}

void VoiceSpeaker::fail(int status, const QString& body) {
    // The quota case must come before the plain 401, which would otherwise report a refused key.
    // The match is case-sensitive. Both wait 3,600 seconds, the remaining cases 300; a 500 reads
    // "ElevenLabs answered 500."
    if (status == 401 && body.contains(QLatin1String("quota"), Qt::CaseSensitive))
        goOffline(QStringLiteral("The ElevenLabs credits for this month are used up."), 3600);
    else if (status == 401)
        goOffline(QStringLiteral("The ElevenLabs key was refused."), 3600);
    else if (status == 402 || status == 429)
        goOffline(QStringLiteral("ElevenLabs is out of credits or busy."), 300);
    else
        goOffline(QStringLiteral("ElevenLabs answered %1.").arg(status), 300);
    qCWarning(lcVoice, "Quorvel voice: ElevenLabs HTTP %d", status);
    if (pending_ == 0) stop();
}

void VoiceSpeaker::play(const QByteArray& audio, int generation) {
    if (generation != generation_) return;
    if (audio.size() < 2) return;
    // Whole samples only: a trailing odd byte is dropped.
    const QByteArray pcm = audio.size() % 2 ? audio.left(audio.size() - 1) : audio;
    // The output is made with the first piece and serves one utterance. It is kept only after
    // start() succeeds, so a failed one leaves output_ empty.
    if (!output_) {
        std::unique_ptr<SpeechOutput> output = makeOutput_();
        if (!output || !output->start()) {
            qCWarning(lcVoice, "Quorvel voice: audio engine failed");
            return; // this piece is lost; the next one tries again
        }
        output->onPieceHeard = [this, generation] { piecePlayed(generation); };
        output_ = std::move(output);
    }
    // Counted before append(), so a report that came back at once could not take the count below
    // zero.
    ++pending_;
    output_->append(pcm);
    setSpeaking(true);
}

void VoiceSpeaker::piecePlayed(int generation) {
    if (generation != generation_) return;
    --pending_;
    // Pieces may run out between two network chunks; without the streamDone_ test the speech would
    // end there.
    if (pending_ <= 0 && streamDone_) finish(generation);
}

void VoiceSpeaker::finish(int generation) {
    if (generation != generation_) return;
    dropOutput();
    pending_ = 0;
    // Comes last, as in stop(), because a listener may call speak() from here and must find the
    // old utterance cleared away.
    setSpeaking(false);
}

void VoiceSpeaker::stop() {
    // Raised before the abort, and reply_ is emptied before it too: abort() emits finished at
    // once, and a resumed fetch() must find its number outdated.
    ++generation_;
    if (reply_) {
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        reply->abort();
    }
    dropOutput();
    pending_ = 0;
    setSpeaking(false);
}

void VoiceSpeaker::dropOutput() {
    if (!output_) return;
    output_->stop();
    // The output may be reporting a piece right now: it goes on the next
    // turn of the event loop.
    SpeechOutput* retired = output_.release();
    postToMain([retired] { delete retired; });
}

void VoiceSpeaker::setSpeaking(bool speaking) {
    // Only real changes are passed on, so stop() on a silent speaker tells nobody. The member is
    // set first, so listeners that ask get the new state.
    if (isSpeaking_ == speaking) return;
    isSpeaking_ = speaking;
    if (onSpeakingChanged) onSpeakingChanged(speaking);
    Q_EMIT speakingChanged(speaking);
}

} // namespace Quorvel
