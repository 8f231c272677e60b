// The speaker against a local service, with a sound output that plays each
// piece only when the test says so: the request, the pieces and when they
// are played, the cache, the usage counts, the failure table with its
// offline windows, and the generation rules that keep an abandoned
// utterance silent.
#include "Quorvel/Features/Voice/VoiceSpeaker.h"
#include "Quorvel/Foundation/Clock.h"
#include "tests/Quorvel/Features/Voice/SpeakerTestSupport.h"
#include "tests/support/LocalHttpServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;
using QuorvelKit::Date;

namespace {

// Offline windows and the age of the key follow the virtual clock, which the tests move with
// advance(), while waitFor and settle wait in real time. That is why end times can be compared
// exactly and an hour's closure costs no waiting.
class VoiceSpeakerTest : public ::testing::Test {
protected:
    // The clock goes in first, so that whatever the server and the rig read while being built is
    // already virtual time. The rig comes last because it needs the server's address.
    void SetUp() override {
        clock = std::make_shared<VirtualClock>(Date::fromUnix(1'800'000'000));
        Clock::install(clock);
        server = std::make_unique<LocalHttpServer>();
        rig = std::make_unique<SpeakerRig>(server->baseUrl());
    }
    // Taken down in reverse: the speaker goes before the server it talks to, and the clock is
    // replaced once neither is left to read it.
    void TearDown() override {
        rig.reset();
        server.reset();
        Clock::install(nullptr);
    }

    // Speaks and waits until the request reached the server.
    void speakAndWaitForRequest(const QString& text) {
        // Counting from the requests already there lets a test call this more than once. A failed
        // ASSERT leaves only this helper, so the calling test carries on after it.
        const int before = static_cast<int>(server->requests().size());
        rig->speaker->speak(text);
        ASSERT_TRUE(server->waitForRequests(before + 1)) << "no request for " << text.toStdString();
    }
    // Replies and queued callbacks move on only while the event loop runs, and qWaitFor runs it
    // between checks. A plain sleep would hold up the very thing being waited for.
    bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
        return QTest::qWaitFor(condition, ms);
    }
    // Lets queued lookups, replies and deferred deletes run.
    void settle() {
        // The first wait finishes the lookups, the event loop then delivers their results, and
        // those may queue new cache work, which the second wait covers. Tests call this before
        // checking that something did not happen, where there is no condition to wait for.
        rig->cache->waitUntilIdle();
        QTest::qWait(50);
        rig->cache->waitUntilIdle();
    }

    // Declared in this order so that, even without TearDown, the rig would be destroyed before the
    // server and the server before the clock.
    std::shared_ptr<VirtualClock> clock;
    std::unique_ptr<LocalHttpServer> server;
    std::unique_ptr<SpeakerRig> rig;
};

// The content type matters: a page sent as HTML or JSON is refused even with status 200. The
// number in a chunk is its delay in milliseconds.
HttpReply audioReply(std::vector<HttpChunk> chunks) {
    HttpReply reply;
    reply.contentType = "audio/pcm";
    reply.chunks = std::move(chunks);
    return reply;
}

} // namespace

TEST_F(VoiceSpeakerTest, StreamsTheRequestPlaysEachPieceAndCachesTheWholeReply) {
    const QByteArray audio = tone(0.25) + '\x01'; // 11,025 bytes: ends in an odd byte
    server->route("POST", kStreamPath,
                  audioReply({{audio.left(3'000)},
                              {audio.mid(3'000, 3'000), 20},
                              {audio.mid(6'000, 4'500), 20},
                              {audio.mid(10'500), 20}}));
    // "é" written as e + combining accent: one character, three bytes.
    const QString text = QStringLiteral("Cafe\u0301 is open.");
    speakAndWaitForRequest(text);

    const HttpRequest& request = server->requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/text-to-speech/wyWA56cQNU2KqUW4eCsI/stream?output_format=pcm_22050");
    EXPECT_EQ(request.header("xi-api-key"), "sk_test_key");
    EXPECT_EQ(request.header("content-type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body, QJsonDocument::fromJson(R"({"text":"Cafe\u0301 is open.","model_id":"eleven_flash_v2_5",
        "voice_settings":{"stability":0.5,"similarity_boost":0.8}})")
                        .object());

    ASSERT_TRUE(waitFor([&] { return rig->recorded.size() == 1; }));
    // The first 3,000 bytes are held back, and with the second chunk 6,000 go out together. The
    // 4,500 follow as they arrive. The last 525 are played as 524, because a sample takes two
    // bytes.
    ASSERT_EQ(rig->output->pieces.size(), 3u);
    EXPECT_EQ(rig->output->pieces[0].size(), 6'000) << "the first piece goes out once 4,410 bytes are in";
    EXPECT_EQ(rig->output->pieces[1].size(), 4'500);
    EXPECT_EQ(rig->output->pieces[0] + rig->output->pieces[1] + rig->output->pieces[2],
              audio.left(audio.size() - 1))
        << "every sample in order; the odd last byte is dropped";
    // "Café" makes 4 and " is open." 9. UTF-16 units would give 14 and UTF-8 bytes 15.
    EXPECT_EQ(rig->recorded[0].first, 13) << "user-perceived characters, not bytes";
    EXPECT_EQ(rig->recorded[0].second, clock->now());
    EXPECT_EQ(rig->output->made, 1) << "one output for the whole utterance";
    // Usage is counted when the reply has ended, although nothing has been heard yet; the end of
    // speaking waits for the output.
    EXPECT_EQ(rig->speakingChanges, std::vector<bool>{true});

    // The utterance ends when the last piece has been heard.
    ASSERT_TRUE(hearNext(*rig->output));
    ASSERT_TRUE(hearNext(*rig->output));
    EXPECT_TRUE(rig->speaker->isSpeaking());
    ASSERT_TRUE(hearNext(*rig->output));
    EXPECT_FALSE(rig->speaker->isSpeaking());
    EXPECT_EQ(rig->speakingChanges, (std::vector<bool>{true, false}));

    settle();
    QFile file(rig->cachePath(text));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The odd last byte is missing only from playback; the file keeps all 11,025 bytes.
    EXPECT_EQ(file.readAll(), audio) << "the cache holds exactly the bytes streamed";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file.fileName()).constData(), &st), 0);
    // The mask removes the file type bits and leaves the permissions: read and write for the
    // owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(rig->cacheHits(), 0);
}

TEST_F(VoiceSpeakerTest, ACachedSentencePlaysWithoutARequestEvenOfflineMutedOrWithoutAKey) {
    const QString text = QStringLiteral("Your timer is done.");
    const QByteArray audio = tone(0.3);
    ASSERT_TRUE(QDir().mkpath(rig->cache->folder()));
    {
        QFile file(rig->cachePath(text));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(audio);
    }
    // Muting, a missing key and an offline window each hold back requests, not sentences that are
    // already in the cache.
    struct Case {
        const char* what;
        bool muted;
        std::optional<QString> key;
        double offlineFor;
    };
    for (const Case& c :
         {Case{"plain", false, QStringLiteral("k"), 0}, Case{"muted", true, QStringLiteral("k"), 0},
          Case{"no key", false, std::nullopt, 0}, Case{"offline", false, QStringLiteral("k"), 600}}) {
        // A rig for each case starts with no hits, no offline window and a cache of its own, which
        // is why the file is copied across.
        SpeakerRig local(server->baseUrl(), c.muted);
        local.key = c.key;
        QDir().mkpath(local.cache->folder());
        QFile::copy(rig->cachePath(text), local.cachePath(text));
        // Only whether offlineFor is above zero counts; how long the service stays closed follows
        // from the 401.
        if (c.offlineFor > 0) {
            // A refused key closes the service for an hour.
            server->route("POST", kStreamPath, HttpReply::withStatus(401, "bad key"));
            local.speaker->speak(QStringLiteral("Something new."));
            ASSERT_TRUE(waitFor([&] { return local.speaker->offlineReason().has_value(); })) << c.what;
        }
        // Taken after the offline case has made its refused request, so that one is not held
        // against the cached sentence.
        const std::size_t requests = server->requests().size();
        local.speaker->speak(text);
        ASSERT_TRUE(waitFor([&] { return local.output->pieces.size() == 1; })) << c.what;
        EXPECT_EQ(local.output->pieces[0], audio) << c.what;
        EXPECT_EQ(local.cacheHits(), 1) << c.what;
        // A replay adds to the cache hits and never to the characters used.
        EXPECT_TRUE(local.recorded.empty()) << c.what;
        // Played as one piece: done once it has been heard.
        ASSERT_TRUE(hearNext(*local.output));
        EXPECT_FALSE(local.speaker->isSpeaking()) << c.what;
        EXPECT_EQ(local.speakingChanges, (std::vector<bool>{true, false})) << c.what;
        settle();
        EXPECT_EQ(server->requests().size(), requests) << c.what;
    }
}

TEST_F(VoiceSpeakerTest, AHitMarksTheFileAsJustUsed) {
    const QString text = QStringLiteral("Fresh again.");
    QDir().mkpath(rig->cache->folder());
    const QByteArray path = QFile::encodeName(rig->cachePath(text));
    {
        QFile file(rig->cachePath(text));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tone(0.2));
    }
    // Entry 0 is the access time and entry 1 the modification time, both set to a moment in
    // January 1970.
    const timespec old[2] = {{1'000'000, 0}, {1'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), old, 0), 0);
    rig->speaker->speak(text);
    ASSERT_TRUE(waitFor([&] { return rig->output->pieces.size() == 1; }));
    // There is no settle() before this, so the file must carry its new time by the time the piece
    // reaches the output. The bound asks only for more than a day past the old stamp, not for an
    // exact time.
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    EXPECT_GT(st.st_mtim.tv_sec, 1'000'000 + 86'400);
}

TEST_F(VoiceSpeakerTest, FailuresCloseTheServiceForTheirWindowWithTheirSentence) {
    struct Case {
        int status;
        QByteArray body;
        QString reason;
        double window;
    };
    // A 401 closes the service for an hour, the other statuses for five minutes. Only the status
    // field inside detail selects the credits sentence; similar words in a plain detail string do
    // not. 204 counts as a failure although it is a 2xx code. The 404 body is long enough to be
    // played and cached if it were mistaken for audio.
    const std::vector<Case> cases = {
        {401, R"({"detail":{"status":"quota_exceeded"}})",
         QStringLiteral("The ElevenLabs credits for this month are used up."), 3600},
        {401, R"({"detail":"Quota exceeded"})", QStringLiteral("The ElevenLabs key was refused."), 3600},
        {401, "", QStringLiteral("The ElevenLabs key was refused."), 3600},
        {402, "payment", QStringLiteral("ElevenLabs is out of credits or busy."), 300},
        {429, "slow down", QStringLiteral("ElevenLabs is out of credits or busy."), 300},
        {500, "oops", QStringLiteral("ElevenLabs answered 500."), 300},
        {204, "", QStringLiteral("ElevenLabs answered 204."), 300},
        {404, QByteArray(5'000, 'q'), QStringLiteral("ElevenLabs answered 404."), 300},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        SpeakerRig local(server->baseUrl());
        server->route("POST", kStreamPath, HttpReply::text(c.body, c.status));
        // Letters, not digits: digits are rewritten before sending, and the cache path checked at
        // the end of the loop would then belong to another sentence.
        const QString text = QStringLiteral("Sentence %1.").arg(QChar(u'a' + n++));
        VoiceLog log;
        const std::size_t before = server->requests().size();
        local.speaker->speak(text);
        ASSERT_TRUE(waitFor([&] { return local.speaker->offlineReason().has_value(); }));
        EXPECT_EQ(*local.speaker->offlineReason(), c.reason);
        // Exact equality holds because the virtual clock has not moved since the failure.
        EXPECT_EQ(local.speaker->offlineUntil(), clock->now().adding(c.window));
        EXPECT_TRUE(local.speaker->isOffline());
        EXPECT_TRUE(local.output->pieces.empty());
        EXPECT_TRUE(local.speakingChanges.empty());
        EXPECT_TRUE(local.recorded.empty());
        // Comparing the whole list also shows that neither the reply's body nor the sentence is
        // logged.
        EXPECT_EQ(log.lines(),
                  QStringList{QStringLiteral("Quorvel voice: ElevenLabs HTTP %1").arg(c.status)});

        // Inside the window nothing is sent; once it has passed, the next
        // answer is asked for again.
        local.speaker->speak(QStringLiteral("Another one."));
        settle();
        EXPECT_EQ(server->requests().size(), before + 1);
        clock->advance(c.window);
        // The end of the window is not part of it: at offlineUntil() itself the service is open
        // again.
        EXPECT_FALSE(local.speaker->isOffline());
        local.speaker->speak(QStringLiteral("Another one."));
        ASSERT_TRUE(server->waitForRequests(static_cast<int>(before) + 2));
        settle();
        // The path is that of the first sentence, whose reply was the failure above.
        EXPECT_FALSE(QFile::exists(local.cachePath(text)));
    }
}

TEST_F(VoiceSpeakerTest, AnHtmlOrJsonPageWithStatus200IsNeitherPlayedNorCached) {
    for (const QByteArray& type : {QByteArray("text/html; charset=utf-8"), QByteArray("application/json")}) {
        SCOPED_TRACE(type.toStdString());
        SpeakerRig local(server->baseUrl());
        // 6,000 bytes would pass both the 4,410 needed for a first piece and the 2,000 limit of
        // the cache, so only the content type can keep this page out.
        server->route("POST", kStreamPath, HttpReply::text(QByteArray(6'000, '<'), 200, type));
        local.speaker->speak(QStringLiteral("Login page."));
        ASSERT_TRUE(waitFor([&] { return local.speaker->offlineReason().has_value(); }));
        EXPECT_EQ(*local.speaker->offlineReason(), QStringLiteral("ElevenLabs answered 200."));
        settle();
        EXPECT_TRUE(local.output->pieces.empty());
        EXPECT_TRUE(local.recorded.empty());
        EXPECT_FALSE(QFile::exists(local.cachePath(QStringLiteral("Login page."))));
    }
}

TEST_F(VoiceSpeakerTest, ALostConnectionLetsQueuedPiecesPlayOutOrStopsAtOnce) {
    // Never answered at all: offline for five minutes, nothing played.
    server->route("POST", kStreamPath, [](const HttpRequest&) {
        HttpReply reply;
        reply.dropConnection = true;
        return reply;
    });
    rig->speaker->speak(QStringLiteral("First try."));
    ASSERT_TRUE(waitFor([&] { return rig->speaker->offlineReason().has_value(); }));
    EXPECT_EQ(*rig->speaker->offlineReason(), QStringLiteral("ElevenLabs can't be reached."));
    EXPECT_EQ(rig->speaker->offlineUntil(), clock->now().adding(300));
    EXPECT_TRUE(rig->speakingChanges.empty());

    // Lost after a piece was queued: the piece plays out, then the
    // utterance ends.
    SpeakerRig local(server->baseUrl());
    // A second rig is needed because the first is now offline. 8,000 bytes are enough for a piece
    // to go out, and a reply that never ends leaves the speaker waiting for more.
    HttpReply partial;
    partial.contentType = "audio/pcm";
    partial.body = tone(0.3).left(8'000);
    partial.neverEnds = true;
    server->route("POST", kStreamPath, partial);
    local.speaker->speak(QStringLiteral("Second try."));
    ASSERT_TRUE(waitFor([&] { return local.output->pieces.size() == 1; }));
    EXPECT_TRUE(local.speaker->isSpeaking());
    // The pointer is null from here on; resetting it again in TearDown does nothing.
    server.reset(); // closes the connection in the middle of the reply
    ASSERT_TRUE(waitFor([&] { return local.speaker->offlineReason().has_value(); }));
    EXPECT_EQ(*local.speaker->offlineReason(), QStringLiteral("ElevenLabs can't be reached."));
    EXPECT_TRUE(local.speaker->isSpeaking()) << "what is queued still plays";
    ASSERT_TRUE(hearNext(*local.output));
    EXPECT_FALSE(local.speaker->isSpeaking());
    EXPECT_EQ(local.speakingChanges, (std::vector<bool>{true, false}));
    // More than 2,000 bytes arrived, but a reply that breaks off is neither counted nor cached, so
    // half a sentence can't be replayed later.
    EXPECT_TRUE(local.recorded.empty());
    settle();
    EXPECT_FALSE(QFile::exists(local.cachePath(QStringLiteral("Second try."))));
}

TEST_F(VoiceSpeakerTest, ANewAnswerAbandonsTheStreamStillArriving) {
    const QByteArray audio = tone(0.5);
    // The first 5,000 bytes are enough to start playing, and the two delays leave time to
    // interrupt while most of the audio is still to come.
    server->route(
        "POST", kStreamPath,
        audioReply({{audio.left(5'000)}, {audio.mid(5'000, 5'000), 300}, {audio.mid(10'000), 300}}));
    speakAndWaitForRequest(QStringLiteral("The long answer."));
    ASSERT_TRUE(waitFor([&] { return rig->output->pieces.size() == 1; }));

    // The new route serves the next request; the reply already under way goes on sending its own
    // chunks.
    server->route("POST", kStreamPath, audioReply({{audio.left(4'410)}}));
    speakAndWaitForRequest(QStringLiteral("The short one."));
    ASSERT_TRUE(waitFor([&] { return rig->recorded.size() == 1; }));
    // Both replies have reached their last chunk (the abandoned one had its
    // chance to deliver its later pieces); what arrived has been handled.
    ASSERT_TRUE(waitFor([&] { return server->chunkedRepliesDue() == 2; }));
    settle();
    ASSERT_EQ(rig->output->pieces.size(), 2u) << "the abandoned stream's later pieces are never played";
    EXPECT_EQ(rig->output->pieces[1], audio.left(4'410));
    EXPECT_EQ(rig->recorded.size(), 1u) << "only the finished stream counts characters";
    EXPECT_FALSE(QFile::exists(rig->cachePath(QStringLiteral("The long answer."))));
    EXPECT_TRUE(QFile::exists(rig->cachePath(QStringLiteral("The short one."))));
    // One speaking pair per utterance: the first ended by the second.
    EXPECT_EQ(rig->speakingChanges, (std::vector<bool>{true, false, true}));
    // This reports the short answer's piece. The long answer's piece is still listed in pieces,
    // but stopping took it out of what can be heard.
    ASSERT_TRUE(hearNext(*rig->output));
    EXPECT_FALSE(hearNext(*rig->output)) << "the stopped utterance's piece is never reported";
    EXPECT_EQ(rig->speakingChanges, (std::vector<bool>{true, false, true, false}));
}

TEST_F(VoiceSpeakerTest, SmallRepliesPlayButOnlyThoseOver2000BytesAreCached) {
    struct Case {
        int bytes;
        std::size_t pieces;
        bool cached;
    };
    int n = 0;
    // One byte is half a sample, so nothing plays. The cache limit is strict: 2,000 bytes are left
    // out and 2,001 are kept, although only 2,000 of those can be played. None of these replies
    // reaches 4,410 bytes, so what plays goes out when the reply ends.
    for (const Case& c :
         {Case{0, 0, false}, Case{1, 0, false}, Case{2'000, 1, false}, Case{2'001, 1, true}}) {
        SCOPED_TRACE(c.bytes);
        SpeakerRig local(server->baseUrl());
        HttpReply reply;
        reply.contentType = "application/octet-stream";
        reply.body = tone(0.1).left(c.bytes);
        server->route("POST", kStreamPath, reply);
        // Digits are rewritten as words: the cache is keyed by what was sent.
        local.speaker->speak(QStringLiteral("Reply %1.").arg(++n));
        // The characters are counted for every reply that completes, even an empty one.
        ASSERT_TRUE(waitFor([&] { return local.recorded.size() == 1; }));
        settle();
        // The sent text is read back from the request because the test cannot find the cached file
        // by the sentence it passed in.
        const QString sent = QJsonDocument::fromJson(server->requests().back().body)["text"].toString();
        EXPECT_FALSE(sent.contains(QString::number(n)));
        EXPECT_EQ(local.output->pieces.size(), c.pieces);
        EXPECT_EQ(QFile::exists(local.cachePath(sent)), c.cached);
        if (c.pieces == 0) {
            EXPECT_TRUE(local.speakingChanges.empty()) << "nothing played, nothing to announce";
        } else {
            hearNext(*local.output);
            EXPECT_EQ(local.speakingChanges, (std::vector<bool>{true, false}));
        }
    }
}

TEST_F(VoiceSpeakerTest, WithoutAKeyOrOfflineNothingIsSentAndOnlyTheAskTimeChanges) {
    rig->key = std::nullopt;
    rig->speaker->speak(QStringLiteral("Hello."));
    settle();
    EXPECT_TRUE(server->requests().empty());
    EXPECT_TRUE(rig->speaker->isOffline());
    // A missing key counts as offline but gives no reason, unlike a failure of the service.
    EXPECT_FALSE(rig->speaker->offlineReason());
    EXPECT_EQ(rig->speaker->askedAt(), clock->now());
    EXPECT_EQ(rig->output->made, 0);
    EXPECT_EQ(rig->speakingChanges, std::vector<bool>{});

    // A key imported later is read again after a while.
    rig->key = QStringLiteral("sk_late");
    // Advancing by exactly this interval is enough for a new read. The two reads counted at the
    // end are one for each speak().
    clock->advance(VoiceSpeaker::kKeyRefreshSeconds);
    server->route("POST", kStreamPath, audioReply({{tone(0.1)}}));
    speakAndWaitForRequest(QStringLiteral("Hello."));
    EXPECT_EQ(server->requests().back().header("xi-api-key"), "sk_late");
    EXPECT_EQ(rig->keyReads, 2);
}

// The keyring may hold a key with a line break (stored by another client):
// it would send a header line of its own, so nothing is sent and the voice
// says why.
TEST_F(VoiceSpeakerTest, AKeyWithALineBreakIsNeverSent) {
    rig->key = QStringLiteral("sk_live\r\nX-Injected: voice");
    // The route would answer with good audio, so a key that did go out would leave no offline
    // reason, and the wait below would fail with the number of requests.
    server->route("POST", kStreamPath, audioReply({{tone(0.1)}}));
    rig->speaker->speak(QStringLiteral("Hello."));
    ASSERT_TRUE(waitFor([&] { return rig->speaker->offlineReason().has_value(); }))
        << server->requests().size() << " request(s) sent";
    EXPECT_EQ(*rig->speaker->offlineReason(), "The ElevenLabs key holds a line break: import it again.");
    EXPECT_TRUE(rig->speaker->isOffline());
    settle();
    EXPECT_TRUE(server->requests().empty());
    EXPECT_EQ(rig->output->made, 0);
}

TEST_F(VoiceSpeakerTest, MutedLogsOnlyHowMuchItWouldSay) {
    SpeakerRig muted(server->baseUrl(), true);
    VoiceLog log;
    // This sentence is not in the cache, so it would need a request; when muted, a log line takes
    // the place of one.
    muted.speaker->speak(QStringLiteral("Your balance is 1,234 dollars."));
    settle();
    // ASSERT, not EXPECT, because the next line indexes the list.
    ASSERT_EQ(log.lines().size(), 1);
    const QString line = log.lines()[0];
    EXPECT_TRUE(line.startsWith(QStringLiteral("Quorvel voice (muted): "))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("balance"))) << "the spoken text never reaches the log";
    EXPECT_TRUE(server->requests().empty());
    EXPECT_TRUE(muted.output->pieces.empty());
}

TEST_F(VoiceSpeakerTest, EmptySpeechStopsWhatPlaysAndStopWhileSilentAnnouncesNothing) {
    rig->speaker->stop();
    EXPECT_TRUE(rig->speakingChanges.empty());

    server->route("POST", kStreamPath, audioReply({{tone(0.2)}}));
    speakAndWaitForRequest(QStringLiteral("Something."));
    ASSERT_TRUE(waitFor([&] { return rig->speaker->isSpeaking(); }));
    const int generation = rig->speaker->generation();
    // Blank text sends nothing but still counts as a new utterance: it stops the current one and
    // raises the generation, so late results of the old one no longer match.
    rig->speaker->speak(QStringLiteral("   "));
    EXPECT_FALSE(rig->speaker->isSpeaking());
    EXPECT_EQ(rig->speakingChanges, (std::vector<bool>{true, false}));
    EXPECT_GT(rig->speaker->generation(), generation);
    settle();
    EXPECT_EQ(server->requests().size(), 1u);
    EXPECT_FALSE(hearNext(*rig->output)) << "the stopped pieces are never reported";
}

TEST_F(VoiceSpeakerTest, AStopBeforeTheLookupReturnsKeepsTheAnswerSilent) {
    server->route("POST", kStreamPath, audioReply({{tone(0.2)}}));
    rig->speaker->speak(QStringLiteral("Never mind."));
    // The event loop does not run between speak() and stop(), so the lookup's result can only be
    // delivered after the stop. settle() then lets it arrive, and it must lead to neither a
    // request nor a sound.
    rig->speaker->stop();
    settle();
    EXPECT_TRUE(server->requests().empty());
    EXPECT_TRUE(rig->output->pieces.empty());
}

TEST_F(VoiceSpeakerTest, AnOutputThatWillNotStartLosesOnlyThatPiece) {
    // The first start fails and takes the 5,000 bytes with it. A second output is made for the
    // remaining 8,230, so made is 2 while pieces holds one entry. The reply itself completed, so
    // its characters still count.
    rig->output->failStarts = 1;
    const QByteArray audio = tone(0.3); // 13,230 bytes: pieces as they arrive
    server->route("POST", kStreamPath, audioReply({{audio.left(5'000)}, {audio.mid(5'000), 100}}));
    VoiceLog log;
    speakAndWaitForRequest(QStringLiteral("Sound check."));
    ASSERT_TRUE(waitFor([&] { return rig->recorded.size() == 1; }));
    ASSERT_EQ(rig->output->pieces.size(), 1u);
    EXPECT_EQ(rig->output->pieces[0], audio.mid(5'000));
    EXPECT_EQ(rig->output->made, 2);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Quorvel voice: audio engine failed")});
    // The lost piece must not be waited for: if it still counted as queued, the speaker would go
    // on speaking after the only piece heard.
    ASSERT_TRUE(hearNext(*rig->output));
    EXPECT_FALSE(rig->speaker->isSpeaking());
}

TEST(VoiceSpeakerHost, OnlyHttpsOrLoopbackHttpIsUsed) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("d.json")));
    struct Case {
        const char* stored;
        const char* used;
    };
    // Plain http is accepted only for the loopback names, and a trailing slash is dropped. A user
    // name and password in the address rule it out even with https, and ftp is refused even on
    // loopback. Whatever is refused gives way to the default host instead of an error.
    for (const Case& c :
         {Case{nullptr, "https://api.elevenlabs.io"},
          Case{"https://tts.example.org/", "https://tts.example.org"},
          Case{"http://127.0.0.1:8080", "http://127.0.0.1:8080"}, Case{"http://[::1]:99", "http://[::1]:99"},
          Case{"http://localhost:5", "http://localhost:5"},
          Case{"http://tts.example.org", "https://api.elevenlabs.io"},
          Case{"https://user:pw@tts.example.org", "https://api.elevenlabs.io"},
          Case{"ftp://127.0.0.1", "https://api.elevenlabs.io"},
          Case{"not a url", "https://api.elevenlabs.io"}}) {
        // The cases share one store, so the one without a value has to remove the key, or it would
        // depend on its place in the list.
        if (c.stored)
            defaults.set(QString::fromLatin1(VoiceSpeaker::kHostKey), c.stored);
        else
            defaults.remove(QString::fromLatin1(VoiceSpeaker::kHostKey));
        EXPECT_EQ(VoiceSpeaker::host(defaults).toString(), QString::fromLatin1(c.used))
            << (c.stored ? c.stored : "-");
    }
    // A path in the base address is kept in front of the service's own path.
    EXPECT_EQ(
        VoiceSpeaker::streamUrl(QUrl(QStringLiteral("http://127.0.0.1:9/base"))).toString(),
        QStringLiteral(
            "http://127.0.0.1:9/base/v1/text-to-speech/wyWA56cQNU2KqUW4eCsI/stream?output_format=pcm_22050"));
}

TEST_F(VoiceSpeakerTest, PrepareReadsTheKeyAheadOfTheFirstAnswer) {
    // Until a read has finished, the key counts as missing, so a new speaker starts out offline
    // without any failure.
    EXPECT_TRUE(rig->speaker->isOffline()) << "no key read yet";
    rig->speaker->prepare();
    rig->speaker->prepare(); // a second call while the first reads adds nothing
    ASSERT_TRUE(waitFor([&] { return rig->speaker->keyLoaded(); }));
    EXPECT_FALSE(rig->speaker->isOffline());
    server->route("POST", kStreamPath, audioReply({{tone(0.1)}}));
    speakAndWaitForRequest(QStringLiteral("Ready."));
    EXPECT_EQ(rig->keyReads, 1) << "the key read moments ago is used";
}
