// The one GET every web-reading store goes through, against a real server on
// loopback: its time limit holds however the server paces its bytes.
#include "Quorvel/Foundation/WebGet.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/WaitFor.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <optional>

using namespace Quorvel;
using QuorvelTest::HttpReply;
using QuorvelTest::LocalHttpServer;
using QuorvelTest::waitFor;

namespace {

struct Fetched {
    std::optional<WebReply> reply;
    qint64 elapsedMs = -1;
};

Fetched fetch(LocalHttpServer& server, QNetworkAccessManager& network, int timeoutMs) {
    Fetched out;
    QElapsedTimer clock;
    clock.start();
    QObject context;
    WebGet::get({server.url(QStringLiteral("/x")), "QuorvelTest", timeoutMs, 1024 * 1024, true, &network},
                &context, [&](WebReply reply) {
                    out.reply = std::move(reply);
                    out.elapsedMs = clock.elapsed();
                });
    waitFor([&] { return out.reply.has_value(); }, 15'000);
    return out;
}

} // namespace

TEST(WebGetIntegration, TheTimeLimitIsAnOverallDeadline) {
    LocalHttpServer server;
    QNetworkAccessManager network;
    const QByteArray body = R"({"value":"a reply that takes six seconds to arrive, one byte at a time"})";
    struct Case {
        const char* name;
        HttpReply reply;
    } cases[] = {
        // Never silent for longer than 100 ms, so only a deadline stops it.
        {"slow drip", HttpReply::drip(body, 100)},
        {"head then silence",
         [] {
             HttpReply r = HttpReply::json("{");
             r.neverEnds = true;
             return r;
         }()},
        {"no answer",
         [] {
             HttpReply r;
             r.neverAnswers = true;
             return r;
         }()},
    };
    for (const auto& c : cases) {
        server.route("GET", "/x", c.reply);
        const Fetched got = fetch(server, network, 400);
        ASSERT_TRUE(got.reply) << c.name;
        EXPECT_EQ(got.reply->status, 0) << c.name;
        EXPECT_TRUE(got.reply->body.isEmpty()) << c.name;
        EXPECT_GE(got.elapsedMs, 350) << c.name;
        EXPECT_LT(got.elapsedMs, 2000) << c.name;
    }
}

TEST(WebGetIntegration, AReplyWithinTheDeadlineArrivesWhole) {
    LocalHttpServer server;
    QNetworkAccessManager network;
    // A drip that ends well inside the limit is a normal reply.
    server.route("GET", "/x", HttpReply::drip("[1,2,3]", 20));
    const Fetched got = fetch(server, network, 3000);
    ASSERT_TRUE(got.reply);
    EXPECT_EQ(got.reply->status, 200);
    EXPECT_EQ(got.reply->body, "[1,2,3]");
}
