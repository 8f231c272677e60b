// The test server other integration tests lean on: if it misreads a request
// or mis-frames a reply, their failures would point at the wrong code.
#include "tests/support/LocalHttpServer.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>

#include <gtest/gtest.h>

using QuorvelTest::HttpReply;
using QuorvelTest::HttpRequest;
using QuorvelTest::LocalHttpServer;

namespace {

QNetworkReply* get(QNetworkAccessManager& manager, const QUrl& url, int timeoutMs = 3000) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    return manager.get(request);
}

bool finish(QNetworkReply* reply, int timeoutMs = 5000) {
    if (reply->isFinished()) return true;
    QSignalSpy finished(reply, &QNetworkReply::finished);
    return finished.wait(timeoutMs);
}

} // namespace

TEST(LocalHttpServer, AnswersRoutesRecordsRequestsAndSends404Otherwise) {
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.route("GET", "/v1/items", HttpReply::json(R"({"ok":true})"));
    server.route("POST", "/v1/items", [](const HttpRequest& request) {
        return HttpReply::json("{\"echo\":" + request.body + "}", 201);
    });
    QNetworkAccessManager manager;

    QNetworkReply* listed = get(manager, server.url("/v1/items?limit=3&name=a%2Fb"));
    ASSERT_TRUE(finish(listed));
    EXPECT_EQ(listed->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(listed->readAll(), R"({"ok":true})");

    QNetworkRequest post(server.url("/v1/items"));
    post.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    post.setRawHeader("Authorization", "Bearer abc");
    QNetworkReply* created = manager.post(post, R"({"n":1})");
    ASSERT_TRUE(finish(created));
    EXPECT_EQ(created->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    EXPECT_EQ(created->readAll(), R"({"echo":{"n":1}})");

    QNetworkReply* missing = get(manager, server.url("/elsewhere"));
    ASSERT_TRUE(finish(missing));
    EXPECT_EQ(missing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);

    ASSERT_EQ(server.requests().size(), 3u);
    const HttpRequest& first = server.requests()[0];
    EXPECT_EQ(first.path, "/v1/items");
    EXPECT_EQ(first.query.queryItemValue("limit"), "3");
    EXPECT_EQ(first.query.queryItemValue("name", QUrl::FullyDecoded), "a/b");
    EXPECT_EQ(server.requests()[1].header("authorization"), "Bearer abc");
    EXPECT_EQ(server.requests()[1].body, R"({"n":1})");
    EXPECT_EQ(server.countFor("/v1/items"), 2);
}

TEST(LocalHttpServer, StreamsChunksSoTheClientSeesTextBeforeTheEnd) {
    LocalHttpServer server;
    HttpReply stream;
    stream.contentType = "text/event-stream";
    stream.chunks = {{"data: one\n\n", 0}, {"data: two\n\n", 300}};
    server.route("GET", "/stream", stream);
    QNetworkAccessManager manager;

    QNetworkReply* reply = get(manager, server.url("/stream"));
    QByteArray early;
    QObject::connect(reply, &QIODevice::readyRead, reply, [&] {
        if (!reply->isFinished()) early += reply->readAll();
    });
    ASSERT_TRUE(finish(reply));
    early += reply->readAll();
    EXPECT_TRUE(early.startsWith("data: one"));
    EXPECT_EQ(early, "data: one\n\ndata: two\n\n");
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
}

TEST(LocalHttpServer, MisbehavesOnPurpose) {
    LocalHttpServer server;
    HttpReply silent;
    silent.neverAnswers = true;
    server.route("GET", "/silent", silent);
    HttpReply endless = HttpReply::json("{\"partial\":");
    endless.neverEnds = true;
    server.route("GET", "/endless", endless);
    HttpReply dropped;
    dropped.dropConnection = true;
    server.route("GET", "/dropped", dropped);
    HttpReply late = HttpReply::json("{}");
    late.delayMs = 250;
    server.route("GET", "/late", late);
    QNetworkAccessManager manager;

    for (const char* path : {"/silent", "/endless"}) {
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* reply = get(manager, server.url(path), 300);
        ASSERT_TRUE(finish(reply)) << path;
        EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError) << path;
        EXPECT_LT(clock.elapsed(), 3000) << path;
    }
    QNetworkReply* dropReply = get(manager, server.url("/dropped"));
    ASSERT_TRUE(finish(dropReply));
    EXPECT_NE(dropReply->error(), QNetworkReply::NoError);

    QElapsedTimer clock;
    clock.start();
    QNetworkReply* lateReply = get(manager, server.url("/late"));
    ASSERT_TRUE(finish(lateReply));
    EXPECT_EQ(lateReply->error(), QNetworkReply::NoError);
    EXPECT_GE(clock.elapsed(), 200);
}
