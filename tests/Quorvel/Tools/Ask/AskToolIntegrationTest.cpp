// The Ask tool end to end over the real model layer and a model server on
// 127.0.0.1: what the user sees while an answer streams, after Stop and
// after a failure, and the availability faces of real servers.
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Platform/LanguageModel.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Ask/AskTool.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/UserInput.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::AskAction;
using QuorvelKit::AskAvailability;
using QuorvelTest::HttpReply;
using QuorvelTest::LocalHttpServer;
namespace UserInput = QuorvelTest::UserInput;

namespace {

QByteArray piece(const char* text) {
    return QByteArray("data: {\"choices\":[{\"delta\":{\"content\":\"") + text + "\"}}]}\n\n";
}

class AskToolIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        server.route("GET", "/v1/models", HttpReply::json(R"({"data":[{"id":"local-7b"}]})"));
    }
    std::unique_ptr<AskTool> shown() {
        auto tool = std::make_unique<AskTool>(model, status, QColor(Qt::cyan));
        tool->resize(620, 240);
        tool->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return tool->availability().has_value(); }, 5000));
        return tool;
    }
    LocalHttpServer server;
    ModelServerSettings settings{server.baseUrl(), {}};
    LocalModelServer model{[this] { return settings; }, {400, 5000}};
    LiveStatus status;
};

} // namespace

TEST_F(AskToolIntegration, AnswerShowsWhileStreamingAndStopKeepsIt) {
    HttpReply reply;
    reply.contentType = "text/event-stream";
    reply.chunks = {{piece("The "), 0},
                    {piece("sky "), 80},
                    {piece("is"), 80},
                    {piece(" blue."), 600},
                    {"data: [DONE]\n\n", 10}};
    server.route("POST", "/v1/chat/completions", reply);
    auto tool = shown();
    ASSERT_EQ(tool->availability(), AskAvailability::available);
    tool->setPrompt(QStringLiteral("Why is the sky blue?"));
    tool->send(AskAction::ask);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool->shownAnswer() == "The sky is"; }, 2000));
    EXPECT_TRUE(tool->running());
    const auto body = server.requests().back().body;
    EXPECT_TRUE(
        body.startsWith(R"({"model":"local-7b","messages":[{"role":"system","content":"You are a helpful)"));
    EXPECT_TRUE(body.endsWith(R"({"role":"user","content":"Why is the sky blue?"}],"stream":true})"));
    tool->sendOrStop();
    EXPECT_FALSE(tool->running());
    // The rest of the stream had its moment: the stopped answer keeps what it had.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.chunkedRepliesDue() == 1; }, 5000));
    QTest::qWait(100); // bytes already written cross the socket
    EXPECT_EQ(tool->shownAnswer(), "The sky is");
    EXPECT_FALSE(tool->errorText());
    EXPECT_TRUE(tool->showsButtonRow());
}

TEST_F(AskToolIntegration, ContextOverflowIsWorded) {
    server.route(
        "POST", "/v1/chat/completions",
        HttpReply::json(R"({"error":{"code":"context_length_exceeded","message":"too many tokens"}})", 400));
    auto tool = shown();
    tool->setPrompt(QString(5000, QChar('x')));
    tool->send(AskAction::summarize);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tool->running(); }, 5000));
    EXPECT_EQ(tool->shownError(), "That text is too long for the on-device model. Try a shorter piece.");
}

TEST_F(AskToolIntegration, ServersThatCannotAnswerShowTheirPanel) {
    settings.url.clear();
    auto off = shown();
    EXPECT_EQ(off->availability(), AskAvailability::notEnabled);
    ASSERT_TRUE(off->hero());
    off.reset();

    settings.url = server.baseUrl();
    HttpReply silent;
    silent.neverAnswers = true;
    server.route("GET", "/v1/models", silent);
    auto waiting = shown();
    EXPECT_EQ(waiting->availability(), AskAvailability::notReady);
    ASSERT_TRUE(waiting->hero());
    EXPECT_EQ(waiting->hero()->actionButton()->title(), "Check again");
}

// The settings name a model the server does not have: the server answers at
// once, so the panel says so and names what it has, instead of asking the
// user to wait for a model that will never come.
TEST_F(AskToolIntegration, AModelTheServerLacksIsNamedWithTheServersOwn) {
    server.route("GET", "/v1/models",
                 HttpReply::json(R"({"object":"list","data":[{"id":"llama3.2:3b"},{"id":"qwen2.5:7b"}]})"));
    settings.model = QStringLiteral("mistral:7b");
    auto tool = shown();
    EXPECT_EQ(tool->availability(), AskAvailability::notReady);
    ASSERT_TRUE(tool->hero());
    EXPECT_EQ(tool->hero()->accessibleName(), "That model isn't on the model server");
    EXPECT_EQ(tool->hero()->accessibleDescription(),
              "Ask is set to use \u201Cmistral:7b\u201D, but the model server lists only llama3.2:3b and "
              "qwen2.5:7b. Choose one of them in Settings \u2192 Tools.");
    EXPECT_EQ(tool->hero()->actionButton()->title(), "Open Settings");

    // The user picks a listed one; Check again uses it.
    settings.model = QStringLiteral("qwen2.5:7b");
    UserInput::click(tool->hero()->secondaryButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool->availability() == AskAvailability::available; }, 5000));
    EXPECT_FALSE(tool->hero());
}
