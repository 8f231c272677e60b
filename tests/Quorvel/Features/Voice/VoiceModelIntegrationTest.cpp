// The model route against a local stand-in for the model server: what it
// sends (instructions and the reply schema), what it makes of each kind of
// reply, and the time limit.
#include "Quorvel/Features/Voice/VoiceModel.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "QuorvelKit/Voice/VoiceParser.h"

#include "tests/support/LocalHttpServer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

using namespace Quorvel;
using QuorvelKit::VoiceIntent;
using QuorvelTest::HttpChunk;
using QuorvelTest::HttpReply;
using QuorvelTest::LocalHttpServer;

namespace {

// A streamed reply whose content is `content`, in one piece.
HttpReply streamOf(const QString& content) {
    // Compact output matters: indented JSON has line breaks, which would split the event's data
    // line.
    const QByteArray piece =
        QJsonDocument(
            QJsonObject{{"choices", QJsonArray{QJsonObject{{"delta", QJsonObject{{"content", content}}}}}}})
            .toJson(QJsonDocument::Compact);
    HttpReply reply;
    reply.contentType = "text/event-stream";
    // The blank line after each piece ends one server-sent event, and [DONE] closes the stream.
    // The number is the delay in milliseconds before the chunk.
    reply.chunks = {{"data: " + piece + "\n\n", 0}, {"data: [DONE]\n\n", 0}};
    return reply;
}

// The model's reply is JSON inside JSON: this text becomes the content string that streamOf wraps
// in its own object.
QString json(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Makes the coroutine look like a plain call by running the event loop until the result is there,
// for at most 10 seconds. On a timeout it returns failed(), but the expectation has already failed
// by then, so a case that expects failed() cannot pass by hanging.
VoiceModelResult run(VoiceModel& model, const QString& text) {
    std::optional<VoiceModelResult> out;
    auto task = [&]() -> QCoro::Task<> { out = co_await model.answer(text); }();
    EXPECT_TRUE(QTest::qWaitFor([&] { return out.has_value(); }, 10000));
    return out.value_or(VoiceModelResult::failed());
}

// Gives each test a voice model that is ready to answer. The model list is routed before the
// refresh, and the wait ends once the model counts as available; if it never does, the test body
// is not run.
class VoiceModelIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        server.route("GET", "/v1/models", HttpReply::json(R"({"data":[{"id":"small"}]})"));
        voice.refresh();
        ASSERT_TRUE(QTest::qWaitFor([&] { return voice.isAvailable(); }, 5000));
    }
    // The order of these members matters: settings needs the server's address, model reads
    // settings, and voice refers to model. Members are built from top to bottom and destroyed in
    // reverse.
    LocalHttpServer server;
    ModelServerSettings settings{server.baseUrl(), {}};
    LocalModelServer model{[this] { return settings; }};
    VoiceModel voice{model};
};

} // namespace

TEST_F(VoiceModelIntegration, SendsTheInstructionsAndTheReplySchema) {
    server.route("POST", "/v1/chat/completions", streamOf(json({{"route", "answer"}, {"answer", "Paris."}})));
    EXPECT_EQ(run(voice, QStringLiteral("capital of france")),
              VoiceModelResult::text(QStringLiteral("Paris.")));
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    // The last request is the chat call; the one for the model list came earlier, in SetUp.
    const QJsonObject body = QJsonDocument::fromJson(requests.back().body).object();
    EXPECT_EQ(body.value("model").toString(), QStringLiteral("small"));
    const auto messages = body.value("messages").toArray();
    // The instructions come first and the user's words second, unchanged.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value("content").toString(), VoiceModel::instructions());
    EXPECT_EQ(messages[1].toObject().value("content").toString(), QStringLiteral("capital of france"));
    const QJsonObject format = body.value("response_format").toObject();
    EXPECT_EQ(format.value("type").toString(), QStringLiteral("json_schema"));
    const QJsonObject schema = format.value("json_schema").toObject().value("schema").toObject();
    EXPECT_EQ(schema.value("required").toArray().first().toString(), QStringLiteral("route"));
    // Keeps the prompt short. The next check spans the end of one line and the start of the next,
    // so it also proves the line break is there.
    EXPECT_LE(VoiceModel::instructions().size(), 1400);
    EXPECT_TRUE(VoiceModel::instructions().contains(QStringLiteral("Open <tool>; Brief me.\nOtherwise")));
}

TEST_F(VoiceModelIntegration, EachKindOfReply) {
    struct Case {
        const char* name;
        QString reply;
        std::optional<VoiceModelResult> expected; // none: an intent, checked below
    };
    // The route decides which field counts. A command the parser rejects is a failure even when an
    // answer comes with it, but a command route without a command falls back to the answer.
    const Case cases[] = {
        {"command the parser knows", json({{"route", "command"}, {"command", "Start a 25 minute focus"}}),
         std::nullopt},
        {"command the parser does not know",
         json({{"route", "command"}, {"command", "Fly me to the moon"}, {"answer", "No."}}),
         VoiceModelResult::failed()},
        {"command route without a command", json({{"route", "command"}, {"answer", "Sure."}}),
         VoiceModelResult::text(QStringLiteral("Sure."))},
        {"answer trimmed", json({{"route", "answer"}, {"answer", "  It is noon.\n"}}),
         VoiceModelResult::text(QStringLiteral("It is noon."))},
        {"empty answer", json({{"route", "answer"}, {"answer", ""}}), VoiceModelResult::failed()},
        {"no route", json({{"answer", "Hi."}}), VoiceModelResult::failed()},
        {"not JSON", QStringLiteral("Hello there"), VoiceModelResult::failed()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The new reply takes the place of the previous case's before the model is asked again.
        server.route("POST", "/v1/chat/completions", streamOf(c.reply));
        const auto got = run(voice, QStringLiteral("something"));
        if (c.expected) {
            EXPECT_EQ(got, *c.expected);
        } else {
            // Null when the result holds a text or a failure; the assertion then stops the test
            // before the pointer is used.
            const auto* intent = std::get_if<VoiceIntent>(&got.value);
            ASSERT_TRUE(intent);
            // What the parser itself makes of the sentence.
            const QuorvelKit::VoiceParseContext context{
                Clock::shared().now(), currentCalendar(), {}, std::nullopt};
            const auto direct = QuorvelKit::VoiceParser::parse("Start a 25 minute focus", context);
            // Without this the comparison below would also pass if both sides were unknown.
            EXPECT_NE(direct.type, VoiceIntent::Case::unknown);
            EXPECT_EQ(*intent, direct);
        }
    }
}

TEST_F(VoiceModelIntegration, AServerThatFailsOrIsSlowFails) {
    server.route("POST", "/v1/chat/completions", HttpReply::withStatus(500, "boom"));
    EXPECT_EQ(run(voice, QStringLiteral("x")), VoiceModelResult::failed());

    // A reply that comes after the limit is dropped: the limit runs on the
    // shared clock, moved on here while the server sits on its answer.
    auto clock = std::make_shared<VirtualClock>(QuorvelKit::Date::fromUnix(1'800'000'000));
    // Installed before the question is asked, so that the limit is counted on the virtual clock
    // from the start.
    Clock::install(clock);
    HttpReply late = streamOf(json({{"route", "answer"}, {"answer", "Too late."}}));
    for (auto& chunk : late.chunks)
        chunk.delayMs = 3000;
    server.route("POST", "/v1/chat/completions", late);
    std::optional<VoiceModelResult> out;
    auto task = [&]() -> QCoro::Task<> { out = co_await voice.answer(QStringLiteral("x")); }();
    // Real time, to let the request get under way before the virtual clock moves.
    QTest::qWait(100);
    EXPECT_FALSE(out);
    // First 5.9 seconds, then 0.2 more: no result at 5.9 and a failure by 6.1 puts the limit
    // between the two.
    clock->advance(5.9);
    QCoreApplication::processEvents();
    EXPECT_FALSE(out);
    clock->advance(0.2);
    // This wait of 2 seconds ends before the server's 3 second delay is over, so the result can
    // only come from the limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return out.has_value(); }, 2000));
    EXPECT_EQ(out, VoiceModelResult::failed());
    // The checks since the clock was installed do not leave the test when they fail, so this line
    // is still reached and the virtual clock does not stay installed for later tests.
    Clock::install(nullptr);
}

TEST(VoiceModel, UnavailableFailsAtOnce) {
    LocalModelServer model{[] { return ModelServerSettings{}; }};
    VoiceModel voice(model);
    EXPECT_FALSE(voice.isAvailable());
    std::optional<VoiceModelResult> out;
    auto task = [&]() -> QCoro::Task<> { out = co_await voice.answer(QStringLiteral("x")); }();
    // Checked without running the event loop: the failure must be there as soon as the call
    // returns. An empty optional would not compare equal.
    EXPECT_EQ(out, VoiceModelResult::failed());
}
