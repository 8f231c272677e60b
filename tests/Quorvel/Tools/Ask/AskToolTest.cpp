// The Ask tool's state and faces over a model the test drives by hand.
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Shell/SettingsRoute.h"
#include "Quorvel/Tools/Ask/AskTool.h"
#include "tests/Quorvel/Tools/Ask/FakeLanguageModel.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Quorvel;
using QuorvelKit::AskAction;
using QuorvelKit::AskAvailability;
using QuorvelKit::AskFailure;

namespace {

class AskToolTest : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        QApplication::clipboard()->clear();
    }
    // A tool on screen whose server check has answered.
    std::unique_ptr<AskTool> shown() {
        auto tool = std::make_unique<AskTool>(model, status, QColor(Qt::cyan));
        tool->resize(620, 240);
        tool->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return tool->availability().has_value(); }, 2000));
        return tool;
    }
    FakeLanguageModel model;
    LiveStatus status;
};

const ModelOutcome answered{ModelOutcome::Kind::answered, {}, {}};

} // namespace

TEST_F(AskToolTest, EmptyInputIsRefusedWithoutARequest) {
    auto tool = shown();
    EXPECT_TRUE(tool->showsEmptyState());
    tool->setPrompt(QStringLiteral("  \n\t"));
    EXPECT_EQ(tool->hintText(), "Uses your text"); // the hint reads the prompt as typed
    EXPECT_FALSE(tool->sendButton()->isEnabled());
    tool->send(AskAction::ask);
    EXPECT_EQ(tool->errorText(), "Type a question first.");
    tool->send(AskAction::summarize); // an empty clipboard too
    EXPECT_EQ(tool->errorText(), "Type or paste some text, or copy text to the clipboard first.");
    QApplication::clipboard()->setText(QStringLiteral("   "));
    tool->send(AskAction::rewrite);
    EXPECT_EQ(tool->errorText(), "Type or paste some text, or copy text to the clipboard first.");
    EXPECT_TRUE(model.requests.empty());
    EXPECT_EQ(tool->sends(), 0);
    // The failed validation shows the answer row alone, holding the message.
    EXPECT_FALSE(tool->showsEmptyState());
    EXPECT_FALSE(tool->showsQuestion());
    EXPECT_EQ(tool->shownError(), "Type or paste some text, or copy text to the clipboard first.");
}

TEST_F(AskToolTest, TextActionsUseTheTypedTextElseTheClipboard) {
    auto tool = shown();
    QApplication::clipboard()->setText(QStringLiteral("  from the clipboard \n"));
    EXPECT_EQ(tool->hintText(), "Uses the clipboard");
    tool->send(AskAction::rewrite);
    ASSERT_EQ(model.requests.size(), 1u);
    EXPECT_EQ(model.requests[0].text, "from the clipboard");
    EXPECT_EQ(model.requests[0].model, "tiny");
    EXPECT_TRUE(model.requests[0].instructions.startsWith("Rewrite the user's text"));
    model.last()->end(answered);

    tool->setPrompt(QStringLiteral(" typed "));
    tool->send(AskAction::summarize);
    EXPECT_EQ(model.requests.back().text, "typed");
    EXPECT_EQ(tool->prompt(), " typed "); // text actions leave the field alone
    model.last()->push(QStringLiteral("- a"));
    model.last()->end(answered);
    EXPECT_TRUE(tool->showsButtonRow());
    EXPECT_TRUE(tool->againChip()->isVisible());

    // Again runs the same action on what the field holds now.
    tool->setPrompt(QStringLiteral("newer"));
    QuorvelTest::UserInput::click(tool->againChip());
    EXPECT_EQ(model.requests.back().text, "newer");
    EXPECT_TRUE(model.requests.back().instructions.startsWith("Summarize"));
    model.last()->end(answered);

    tool->setPrompt(QStringLiteral("A question?"));
    QuorvelTest::UserInput::click(tool->sendButton());
    EXPECT_EQ(model.requests.back().text, "A question?");
    EXPECT_TRUE(model.requests.back().instructions.startsWith("You are a helpful, concise assistant"));
    EXPECT_EQ(tool->prompt(), ""); // a question empties the field
    EXPECT_EQ(tool->asked(), "A question?");
    EXPECT_EQ(tool->sends(), 4);
    model.last()->push(QStringLiteral("Yes."));
    model.last()->end(answered);
    EXPECT_TRUE(tool->showsButtonRow());
    EXPECT_FALSE(tool->againChip()->isVisible()); // only Copy after a question
}

TEST_F(AskToolTest, StreamingReplacesTheAnswerAndStopKeepsWhatArrived) {
    auto tool = shown();
    tool->setPrompt(QStringLiteral("Tell me"));
    tool->send(AskAction::ask);
    EXPECT_TRUE(tool->running());
    EXPECT_TRUE(tool->showsShimmer());
    EXPECT_EQ(tool->sendButton()->accessibleName(), "Stop");
    for (auto a : {AskAction::rewrite, AskAction::summarize, AskAction::actionItems})
        EXPECT_FALSE(tool->actionChip(a)->isEnabled());
    model.last()->push(QStringLiteral("Once"));
    model.last()->push(QStringLiteral("Once upon"));
    frames_->run(0.02); // the view shows the newest snapshot on the next frame
    EXPECT_EQ(tool->answer(), "Once upon");
    EXPECT_EQ(tool->shownAnswer(), "Once upon");
    EXPECT_FALSE(tool->showsShimmer());
    EXPECT_FALSE(tool->showsButtonRow());
    tool->sendOrStop();
    EXPECT_FALSE(tool->running());
    EXPECT_EQ(tool->answer(), "Once upon");
    EXPECT_FALSE(tool->errorText());
    EXPECT_TRUE(tool->showsButtonRow());
    QuorvelTest::UserInput::click(tool->copyChip());
    EXPECT_EQ(QApplication::clipboard()->text(), "Once upon");
    EXPECT_EQ(status.flash(), "Answer copied");

    // Stopped before the first words: an empty answer, no message, no buttons.
    tool->setPrompt(QStringLiteral("Again"));
    tool->send(AskAction::ask);
    tool->stop();
    EXPECT_FALSE(tool->running());
    EXPECT_EQ(tool->answer(), "");
    EXPECT_FALSE(tool->errorText());
    EXPECT_FALSE(tool->showsButtonRow());
    EXPECT_FALSE(tool->showsShimmer());
}

TEST_F(AskToolTest, AReplacedRequestNeverTouchesItsSuccessor) {
    auto tool = shown();
    tool->setPrompt(QStringLiteral("first"));
    tool->send(AskAction::ask);
    QPointer<FakeAnswer> first = model.last();
    tool->setPrompt(QStringLiteral("second"));
    tool->send(AskAction::ask);
    FakeAnswer* second = model.last();
    ASSERT_NE(first.data(), second);
    // The old request was stopped; had it answered or failed late, nothing
    // of it would reach the screen.
    EXPECT_TRUE(!first || first->ended);
    EXPECT_TRUE(tool->running());
    if (first) {
        first->ended = false;
        first->push(QStringLiteral("stale"));
        first->end({ModelOutcome::Kind::failed, AskFailure::other, QStringLiteral("late")});
    }
    EXPECT_TRUE(tool->running());
    EXPECT_EQ(tool->answer(), "");
    EXPECT_FALSE(tool->errorText());
    for (auto a : {AskAction::rewrite, AskAction::summarize, AskAction::actionItems})
        EXPECT_FALSE(tool->actionChip(a)->isEnabled());
    second->push(QStringLiteral("fresh"));
    second->end(answered);
    EXPECT_FALSE(tool->running());
    EXPECT_EQ(tool->answer(), "fresh");
}

TEST_F(AskToolTest, FailuresShowTheirTextAndKeepThePartialAnswer) {
    auto tool = shown();
    const struct {
        AskFailure failure;
        const char* description;
        const char* text;
    } cases[] = {
        {AskFailure::contextTooLong, "",
         "That text is too long for the on-device model. Try a shorter piece."},
        {AskFailure::refused, "", "The model declined to answer this one."},
        {AskFailure::other, "the model server stopped answering.",
         "Couldn't get an answer: the model server stopped answering."},
    };
    for (const auto& c : cases) {
        tool->setPrompt(QStringLiteral("text"));
        tool->send(AskAction::rewrite);
        model.last()->push(QStringLiteral("part"));
        model.last()->end({ModelOutcome::Kind::failed, c.failure, QString::fromUtf8(c.description)});
        EXPECT_EQ(tool->errorText(), QString::fromUtf8(c.text));
        EXPECT_EQ(tool->shownError(), QString::fromUtf8(c.text));
        EXPECT_EQ(tool->answer(), "part");
        EXPECT_FALSE(tool->running());
    }
    tool->copyAnswer();
    EXPECT_EQ(QApplication::clipboard()->text(), "part");
}

TEST_F(AskToolTest, ValidationWhileStreamingLetsTheRequestRunOn) {
    auto tool = shown();
    tool->setPrompt(QStringLiteral("q"));
    tool->send(AskAction::ask);
    model.last()->push(QStringLiteral("Hi"));
    tool->send(AskAction::ask); // Return in the empty field
    EXPECT_EQ(tool->errorText(), "Type a question first.");
    EXPECT_FALSE(tool->lastAction());
    EXPECT_FALSE(tool->showsQuestion());
    EXPECT_TRUE(tool->running());
    model.last()->push(QStringLiteral("Hi there"));
    model.last()->end(answered);
    EXPECT_FALSE(tool->running());
    EXPECT_EQ(tool->shownError(), "Type a question first.");
    EXPECT_TRUE(tool->showsButtonRow());
    QuorvelTest::UserInput::click(tool->copyChip());
    EXPECT_EQ(QApplication::clipboard()->text(), "Hi there");
}

TEST_F(AskToolTest, LeavingTheScreenStopsTheRequest) {
    auto tool = shown();
    tool->setPrompt(QStringLiteral("q"));
    tool->send(AskAction::ask);
    tool->hide();
    EXPECT_FALSE(tool->running());
    EXPECT_TRUE(model.last() == nullptr || model.last()->ended);
}

TEST_F(AskToolTest, AvailabilityFacesAndTheirButtons) {
    std::optional<SettingsTab> opened;
    QString section;
    SettingsRoute::setOpener([&](SettingsTab tab, const QString& s) {
        opened = tab;
        section = s;
    });
    model.probeResult = {AskAvailability::notEnabled, {}};
    auto tool = shown();
    ASSERT_TRUE(tool->hero());
    EXPECT_EQ(tool->hero()->eyebrowText(), "ASK");
    ASSERT_TRUE(tool->hero()->actionButton());
    EXPECT_EQ(tool->hero()->actionButton()->title(), "Open Settings");
    QuorvelTest::UserInput::click(tool->hero()->actionButton());
    // The Tools page, at its model server section rather than its top.
    EXPECT_EQ(opened, SettingsTab::tools);
    EXPECT_EQ(section, "Ask");
    EXPECT_EQ(model.probes, 1);

    model.probeResult = {AskAvailability::notReady, {}};
    tool.reset();
    tool = shown();
    ASSERT_TRUE(tool->hero());
    EXPECT_EQ(tool->hero()->actionButton()->title(), "Check again");
    // The server came up: the panel stays until Check again is pressed.
    model.probeResult = {AskAvailability::available, QStringLiteral("m")};
    QTest::qWait(10);
    EXPECT_TRUE(tool->hero());
    QuorvelTest::UserInput::click(tool->hero()->actionButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool->availability() == AskAvailability::available; }, 2000));
    EXPECT_FALSE(tool->hero());
    EXPECT_TRUE(tool->showsEmptyState());
    SettingsRoute::setOpener({});
}

// A server that answers but does not list the configured model is not
// "getting ready": the panel says which model is missing and which the
// server has (a few, as plain text), opens the settings at the model's
// section and still offers a new check.
TEST_F(AskToolTest, AModelTheServerDoesNotListIsNamedWithWhatItLists) {
    std::optional<SettingsTab> opened;
    QString section;
    SettingsRoute::setOpener([&](SettingsTab tab, const QString& s) {
        opened = tab;
        section = s;
    });
    model.probeResult = {AskAvailability::notReady, {}};
    model.probeResult.missingModel = QStringLiteral("mistral");
    model.probeResult.listed = {QStringLiteral("llama3.2:3b"), QStringLiteral("<b>qwen</b>\n2.5"),
                                QStringLiteral("phi3"), QStringLiteral("gemma2"), QStringLiteral("tinyllama"),
                                QString(300, QChar('x'))};
    auto tool = shown();
    ASSERT_TRUE(tool->hero());
    EXPECT_EQ(tool->hero()->accessibleName(), "That model isn't on the model server");
    EXPECT_EQ(tool->hero()->accessibleDescription(),
              "Ask is set to use \u201Cmistral\u201D, but the model server lists only llama3.2:3b, <b>qwen</b> "
              "2.5, phi3, gemma2 and 2 more. Choose one of them in Settings \u2192 Tools.");
    ASSERT_TRUE(tool->hero()->actionButton() && tool->hero()->secondaryButton());
    EXPECT_EQ(tool->hero()->actionButton()->title(), "Open Settings");
    EXPECT_EQ(tool->hero()->secondaryButton()->accessibleName(), "Check again");
    QuorvelTest::UserInput::click(tool->hero()->actionButton());
    EXPECT_EQ(opened, SettingsTab::tools);
    EXPECT_EQ(section, "Ask");
    EXPECT_EQ(model.probes, 1);

    // The model was loaded on the server: Check again finds it.
    model.probeResult = {AskAvailability::available, QStringLiteral("mistral")};
    QuorvelTest::UserInput::click(tool->hero()->secondaryButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool->availability() == AskAvailability::available; }, 2000));
    EXPECT_FALSE(tool->hero());
    EXPECT_TRUE(tool->missingModel().isEmpty());
    // A server that later lists nothing at all is the plain waiting face.
    tool.reset();
    model.probeResult = {AskAvailability::notReady, {}};
    tool = shown();
    ASSERT_TRUE(tool->hero());
    EXPECT_EQ(tool->hero()->accessibleName(), "The model server is getting ready");
    EXPECT_FALSE(tool->hero()->secondaryButton());
    SettingsRoute::setOpener({});
}

// "Check again" changes the face with the entrance spring: the panel's
// picture fades out as the request view fades in. The face shown when the
// tool appears is simply there.
TEST_F(AskToolTest, CheckAgainHandsThePanelOverToTheRequestView) {
    model.probeResult = {AskAvailability::notReady, {}};
    auto tool = shown();
    ASSERT_TRUE(tool->hero());
    EXPECT_FALSE(tool->faceChange().isAnimating());
    EXPECT_FALSE(tool->faceChange().leaving().isShowing());

    model.probeResult = {AskAvailability::available, QStringLiteral("m")};
    QuorvelTest::UserInput::click(tool->hero()->actionButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool->availability() == AskAvailability::available; }, 2000));
    const Handover& change = tool->faceChange();
    ASSERT_TRUE(change.leaving().isShowing()) << "the panel's picture stays while it fades";
    EXPECT_EQ(change.leaving().rect(), tool->rect());
    EXPECT_DOUBLE_EQ(change.incoming(), 0);
    frames_->run(0.08);
    EXPECT_GT(change.incoming(), 0.05);
    EXPECT_LT(change.incoming(), 0.95);
    EXPECT_NEAR(change.leaving().opacity(), 1 - change.incoming(), 1e-6);
    frames_->run(2);
    EXPECT_FALSE(change.isAnimating());
    EXPECT_FALSE(change.leaving().isShowing());
    EXPECT_TRUE(tool->showsEmptyState());
    EXPECT_FALSE(driver().isTicking());

    // Reduce Motion: the new face is simply there.
    tool.reset();
    model.probeResult = {AskAvailability::notReady, {}};
    tool = shown();
    driver().setReduceMotion(true);
    model.probeResult = {AskAvailability::available, QStringLiteral("m")};
    QuorvelTest::UserInput::click(tool->hero()->actionButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool->availability() == AskAvailability::available; }, 2000));
    EXPECT_FALSE(tool->faceChange().isAnimating());
    EXPECT_FALSE(tool->faceChange().leaving().isShowing());
}

// The empty state gives way to the exchange, whose rows rise into place;
// Copy and Again come 4 points up and fade in when the answer is done and
// fade out, taking no clicks, when the next request starts. The hint
// cross-fades only when the prompt's emptiness changes.
TEST_F(AskToolTest, ExchangeRowsButtonsAndHintMoveOnTheirSprings) {
    auto tool = shown();
    frames_->run(1);
    EXPECT_EQ(tool->hintText(), "Uses the clipboard");
    EXPECT_DOUBLE_EQ(tool->hintChange(), 1);
    EXPECT_DOUBLE_EQ(tool->sendLiveness(), 0) << "empty and idle: the send button is dim";

    tool->setPrompt(QStringLiteral("h"));
    EXPECT_EQ(tool->hintText(), "Uses your text");
    EXPECT_DOUBLE_EQ(tool->hintChange(), 0);
    frames_->run(0.05);
    EXPECT_GT(tool->hintChange(), 0.05);
    EXPECT_LT(tool->hintChange(), 0.95);
    EXPECT_GT(tool->sendLiveness(), 0.05) << "the send button fills on the press spring";
    EXPECT_LT(tool->sendLiveness(), 0.95);
    frames_->run(1);
    EXPECT_DOUBLE_EQ(tool->hintChange(), 1);
    EXPECT_DOUBLE_EQ(tool->sendLiveness(), 1);
    tool->setPrompt(QStringLiteral("hello"));
    EXPECT_DOUBLE_EQ(tool->hintChange(), 1) << "still not empty: nothing to change";

    tool->send(AskAction::ask);
    const Handover& content = tool->contentChange();
    EXPECT_TRUE(content.leaving().isShowing()) << "the empty state fades out in place";
    EXPECT_DOUBLE_EQ(content.incoming(), 0);
    const auto* question = GrabbedTransition::find(tool->questionRow());
    ASSERT_TRUE(question) << "the question rises as one picture";
    EXPECT_DOUBLE_EQ(question->frame().opacity, 0);
    EXPECT_DOUBLE_EQ(question->frame().offset.y(), 8);
    frames_->run(0.1);
    EXPECT_GT(content.incoming(), 0);
    EXPECT_LT(content.incoming(), 1);
    EXPECT_GT(question->frame().opacity, 0);
    EXPECT_LT(question->frame().offset.y(), 8);
    // The answer row follows 0.035 s behind the question.
    const auto* answerRow = GrabbedTransition::find(tool->answerRow());
    ASSERT_TRUE(answerRow);
    EXPECT_LT(answerRow->frame().opacity, question->frame().opacity);
    frames_->run(1);
    EXPECT_FALSE(content.leaving().isShowing());
    EXPECT_TRUE(question->frame().atRest());

    model.last()->push(QStringLiteral("An answer."));
    EXPECT_FALSE(tool->showsButtonRow()) << "no buttons while it streams";
    model.last()->end(answered);
    EXPECT_TRUE(tool->showsButtonRow());
    EXPECT_TRUE(tool->buttonRow()->isVisible());
    frames_->run(0.05);
    auto* buttons = GrabbedTransition::find(tool->buttonRow());
    ASSERT_TRUE(buttons);
    EXPECT_GT(buttons->frame().offset.y(), 0);
    EXPECT_LT(buttons->frame().offset.y(), 4);
    EXPECT_GT(buttons->frame().opacity, 0);
    EXPECT_LT(buttons->frame().opacity, 1);
    frames_->run(1);
    EXPECT_NEAR(tool->buttonRowShown(), 1, 0.01);
    EXPECT_TRUE(buttons->frame().atRest());
    EXPECT_FALSE(driver().isTicking());

    // The next request: the buttons fade out below their place.
    tool->setPrompt(QStringLiteral("again"));
    tool->send(AskAction::ask);
    EXPECT_FALSE(tool->showsButtonRow());
    EXPECT_TRUE(tool->buttonRow()->isVisible()) << "still fading";
    EXPECT_TRUE(tool->buttonRow()->testAttribute(Qt::WA_TransparentForMouseEvents));
    frames_->run(0.05);
    EXPECT_GT(buttons->frame().offset.y(), 0);
    EXPECT_LT(buttons->frame().opacity, 1);
    frames_->run(1);
    EXPECT_FALSE(tool->buttonRow()->isVisible());
    EXPECT_FALSE(content.isAnimating()) << "the exchange stayed: nothing handed over";
    model.last()->end(answered);

    // A failed validation takes the question away; the next request
    // brings it back rising again.
    tool->setPrompt(QString());
    tool->send(AskAction::ask);
    EXPECT_FALSE(tool->showsQuestion());
    frames_->run(1);
    tool->setPrompt(QStringLiteral("back"));
    tool->send(AskAction::ask);
    question = GrabbedTransition::find(tool->questionRow());
    ASSERT_TRUE(question);
    EXPECT_LT(question->frame().opacity, 1);
    frames_->run(1);
    EXPECT_TRUE(question->frame().atRest());
    model.last()->end(answered);
}

TEST_F(AskToolTest, TheAnswerBubbleHandsOverOnTheEntranceSpringWhenRunningChanges) {
    auto tool = shown();
    frames_->run(1);
    const Handover& bubble = tool->bubbleChange();
    tool->setPrompt(QStringLiteral("first"));
    tool->send(AskAction::ask);
    EXPECT_FALSE(bubble.isAnimating()) << "the exchange comes in as a whole";
    frames_->run(1);
    EXPECT_TRUE(tool->showsShimmer());
    model.last()->push(QStringLiteral("Some words"));
    frames_->run(0.02);
    EXPECT_FALSE(bubble.isAnimating()) << "the first words simply show while it runs";
    EXPECT_EQ(tool->shownAnswer(), "Some words");
    model.last()->end(answered);
    EXPECT_FALSE(bubble.isAnimating()) << "the same text stays when it ends";
    frames_->run(1);

    // The next request: the old answer gives way to thinking.
    tool->setPrompt(QStringLiteral("second"));
    tool->send(AskAction::ask);
    EXPECT_TRUE(tool->showsShimmer());
    ASSERT_TRUE(bubble.leaving().isShowing());
    EXPECT_DOUBLE_EQ(bubble.leaving().opacity(), 1);
    EXPECT_DOUBLE_EQ(bubble.incoming(), 0);
    const auto* shimmer = GrabbedTransition::find(tool->findChild<QWidget*>(QStringLiteral("thinking")));
    ASSERT_TRUE(shimmer) << "thinking fades in as one picture";
    EXPECT_DOUBLE_EQ(shimmer->frame().opacity, 0);
    // Sampled against the entrance spring's closed form; the two pictures
    // always add up to one.
    const QuorvelKit::Spring spring = Motion::kAppear;
    double elapsed = 0;
    for (double t : {0.05, 0.1, 0.2}) {
        frames_->run(t - elapsed, 0.005);
        elapsed = t;
        const double expected = 1 + spring.evaluate(-1, 0, t).displacement;
        EXPECT_NEAR(bubble.incoming(), expected, 0.02) << t;
        EXPECT_NEAR(shimmer->frame().opacity, std::clamp(expected, 0.0, 1.0), 0.02) << t;
        EXPECT_NEAR(bubble.leaving().opacity() + bubble.incoming(), 1, 0.01) << t;
    }
    frames_->run(1.5);
    EXPECT_FALSE(bubble.leaving().isShowing()) << "the old picture is let go";
    EXPECT_TRUE(shimmer->frame().atRest());

    // Stopped before any word: thinking gives way to the empty answer.
    tool->stop();
    EXPECT_FALSE(tool->running());
    EXPECT_FALSE(tool->showsShimmer());
    EXPECT_TRUE(bubble.leaving().isShowing());
    frames_->run(1.5);

    // A failure: thinking gives way to the orange message.
    tool->setPrompt(QStringLiteral("third"));
    tool->send(AskAction::ask);
    frames_->run(1.5);
    EXPECT_FALSE(bubble.isAnimating());
    model.last()->end(
        {ModelOutcome::Kind::failed, QuorvelKit::AskFailure::other, QStringLiteral("server down")});
    EXPECT_FALSE(tool->shownError().isEmpty());
    EXPECT_TRUE(bubble.leaving().isShowing());
    frames_->run(1.5);
    EXPECT_FALSE(bubble.isAnimating());
    EXPECT_FALSE(driver().isTicking()) << "settled, nothing ticks (the hidden shimmer stopped)";
}

// Before the first check of the server answers there is no model to name:
// the probing face stands in for the request view, so nothing can be sent
// with an empty model name.
TEST_F(AskToolTest, TheProbingFaceStandsUntilTheFirstCheckAnswers) {
    model.holdProbes = true;
    AskTool tool(model, status, QColor(Qt::cyan));
    tool.resize(620, 240);
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    ASSERT_EQ(model.probes, 1);
    EXPECT_FALSE(tool.availability());
    ASSERT_TRUE(tool.hero());
    auto* glyph = dynamic_cast<HeroGlyph*>(tool.hero()->art());
    ASSERT_TRUE(glyph) << "the probing face";
    EXPECT_TRUE(glyph->showsSpinner());
    EXPECT_FALSE(tool.hero()->actionButton());
    EXPECT_FALSE(tool.input()->isVisible());
    EXPECT_FALSE(QuorvelTest::UserInput::reachable(tool.input()));
    QuorvelTest::UserInput::type(&tool, QStringLiteral("Hello?"));
    QuorvelTest::UserInput::key(&tool, Qt::Key_Return);
    EXPECT_TRUE(model.requests.empty());

    model.answerProbes();
    EXPECT_EQ(tool.availability(), AskAvailability::available);
    EXPECT_FALSE(tool.hero());
    QuorvelTest::UserInput::click(tool.input());
    QuorvelTest::UserInput::type(&tool, QStringLiteral("Hello?"));
    QuorvelTest::UserInput::key(&tool, Qt::Key_Return);
    ASSERT_EQ(model.requests.size(), 1u);
    EXPECT_EQ(model.requests[0].model, "tiny");
    EXPECT_EQ(model.requests[0].text, "Hello?");

    // A server that is not ready: the probing face gives way to its panel.
    model.probeResult = {AskAvailability::notReady, {}};
    AskTool slow(model, status, QColor(Qt::cyan));
    slow.resize(620, 240);
    slow.show();
    ASSERT_TRUE(slow.hero());
    QPointer<StateHero> probing = slow.hero();
    model.answerProbes();
    ASSERT_TRUE(slow.hero());
    EXPECT_NE(slow.hero(), probing.data());
    ASSERT_TRUE(slow.hero()->actionButton());
    EXPECT_EQ(slow.hero()->actionButton()->title(), "Check again");
}

// A long answer fills more than the exchange shows; when it ends, Copy and
// Again appear under it and come into view, where a click reaches them.
TEST_F(AskToolTest, ALongAnswerBringsCopyAndAgainIntoView) {
    auto tool = shown();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool.get()));
    QApplication::clipboard()->setText(QStringLiteral("Notes of a long meeting."));
    tool->send(AskAction::actionItems);
    QString answer;
    for (int i = 1; i <= 30; ++i)
        answer += QStringLiteral("- Item %1 of the meeting\n").arg(i);
    answer = answer.trimmed();
    model.last()->push(answer.left(answer.size() / 2));
    frames_->run(0.5);
    model.last()->push(answer);
    frames_->run(0.5);
    model.last()->end(answered);
    frames_->run(1);
    QuorvelTest::UserInput::click(tool->copyChip());
    EXPECT_EQ(QApplication::clipboard()->text(), answer);
    QuorvelTest::UserInput::click(tool->againChip());
    EXPECT_EQ(model.requests.size(), 2u);
    model.last()->end(answered);
}

// Snapshots arrive far more often than frames: the state takes each one,
// the view shows the newest once, on the next frame.
TEST_F(AskToolTest, SnapshotsBetweenTwoFramesAreShownOnce) {
    auto tool = shown();
    tool->setPrompt(QStringLiteral("Count"));
    tool->send(AskAction::ask);
    frames_->run(1);
    QString whole;
    for (int i = 0; i < 50; ++i) {
        whole += QStringLiteral("word ");
        model.last()->push(whole);
    }
    EXPECT_EQ(tool->answer(), whole);
    EXPECT_TRUE(tool->showsShimmer()) << "nothing laid out between frames";
    EXPECT_EQ(tool->shownAnswer(), "");
    frames_->advance(1.0 / 60);
    EXPECT_EQ(tool->shownAnswer(), whole);
    // The end shows the last snapshot at once, without waiting for a frame.
    model.last()->push(whole + QStringLiteral("done"));
    model.last()->end(answered);
    EXPECT_EQ(tool->shownAnswer(), whole + QStringLiteral("done"));
}

// The availability art's circles, ring and glows are drawn once for a look,
// accent and dimming, not on each frame that repaints them and not again
// for the next visit to the tool (a new view); a new look or accent draws
// them again.
TEST_F(AskToolTest, TheAvailabilityArtIsDrawnOnceAcrossFramesAndVisits) {
    Testing::LookGuard guard(ThemeStyle::neon);
    model.probeResult = {AskAvailability::notReady, {}};
    auto tool = shown();
    ASSERT_TRUE(tool->hero());
    frames_->run(1.0);
    const int first = AskTool::orbPictures();
    for (int frame = 0; frame < 20; ++frame)
        Testing::renderWidget(*tool);
    tool.reset();
    tool = shown(); // the next visit makes a new view
    for (int frame = 0; frame < 20; ++frame)
        Testing::renderWidget(*tool);
    EXPECT_EQ(AskTool::orbPictures(), first);

    Theme::setCurrent(ThemeStyle::minimal);
    Testing::renderWidget(*tool);
    Testing::renderWidget(*tool);
    EXPECT_EQ(AskTool::orbPictures(), first + 1);
    model.probeResult = {AskAvailability::notEnabled, {}};
    tool.reset();
    tool = shown();
    Testing::renderWidget(*tool);
    EXPECT_EQ(AskTool::orbPictures(), first + 2); // dimmed, with its badge
}

namespace {

// Every visual line of a document: its text and its top.
std::vector<std::pair<QString, qreal>> visualLines(QTextDocument& doc) {
    std::vector<std::pair<QString, qreal>> lines;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const qreal top = layout->blockBoundingRect(block).top();
        const QTextLayout* text = block.layout();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            lines.emplace_back(block.text().mid(line.textStart(), line.textLength()), top + line.y());
        }
    }
    return lines;
}

// Prose without a paragraph break, as some answers come.
QString oneParagraph(int characters) {
    static const char* kWords[] = {"the", "model", "answers",  "with",  "a",       "long", "list",
                                   "of",  "steps", "covering", "every", "detail,", "then", "more."};
    QString text;
    for (int i = 0; text.size() < characters; ++i)
        text += QLatin1String(kWords[i % 14]) + QLatin1Char(' ');
    return text.left(characters);
}

} // namespace

// An answer streamed as one long paragraph: each frame lays out again only
// a short tail, never the whole paragraph, yet the lines fall exactly where
// a whole paragraph puts them, a copied selection holds the answer's own
// text, and a new width wraps it afresh.
TEST_F(AskToolTest, OneLongParagraphStaysCheapToStreamAndLooksWhole) {
    auto tool = shown();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool.get()));
    tool->setPrompt(QStringLiteral("Explain"));
    tool->send(AskAction::ask);
    frames_->run(1);
    const QString text = oneParagraph(9000);
    QTextEdit* view = nullptr;
    int longestTail = 0;
    for (int sent = 8; sent <= text.size(); sent += 8) {
        model.last()->push(text.left(sent));
        frames_->advance(1.0 / 60);
        if (!view) view = tool->findChild<QTextEdit*>();
        if (view && sent > 4000) longestTail = std::max(longestTail, view->document()->lastBlock().length());
    }
    model.last()->end(answered);
    frames_->run(1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(tool->shownAnswer(), text);
    // What a frame lays out again: the paragraph's tail, not its whole.
    EXPECT_GT(longestTail, 0);
    EXPECT_LT(longestTail, 2000);

    auto reference = [&](int width) {
        auto doc = std::make_unique<QTextDocument>();
        doc->setDefaultFont(view->document()->defaultFont());
        doc->setDocumentMargin(0);
        doc->setDefaultTextOption(view->document()->defaultTextOption());
        doc->setPlainText(text);
        QTextCursor all(doc.get());
        all.select(QTextCursor::Document);
        QTextBlockFormat spaced;
        spaced.setLineHeight(2, QTextBlockFormat::LineDistanceHeight);
        all.mergeBlockFormat(spaced);
        doc->setTextWidth(width);
        return doc;
    };
    const auto whole = reference(int(view->document()->textWidth()));
    EXPECT_EQ(visualLines(*view->document()), visualLines(*whole));

    view->selectAll();
    view->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), text);

    tool->resize(480, 240);
    QuorvelTest::UserInput::settleLayouts();
    frames_->run(1);
    ASSERT_NE(int(view->document()->textWidth()), int(whole->textWidth()));
    const auto narrower = reference(int(view->document()->textWidth()));
    EXPECT_EQ(visualLines(*view->document()), visualLines(*narrower));
}
