// The speaker for real, inside the session harness: the key from the
// session's keyring, a streaming service on 127.0.0.1, and the sound
// server's null sink, whose monitor is recorded to hear what was played.
#include "Quorvel/Features/Voice/VoiceKey.h"
#include "Quorvel/Features/Voice/VoiceSpeaker.h"
#include "Quorvel/Foundation/Clock.h"
#include "tests/Quorvel/Features/Voice/SpeakerTestSupport.h"
#include "tests/support/SessionPromise.h"
#include "tests/support/LocalHttpServer.h"
#include "QuorvelKit/Base/UnicodeText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <cmath>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Records the null sink's monitor as 16-bit mono PCM at 22,050 Hz.
class SinkRecorder {
public:
    bool start() {
        const QByteArray sink = qgetenv("QUORVEL_SESSION_SINK");
        if (sink.isEmpty()) return false;
        process_.start(QStringLiteral("parec"),
                       {QStringLiteral("--device=%1.monitor").arg(QString::fromUtf8(sink)),
                        QStringLiteral("--format=s16le"), QStringLiteral("--rate=22050"),
                        QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20"),
                        QStringLiteral("--raw")});
        // The monitor of an idle null sink still streams silence: recording
        // has begun once the first bytes are in.
        return process_.waitForStarted(5000) && QTest::qWaitFor([this] { return mark() > 0; }, 5000);
    }
    ~SinkRecorder() {
        process_.kill();
        process_.waitForFinished(2000);
    }
    // Everything recorded so far.
    const QByteArray& take() {
        QCoreApplication::processEvents();
        recorded_ += process_.readAllStandardOutput();
        return recorded_;
    }
    qsizetype mark() { return take().size(); }

private:
    QProcess process_;
    QByteArray recorded_;
};

// The loudness (RMS, 0...1) and the zero crossings per second of the
// recording's samples from byte `from` on.
struct Heard {
    double rms = 0;
    double crossingsPerSecond = 0;
};
Heard listen(const QByteArray& pcm, qsizetype from) {
    const qsizetype frames = (pcm.size() - from) / 2;
    if (frames <= 0) return {};
    double sum = 0;
    int crossings = 0;
    qint16 previous = 0;
    for (qsizetype i = 0; i < frames; ++i) {
        const auto s = static_cast<qint16>(static_cast<quint8>(pcm[from + 2 * i]) |
                                           (static_cast<quint8>(pcm[from + 2 * i + 1]) << 8));
        sum += (s / 32768.0) * (s / 32768.0);
        if (i > 0 && ((previous < 0) != (s < 0))) ++crossings;
        previous = s;
    }
    return {std::sqrt(sum / frames), crossings * 22'050.0 / frames};
}
// A 440 Hz tone crosses zero 880 times a second.
bool isTone(const Heard& heard) {
    return heard.rms > 0.1 && std::abs(heard.crossingsPerSecond - 880) < 60;
}
// Whether a tenth of a second of the tone lies anywhere after byte `from`.
bool containsTone(const QByteArray& pcm, qsizetype from) {
    for (qsizetype at = from; at + 4'410 <= pcm.size(); at += 2'206)
        if (isTone(listen(pcm.left(at + 4'410), at))) return true;
    return false;
}

} // namespace

TEST(VoiceSpeakerIntegration, StreamsFromTheServicePlaysBeforeTheReplyEndsThenReplaysFromTheCache) {
    SinkRecorder recorder;
    QUORVEL_NEEDS(recorder.start(), "sound");
    ASSERT_TRUE(saveVoiceKey(QStringLiteral("sk_integration")));

    LocalHttpServer server;
    // One second of tone in ten pieces at once, the last half second two
    // seconds later: what plays before then came from the early pieces.
    const QByteArray audio = tone(1.5);
    std::vector<HttpChunk> chunks;
    for (int i = 0; i < 10; ++i)
        chunks.push_back({audio.mid(i * 4'410, 4'410), i == 0 ? 0 : 20});
    chunks.push_back({audio.mid(44'100), 2'000});
    HttpReply reply;
    reply.contentType = "audio/pcm";
    reply.chunks = chunks;
    server.route("POST", kStreamPath, reply);

    SpeakerRig rig(server.baseUrl(), false, /*systemOutput=*/true);
    // The real keyring, read off the main thread.
    VoiceSpeakerSetup setup;
    setup.cache = rig.cache;
    setup.defaults = rig.defaults.get();
    setup.usage = rig.meter.get();
    VoiceSpeaker speaker(std::move(setup));
    std::vector<bool> changes;
    speaker.onSpeakingChanged = [&](bool on) { changes.push_back(on); };

    const QString text = QStringLiteral("Na\u00efve tone \u2014 check.");
    // What was recorded shortly before the last chunk leaves the server.
    QByteArray beforeLastChunk;
    bool snapped = false;
    QObject::connect(&server, &LocalHttpServer::requestRead, &server, [&](const HttpRequest&) {
        QTimer::singleShot(1'800, &server, [&] {
            beforeLastChunk = recorder.take();
            snapped = true;
        });
    });
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    const qsizetype before = recorder.mark();
    speaker.speak(text);
    ASSERT_TRUE(server.waitForRequests(1));
    const HttpRequest request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kStreamPath);
    EXPECT_EQ(request.query.query(), QStringLiteral("output_format=pcm_22050"));
    EXPECT_EQ(request.header("xi-api-key"), "sk_integration");
    EXPECT_EQ(request.header("content-type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString spoken = body.value(QStringLiteral("text")).toString();
    EXPECT_FALSE(spoken.isEmpty());
    EXPECT_EQ(body.value(QStringLiteral("model_id")).toString(), QStringLiteral("eleven_flash_v2_5"));
    EXPECT_EQ(body.value(QStringLiteral("voice_settings")).toObject(),
              QJsonDocument::fromJson(R"({"stability":0.5,"similarity_boost":0.8})").object());
    EXPECT_EQ(body.size(), 3);

    // Heard before the last chunk was even sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapped; }, 5000));
    EXPECT_TRUE(speaker.isSpeaking());
    EXPECT_EQ(rig.meter->today(), 0) << "the reply has not ended yet";
    EXPECT_TRUE(containsTone(beforeLastChunk, before));

    // The whole reply plays out, then the utterance ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changes.empty() && !changes.back(); }, 10'000));
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_GE(sinceAsked.elapsed(), 1'500) << "ended only after all of the audio was heard";
    // Grapheme clusters of what was sent, not bytes.
    const long long characters =
        static_cast<long long>(QuorvelKit::UnicodeText::characterCount(spoken.toStdString()));
    EXPECT_LT(characters, spoken.toUtf8().size());
    EXPECT_EQ(rig.meter->today(), characters);
    EXPECT_EQ(rig.meter->month(), characters);
    rig.cache->waitUntilIdle();
    QFile file(rig.cachePath(spoken));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), audio);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file.fileName()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Said again: from the cache, no request, no characters.
    QTest::qWait(300);
    const qsizetype again = recorder.mark();
    speaker.speak(text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == 4; }, 10'000));
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(rig.meter->cacheHits(), 1);
    EXPECT_EQ(rig.meter->today(), characters);
    EXPECT_TRUE(containsTone(recorder.take(), again)) << "the cached tone was heard";
}

TEST(VoiceSpeakerIntegration, StopSilencesAtOnceWithSecondsOfAudioQueued) {
    SinkRecorder recorder;
    QUORVEL_NEEDS(recorder.start(), "sound");
    LocalHttpServer server;
    SpeakerRig rig(server.baseUrl(), false, /*systemOutput=*/true);
    const QString text = QStringLiteral("A long cached answer.");
    QDir().mkpath(rig.cache->folder());
    {
        QFile file(rig.cachePath(text));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tone(6));
    }
    const qsizetype before = recorder.mark();
    rig.speaker->speak(text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return containsTone(recorder.take(), before); }, 5000))
        << "the tone plays";
    rig.speaker->stop();
    EXPECT_FALSE(rig.speaker->isSpeaking());
    // The sink's monitor records in real time: once it holds a second more,
    // anything still queued has had its chance to play. The first 0.3 s is
    // what was already in flight to the sound server.
    const qsizetype stopped = recorder.mark();
    constexpr qsizetype kBytesPerSecond = 22'050 * 2;
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.mark() >= stopped + kBytesPerSecond; }, 10'000));
    const QByteArray& pcm = recorder.take();
    const Heard silence = listen(pcm.left(stopped + kBytesPerSecond), stopped + kBytesPerSecond * 3 / 10);
    // Stop cut the six seconds short instead of waiting for them to drain.
    double toneSeconds = 0;
    for (qsizetype at = before; at + kBytesPerSecond / 10 <= pcm.size(); at += kBytesPerSecond / 10)
        if (isTone(listen(pcm.mid(at, kBytesPerSecond / 10), 0))) toneSeconds += 0.1;
    EXPECT_LT(toneSeconds, 3.0) << "stop returns at once, not after the queued audio";
    EXPECT_LT(silence.rms, 0.01) << "nothing plays on after stop";
    EXPECT_TRUE(server.requests().empty());
}
