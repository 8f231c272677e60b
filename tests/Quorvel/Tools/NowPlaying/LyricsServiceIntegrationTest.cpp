// The lyrics service against a local HTTP server standing in for the
// lyrics web service, with its cache in a folder of the test's own.
#include "QuorvelKit/Media/LyricsLookup.h"
#include "QuorvelKit/Media/SyncedLyrics.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/NowPlaying/LyricsService.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitFor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

#include <filesystem>

using namespace Quorvel;
using QuorvelTest::HttpReply;
using QuorvelTest::LocalHttpServer;
using State = LyricsService::State;
using QuorvelTest::waitFor;

namespace {

QuorvelKit::TrackInfo song(const char* title = "Rock & Roll", const char* artist = "AC/DC",
                           double duration = 200) {
    QuorvelKit::TrackInfo t;
    t.title = title;
    t.artist = artist;
    t.album = "Live+";
    t.duration = duration;
    t.playing = true;
    return t;
}

const QByteArray kLyrics = R"({"syncedLyrics":"[00:01.00]First\n[00:05.00]Second"})";

struct LyricsRig {
    TestFiles::Scratch scratch;
    QByteArray oldData = qgetenv("XDG_DATA_HOME");
    LocalHttpServer server;
    UserDefaults defaults{QString::fromStdString(scratch / "defaults.json")};
    QNetworkAccessManager network;
    std::optional<QuorvelKit::TrackInfo> playing;
    std::unique_ptr<LyricsService> lyrics;

    LyricsRig() {
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(scratch / "data"));
        defaults.set(QString::fromLatin1(LyricsService::kBaseUrlKey), server.baseUrl());
        lyrics = std::make_unique<LyricsService>(defaults, network, [this] { return playing; });
    }
    ~LyricsRig() { qputenv("XDG_DATA_HOME", oldData); }

    std::string cacheFile(const QuorvelKit::TrackInfo& t) const {
        return (lyrics->cacheFolder() + "/").toStdString() +
               QuorvelKit::LyricsLookup::cacheFileName(QuorvelKit::LyricsLookup::cacheKey(t));
    }
};

} // namespace

TEST(LyricsServiceIntegration, ExactMatchIsShownCachedAndEncoded) {
    LyricsRig rig;
    rig.server.route("GET", "/api/get", HttpReply::json(kLyrics));
    rig.lyrics->update(song());
    EXPECT_EQ(rig.lyrics->state(), State::loading);
    ASSERT_TRUE(waitFor([&] { return rig.lyrics->state() == State::found; }))
        << int(rig.lyrics->state()) << " " << rig.server.requests().size();
    ASSERT_EQ(rig.lyrics->lyrics().lines.size(), 2u);
    ASSERT_EQ(rig.server.requests().size(), 1u);
    const auto& request = rig.server.requests().front();
    EXPECT_TRUE(request.target.contains(
        "track_name=Rock%20%26%20Roll&artist_name=AC%2FDC&album_name=Live%2B&duration=200"))
        << request.target.constData();
    EXPECT_TRUE(request.header("user-agent").startsWith("Quorvel/"));

    rig.lyrics->waitForCacheWrites();
    EXPECT_EQ(TestFiles::readText(rig.cacheFile(song())), "[00:01.00]First\n[00:05.00]Second");
    // The same song again: served, nothing asked.
    rig.lyrics->update(song());
    rig.lyrics->update(std::nullopt);
    EXPECT_EQ(rig.lyrics->state(), State::none);
    rig.lyrics->update(song());
    // The cache file is read off the main thread: loading until it is.
    EXPECT_EQ(rig.lyrics->state(), State::loading);
    ASSERT_TRUE(waitFor([&] { return rig.lyrics->state() == State::found; }));
    EXPECT_EQ(rig.lyrics->lyrics().lines.size(), 2u);
    EXPECT_EQ(rig.server.requests().size(), 1u);
}

TEST(LyricsServiceIntegration, SearchAndNegativeEntries) {
    LyricsRig rig;
    rig.server.route("GET", "/api/get", HttpReply::json(R"({"syncedLyrics":null})"));
    rig.server.route("GET", "/api/search", HttpReply::json("[]"));
    rig.lyrics->update(song());
    ASSERT_TRUE(waitFor([&] { return rig.lyrics->state() == State::none; }));
    EXPECT_EQ(rig.server.countFor("/api/search"), 1);
    EXPECT_TRUE(
        rig.server.requests().back().target.contains("track_name=Rock%20%26%20Roll&artist_name=AC%2FDC"));
    rig.lyrics->waitForCacheWrites();
    ASSERT_TRUE(std::filesystem::exists(rig.cacheFile(song())));
    EXPECT_EQ(std::filesystem::file_size(rig.cacheFile(song())), 0u);
    // For a week the song is "nothing found" without a request.
    rig.lyrics->update(std::nullopt);
    rig.lyrics->update(song());
    ASSERT_TRUE(waitFor([&] { return rig.lyrics->state() == State::none; }));
    EXPECT_EQ(rig.server.requests().size(), 2u);

    // A search hit within 4 s of the song's length.
    rig.server.route(
        "GET", "/api/search",
        HttpReply::json(
            R"([{"duration":230,"syncedLyrics":"[00:01]far"},{"duration":201,"syncedLyrics":"[00:01]near"}])"));
    rig.lyrics->update(song("Another", "Band"));
    ASSERT_TRUE(waitFor([&] { return rig.lyrics->state() == State::found; }));
    EXPECT_EQ(rig.lyrics->lyrics().lines.front().text, "near");
}

TEST(LyricsServiceIntegration, FailuresTimeOutsAndMalformedReplies) {
    LyricsRig rig;
    // A server error ends the lookup: no search, no cache file.
    rig.server.route("GET", "/api/get", HttpReply::withStatus(500));
    rig.lyrics->update(song());
    ASSERT_TRUE(waitFor([&] { return rig.lyrics->state() == State::none; }));
    EXPECT_EQ(rig.server.countFor("/api/search"), 0);
    rig.lyrics->waitForCacheWrites();
    EXPECT_FALSE(std::filesystem::exists(rig.cacheFile(song())));

    // A reply that never comes is given up after the time limit.
    rig.lyrics->setTimeoutMs(300);
    HttpReply silent;
    silent.neverAnswers = true;
    rig.server.route("GET", "/api/get", silent);
    rig.lyrics->update(song("Slow"));
    EXPECT_EQ(rig.lyrics->state(), State::loading);
    ASSERT_TRUE(waitFor([&] { return rig.lyrics->state() == State::none; }, 5000));
    rig.lyrics->waitForCacheWrites();
    EXPECT_FALSE(std::filesystem::exists(rig.cacheFile(song("Slow"))));

    // Nor does a reply that drips in a byte at a time: the limit is a
    // deadline, not a silence.
    rig.server.route(
        "GET", "/api/get",
        HttpReply::drip(R"({"syncedLyrics":"[00:01.00]a line that takes a long time to arrive"})", 100));
    rig.lyrics->update(song("Dripping"));
    EXPECT_EQ(rig.lyrics->state(), State::loading);
    ASSERT_TRUE(waitFor([&] { return rig.lyrics->state() == State::none; }, 3000));

    // Bodies that are not what they should be: the search's garbage counts
    // as no candidates.
    rig.server.route("GET", "/api/get", HttpReply::text("<html>not json</html>"));
    rig.server.route("GET", "/api/search", HttpReply::text("{broken"));
    rig.lyrics->update(song("Broken"));
    ASSERT_TRUE(waitFor([&] { return rig.lyrics->state() == State::none; }));
    EXPECT_EQ(rig.server.countFor("/api/search"), 1);

    // 404 on both: nothing found, remembered.
    rig.server.route("GET", "/api/get", HttpReply::withStatus(404));
    rig.server.route("GET", "/api/search", HttpReply::withStatus(404));
    rig.lyrics->update(song("Missing"));
    ASSERT_TRUE(waitFor([&] { return rig.lyrics->state() == State::none; }));
    rig.lyrics->waitForCacheWrites();
    EXPECT_TRUE(std::filesystem::exists(rig.cacheFile(song("Missing"))));
}

TEST(LyricsServiceIntegration, DamagedCacheFileIsAMissAndTheSwitchCancels) {
    LyricsRig rig;
    rig.server.route("GET", "/api/get", HttpReply::json(kLyrics));
    // A cache file that no longer parses leads to a new lookup, not "no lyrics".
    TestFiles::writeText(rig.cacheFile(song()), "this is not lyrics");
    rig.lyrics->update(song());
    EXPECT_EQ(rig.lyrics->state(), State::loading);
    ASSERT_TRUE(waitFor([&] { return rig.lyrics->state() == State::found; }));

    // Switched off while a lookup runs: off, and the late answer changes nothing.
    // The head comes at once, the lyrics 300 ms later.
    HttpReply late = HttpReply::json({});
    late.chunks = {{kLyrics, 300}};
    rig.server.route("GET", "/api/get", late);
    const int dueBefore = rig.server.chunkedRepliesDue();
    const int readBefore = int(rig.server.requests().size());
    rig.playing = song("Late");
    rig.lyrics->update(rig.playing);
    EXPECT_EQ(rig.lyrics->state(), State::loading);
    // The request is on the server, its reply under way.
    ASSERT_TRUE(rig.server.waitForRequests(readBefore + 1));
    EXPECT_EQ(rig.lyrics->state(), State::loading);
    rig.lyrics->setEnabled(false);
    EXPECT_EQ(rig.lyrics->state(), State::off);
    // The late lyrics had their moment: they change nothing.
    ASSERT_TRUE(waitFor([&] { return rig.server.chunkedRepliesDue() == dueBefore + 1; }));
    QTest::qWait(100); // bytes already written cross the socket
    EXPECT_EQ(rig.lyrics->state(), State::off);
    EXPECT_FALSE(std::filesystem::exists(rig.cacheFile(song("Late"))));
    EXPECT_EQ(rig.defaults.boolValue(LyricsService::kEnabledKey), false);
    // Switched on again: the playing song is looked up anew.
    rig.lyrics->setEnabled(true);
    EXPECT_EQ(rig.lyrics->state(), State::loading);
    ASSERT_TRUE(waitFor([&] { return rig.lyrics->state() == State::found; }));

    // A new song while a lookup runs replaces it.
    rig.lyrics->update(song("First"));
    rig.server.route("GET", "/api/get", HttpReply::withStatus(404));
    rig.server.route("GET", "/api/search", HttpReply::withStatus(404));
    rig.lyrics->update(song("Second"));
    EXPECT_TRUE(waitFor([&] { return rig.lyrics->state() == State::none; }));
    rig.lyrics->waitForCacheWrites();
    EXPECT_FALSE(std::filesystem::exists(rig.cacheFile(song("First"))));
}

TEST(LyricsServiceIntegration, ALargeReplyIsReadOffTheMainThread) {
    // Nearly a mebibyte of timed lines, the most a reply may hold: reading
    // its JSON and its lines takes long enough that the interface would
    // stutter if it happened on the main thread.
    LyricsRig rig;
    QByteArray lines;
    for (int i = 0; lines.size() < 1000 * 1000; ++i)
        lines +=
            QStringLiteral("[%1:%2.00][%1:%2.50]<%1:%2.00>word <%1:%2.10>by <%1:%2.20>word <%1:%2.30>%3\\n")
                .arg(i / 60 % 100, 2, 10, QLatin1Char('0'))
                .arg(i % 60, 2, 10, QLatin1Char('0'))
                .arg(i)
                .toUtf8();
    rig.server.route("GET", "/api/get", HttpReply::json("{\"syncedLyrics\":\"" + lines + "\"}"));
    // What reading these lines costs on this machine, now: one parse on the
    // main thread. The main thread may stall at most that long (and at least
    // 50 ms, for a busy machine's scheduling), while reading the reply there
    // costs its JSON and its lines together, more than one parse.
    QElapsedTimer parseClock;
    parseClock.start();
    const auto calibration = QuorvelKit::LRC::parse(QByteArray(lines).replace("\\n", "\n").toStdString());
    const qint64 allowed = std::max<qint64>(50, parseClock.elapsed());
    ASSERT_GT(calibration.lines.size(), 10'000u);
    // The longest the main thread went without running its event loop.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(5);
    // The call itself counts too: work done inside it blocks the same way.
    auto update = [&] {
        const qint64 before = clock.elapsed();
        rig.lyrics->update(song("Long"));
        longest = std::max(longest, clock.elapsed() - before);
    };
    update();
    ASSERT_TRUE(waitFor([&] { return rig.lyrics->state() != State::loading; }, 20000));
    ASSERT_EQ(rig.lyrics->state(), State::found);
    EXPECT_GT(rig.lyrics->lyrics().lines.size(), 10'000u);
    EXPECT_LT(longest, allowed) << "the main thread stalled while the reply was read";

    // The same song again comes from its mebibyte cache file, read off the
    // main thread as well.
    rig.lyrics->waitForCacheWrites();
    rig.lyrics->update(std::nullopt);
    longest = 0;
    last = clock.elapsed();
    update();
    ASSERT_TRUE(waitFor([&] { return rig.lyrics->state() != State::loading; }, 20000));
    ASSERT_EQ(rig.lyrics->state(), State::found);
    EXPECT_EQ(rig.server.requests().size(), 1u);
    EXPECT_LT(longest, allowed) << "the main thread stalled while the cache file was read";
}
