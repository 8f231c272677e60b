// The local model server backend against a real HTTP server on 127.0.0.1:
// what it sends, what it makes of streamed, failing, redirecting and
// silent servers, and that it never talks to anything but this computer.
#include "Quorvel/Platform/LanguageModel.h"
#include "QuorvelKit/Ask/AskAction.h"
#include "tests/support/LocalHttpServer.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::AskAvailability;
using QuorvelKit::AskFailure;
using QuorvelTest::HttpChunk;
using QuorvelTest::HttpReply;
using QuorvelTest::LocalHttpServer;

namespace {

// Builds one server-sent event holding a single delta. The piece goes through QJsonDocument so
// that quotes and non-ASCII letters are escaped properly, but Qt writes only whole documents, so
// it is wrapped and then cut out: for Hel the compact form is {"c":"Hel"}, mid(5) drops {"c": and
// chopped(1) drops the closing brace, which leaves "Hel" with its quotes. The key must stay one
// letter long for the 5 to fit. The blank line at the end closes the event.
QByteArray sse(const QByteArray& piece) {
    return "data: {\"choices\":[{\"delta\":{\"content\":" +
           QJsonDocument(QJsonObject{{"c", QString::fromUtf8(piece)}})
               .toJson(QJsonDocument::Compact)
               .mid(5)
               .chopped(1) +
           "}}]}\n\n";
}

// Each chunk is a text and the pause before it is written, so a test sets the pace of the stream
// through the numbers it passes.
HttpReply stream(std::vector<HttpChunk> chunks) {
    HttpReply reply;
    reply.contentType = "text/event-stream";
    reply.chunks = std::move(chunks);
    return reply;
}

// The flag is kept beside the result because a default ModelProbe could not be told from one that
// was really delivered.
struct Probe {
    ModelProbe result;
    bool done = false;
};

// Turns the callback probe into a plain call by running the event loop until the callback has
// fired. An answer given before probe() returns counts too, since qWaitFor checks its condition
// first.
ModelProbe probe(LanguageModel& model) {
    QObject context;
    Probe p;
    model.probe(&context, [&p](ModelProbe r) {
        p.result = r;
        p.done = true;
    });
    // EXPECT and not ASSERT: a fatal assertion needs a void function. After a timeout the default
    // result goes back and the caller's own checks run on it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.done; }, 5000));
    return p.result;
}

// What one answer reported. The outcome stays empty until finished arrives, which lets a test tell
// "still writing" from "ended".
struct Recorded {
    QStringList snapshots;
    std::optional<ModelOutcome> outcome;
};

// The handlers write into r by reference, so r has to live as long as the answer can still emit.
// It is called after answer() has returned and so sees only signals sent from then on.
void record(ModelAnswer* answer, Recorded& r) {
    QObject::connect(answer, &ModelAnswer::snapshot, [&r](const QString& s) { r.snapshots << s; });
    QObject::connect(answer, &ModelAnswer::finished, [&r](const ModelOutcome& o) { r.outcome = o; });
}

// The order of the members matters: settings takes its address from the server, and the model's
// lambda reads settings. Because the lambda is asked again, a test can change settings between two
// calls and the same model follows. The second number in the last braces is the patience for a
// silent server; 400 is short so that the silent cases end quickly.
class LanguageModelIntegration : public ::testing::Test {
protected:
    LocalHttpServer server;
    ModelServerSettings settings{server.baseUrl(), {}};
    LocalModelServer model{[this] { return settings; }, {300, 400}};
};

} // namespace

// Walks one model through the availability states by changing its settings and the server's route.
// With no model chosen the first one listed is taken, here "small"; a chosen one must be in the
// list.
TEST_F(LanguageModelIntegration, ProbeTellsTheAvailabilityStates) {
    settings.url = server.baseUrl();
    server.route("GET", "/v1/models",
                 HttpReply::json(R"({"object":"list","data":[{"id":"small"},{"id":"big"}]})"));
    ModelProbe p = probe(model);
    EXPECT_EQ(p.availability, AskAvailability::available);
    EXPECT_EQ(p.model, "small");

    settings.model = "big";
    EXPECT_EQ(probe(model).model, "big");
    // A model the server does not list: not ready, with what it lists.
    settings.model = "absent";
    p = probe(model);
    EXPECT_EQ(p.availability, AskAvailability::notReady);
    EXPECT_EQ(p.missingModel, "absent");
    EXPECT_EQ(p.listed, QStringList({"small", "big"}));
    settings.model.clear();

    // No address, and addresses that lead off this computer, never connect.
    const int before = int(server.requests().size());
    // notEnabled is kept apart from notReady: the first is said of an address that is not used at
    // all, the second of a usable address without a usable answer.
    for (const char* url : {"", "http://example.com:80", "http://10.1.2.3/v1"}) {
        settings.url = QString::fromLatin1(url);
        EXPECT_EQ(probe(model).availability, AskAvailability::notEnabled) << url;
    }
    EXPECT_EQ(int(server.requests().size()), before);

    // Silent, refusing, failing and empty servers are not ready.
    settings.url = server.baseUrl();
    server.route("GET", "/v1/models", [](const auto&) {
        HttpReply r;
        r.neverAnswers = true;
        return r;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(probe(model).availability, AskAvailability::notReady);
    // Well below the 5000 the helper would wait, so it was the model's own time limit that ended
    // the probe.
    EXPECT_LT(clock.elapsed(), 3000);
    server.route("GET", "/v1/models", HttpReply::withStatus(500, "boom"));
    EXPECT_EQ(probe(model).availability, AskAvailability::notReady);
    server.route("GET", "/v1/models", HttpReply::json(R"({"data":[]})"));
    EXPECT_EQ(probe(model).availability, AskAvailability::notReady);
    // Listening once lets the system pick a free port; after close() nobody listens there, and the
    // connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    settings.url = QStringLiteral("http://127.0.0.1:%1").arg(port);
    EXPECT_EQ(probe(model).availability, AskAvailability::notReady);
}

// The target would answer the probe with a valid list, so a followed redirect would show up as
// available. Both the probe and the answer are tried, and the count of requests at the other
// server settles it.
TEST_F(LanguageModelIntegration, RedirectsAreNotFollowed) {
    LocalHttpServer elsewhere;
    elsewhere.route("GET", "/v1/models", HttpReply::json(R"({"data":[{"id":"x"}]})"));
    HttpReply redirect = HttpReply::withStatus(302);
    redirect.headers.append({"Location", elsewhere.url("/v1/models").toEncoded()});
    server.route("GET", "/v1/models", redirect);
    server.route("POST", "/v1/chat/completions", redirect);
    EXPECT_EQ(probe(model).availability, AskAvailability::notReady);
    Recorded r;
    record(model.answer("x", "i", "t", nullptr), r);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.outcome.has_value(); }, 5000));
    EXPECT_EQ(r.outcome->kind, ModelOutcome::Kind::failed);
    EXPECT_EQ(elsewhere.requests().size(), 0u);
}

TEST_F(LanguageModelIntegration, LocalhostIsResolvedAndUsed) {
    server.route("GET", "/v1/models", HttpReply::json(R"({"data":[{"id":"m"}]})"));
    settings.url = QStringLiteral("localhost:%1").arg(server.port());
    EXPECT_EQ(probe(model).availability, AskAvailability::available);
}

// The pauses carry this test: three pieces come within about 100 ms and the end marker 1500 ms
// later. Waiting at most 1200 ms for three snapshots therefore proves that text is passed on
// before the reply is complete.
TEST_F(LanguageModelIntegration, StreamsTheAnswerAsItArrives) {
    server.route("POST", "/v1/chat/completions",
                 stream({{sse("Hel"), 0},
                         {": keep-alive\n\n" + sse("lo, "), 50},
                         {sse("wörld"), 50},
                         {"data: [DONE]\n\n", 1500}}));
    const QString instructions =
        QString::fromUtf8(QuorvelKit::AskTexts::instructions(QuorvelKit::AskAction::rewrite).data());
    // Patient enough for the pause before the end.
    LocalModelServer patient{[this] { return settings; }, {300, 5000}};
    auto* answer =
        patient.answer(QStringLiteral("small"), instructions, QStringLiteral("fix  this\n"), nullptr);
    Recorded r;
    record(answer, r);
    // The words show while the server is still writing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.snapshots.size() >= 3; }, 1200));
    EXPECT_FALSE(r.outcome.has_value());
    // Each snapshot is the whole text so far, not the latest piece.
    EXPECT_EQ(r.snapshots.last(), QStringLiteral("Hello, wörld"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.outcome.has_value(); }, 5000));
    EXPECT_EQ(r.outcome->kind, ModelOutcome::Kind::answered);
    // Exactly three: neither the keep-alive comment nor the [DONE] marker produces a snapshot.
    EXPECT_EQ(r.snapshots, (QStringList{"Hel", "Hello, ", "Hello, wörld"}));

    ASSERT_EQ(server.requests().size(), 1u);
    const auto& request = server.requests()[0];
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("accept"), "text/event-stream");
    // Compared as exact text, so the order of the keys counts as well. The user's two spaces and
    // final newline must arrive unchanged, the newline as a JSON escape.
    EXPECT_EQ(
        request.body,
        "{\"model\":\"small\",\"messages\":[{\"role\":\"system\",\"content\":\"Rewrite the user's text so it "
        "is "
        "clear, natural and well written. Keep the meaning and the language of the original. Reply with the "
        "rewritten text only.\"},{\"role\":\"user\",\"content\":\"fix  this\\n\"}],\"stream\":true}");
    // The test owns this answer and deletes it while r, which its handlers write to, still exists.
    delete answer;
}

// Every case must end as failed; what differs is the failure, the server's or the model's own
// wording, and the text that had already been shown. An empty description in the table means that
// the wording is not checked.
TEST_F(LanguageModelIntegration, FailuresEndTheAnswerWithTheirKind) {
    struct Case {
        const char* name;
        HttpReply reply;
        AskFailure failure;
        QString description;
        QString partial;
    };
    HttpReply never;
    never.neverAnswers = true;
    // Sends one piece and then leaves the connection open without another word, unlike the case
    // above, which never answers at all.
    HttpReply cut = stream({{sse("half"), 0}});
    cut.neverEnds = true;
    HttpReply dropped;
    dropped.dropConnection = true;
    const Case cases[] = {
        {"context",
         HttpReply::json(
             R"({"error":{"code":400,"message":"the request exceeds the available context size, try increasing it","type":"exceed_context_size_error"}})",
             400),
         AskFailure::contextTooLong, "the request exceeds the available context size, try increasing it", ""},
        {"error mid-stream",
         stream({{sse("par"), 0}, {"data: {\"error\":{\"message\":\"out of memory\"}}\n\n", 20}}),
         AskFailure::other, "out of memory", "par"},
        {"filtered",
         stream({{"data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"content_filter\"}]}\n\n", 0}}),
         AskFailure::refused, "", ""},
        {"silent", never, AskFailure::other, "the model server stopped answering.", ""},
        {"stalls mid-answer", cut, AskFailure::other, "the model server stopped answering.", "half"},
        {"missing model", HttpReply::json(R"({"error":{"message":"model 'x' not found"}})", 404),
         AskFailure::other, "model 'x' not found", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("POST", "/v1/chat/completions", c.reply);
        Recorded r;
        // Declared after r and so destroyed before it at the end of each round; no handler can
        // outlive what it writes to.
        std::unique_ptr<ModelAnswer> answer(model.answer("m", "i", "t", nullptr));
        record(answer.get(), r);
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.outcome.has_value(); }, 5000));
        EXPECT_EQ(r.outcome->kind, ModelOutcome::Kind::failed);
        EXPECT_EQ(r.outcome->failure, c.failure);
        if (!c.description.isEmpty()) {
            EXPECT_EQ(r.outcome->description, c.description);
        }
        // An error does not take back what was shown: "error mid-stream" still ends with "par". A
        // null QString equals an empty one, so cases without text compare with "".
        EXPECT_EQ(r.snapshots.isEmpty() ? QString() : r.snapshots.last(), c.partial);
    }
}

// The second piece is due 2000 ms after the first, which leaves ample time to abort between them.
TEST_F(LanguageModelIntegration, AbortEndsOnceAsCancelled) {
    HttpReply slow = stream({{sse("one"), 0}, {sse("two"), 2000}});
    server.route("POST", "/v1/chat/completions", slow);
    Recorded r;
    std::unique_ptr<ModelAnswer> answer(model.answer("m", "i", "t", nullptr));
    record(answer.get(), r);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.snapshots.isEmpty(); }, 3000));
    answer->abort();
    // No event loop runs between abort() and this check, so finished has to be emitted inside
    // abort() itself.
    ASSERT_TRUE(r.outcome.has_value());
    EXPECT_EQ(r.outcome->kind, ModelOutcome::Kind::cancelled);
    // The stream's second piece had its moment: it never shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.chunkedRepliesDue() == 1; }, 5000));
    QTest::qWait(100); // bytes already written cross the socket
    EXPECT_EQ(r.snapshots, QStringList{"one"});
}

// The reply is one plain JSON object with the text under message instead of delta. It must come
// out as a single snapshot followed by a normal end.
TEST_F(LanguageModelIntegration, AServerThatIgnoresStreamingStillAnswers) {
    server.route(
        "POST", "/v1/chat/completions",
        HttpReply::json(R"({"choices":[{"message":{"role":"assistant","content":"all at once"}}]})"));
    Recorded r;
    std::unique_ptr<ModelAnswer> answer(model.answer("m", "i", "t", nullptr));
    record(answer.get(), r);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.outcome.has_value(); }, 5000));
    EXPECT_EQ(r.outcome->kind, ModelOutcome::Kind::answered);
    EXPECT_EQ(r.snapshots, QStringList{"all at once"});
}
