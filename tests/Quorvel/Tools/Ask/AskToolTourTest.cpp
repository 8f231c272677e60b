// Pictures of Ask for people to look at, written to build/tour/ask/ under
// each look: the probing face, every availability face, the empty request view, an answer
// streaming, a finished exchange and a failure.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Ask/AskTool.h"
#include "tests/Quorvel/Tools/Ask/FakeLanguageModel.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/Tour.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>
#include <tuple>

using namespace Quorvel;
using Quorvel::Testing::LookGuard;
using Quorvel::Testing::lookName;
using QuorvelKit::AskAction;
using QuorvelKit::AskAvailability;

namespace {

// Takes the pictures for the first test, all under the fixed folder name "ask". The name carries
// the face and the look's suffix, so a later look does not reuse the name of an earlier one.
void save(QWidget& tool, const QString& name) {
    QApplication::processEvents(); // pending layouts
    Testing::expectSavedPicture(tool, QStringLiteral("ask"), name);
}

} // namespace

class AskTour : public MotionFixture {};

// The first three faces each get their own model, status and tool, so no state carries over
// between them. From "empty" on, one tool is kept and driven through thinking, streaming, answered
// and failed, so those steps depend on their order.
TEST_F(AskTour, EveryFaceInEveryLook) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        // Declared ahead of the models and tools in the loop body. Locals go in reverse order, so
        // the guard outlives each tool built under this look.
        LookGuard guard(look);
        const QString suffix = QStringLiteral("-") + lookName(look);
        {
            // The first check of the server has not answered yet.
            FakeLanguageModel model;
            // Has to be set before the tool exists, because the fake decides whether to hold a
            // check at the moment it is asked. answerProbes() is not called in this block, so the
            // tool stays without an answer.
            model.holdProbes = true;
            LiveStatus status;
            AskTool tool(model, status, Theme::accent(ToolID::ask, look));
            tool.resize(640, 250);
            tool.show();
            frames_->run(1.5);
            save(tool, QStringLiteral("probing") + suffix);
            Testing::expectShows(tool, {"Looking for the model server…"}, "probing" + suffix);
        }
        for (auto [availability, name, says] :
             {std::tuple{AskAvailability::notEnabled, "not-enabled", "Ask is off\tSet the address"},
              std::tuple{AskAvailability::notReady, "not-ready",
                         "The model server is getting ready\tThe model server on this computer"}}) {
            FakeLanguageModel model;
            // Set before the tool is built: the fake copies probeResult when a check arrives, and
            // a later change would miss that check.
            model.probeResult = {availability, {}};
            LiveStatus status;
            AskTool tool(model, status, Theme::accent(ToolID::ask, look));
            tool.resize(640, 250);
            tool.show();
            // The fake replies from a zero-delay timer, so there is no availability until the
            // event loop turns. qWaitFor turns it for up to 2000 ms. A timeout ends the whole
            // test, since the pictures that follow would show the probing face instead.
            ASSERT_TRUE(QTest::qWaitFor([&] { return tool.availability().has_value(); }, 2000));
            frames_->run(1.5);
            save(tool, QString::fromLatin1(name) + suffix);
            // The expected button follows the case: notEnabled asks for "Open Settings" and
            // notReady for "Check again".
            Testing::expectShows(tool,
                                 {QString::fromLatin1(says), availability == AskAvailability::notEnabled
                                                                 ? QStringLiteral("Open Settings")
                                                                 : QStringLiteral("Check again")},
                                 QString::fromLatin1(name) + suffix);
        }
        {
            // The server answers without the model the settings name.
            FakeLanguageModel model;
            // The availability is the same notReady as in the case above. It is the filled-in
            // missingModel that gives this face its own heading and both buttons.
            model.probeResult = {AskAvailability::notReady, {}};
            model.probeResult.missingModel = QStringLiteral("mistral:7b");
            // The names listed here are left to the picture: the text check below asks only for
            // the missing model's name and the two buttons.
            model.probeResult.listed = {QStringLiteral("llama3.2:3b"), QStringLiteral("qwen2.5:7b"),
                                        QStringLiteral("phi3:mini"), QStringLiteral("gemma2:2b"),
                                        QStringLiteral("tinyllama"), QStringLiteral("smollm2")};
            LiveStatus status;
            AskTool tool(model, status, Theme::accent(ToolID::ask, look));
            tool.resize(640, 250);
            tool.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return tool.availability().has_value(); }, 2000));
            frames_->run(1.5);
            save(tool, QStringLiteral("not-listed") + suffix);
            Testing::expectShows(tool,
                                 {"That model isn't on the model server\tAsk is set to use \u201Cmistral:7b\u201D",
                                  "Open Settings", "Check again"},
                                 "not-listed" + suffix);
        }

        // The fake's default probeResult is available with the model "tiny", so this tool goes on
        // to the request view without further setup.
        FakeLanguageModel model;
        LiveStatus status;
        AskTool tool(model, status, Theme::accent(ToolID::ask, look));
        tool.resize(640, 250);
        tool.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return tool.availability().has_value(); }, 2000));
        frames_->run(1.5);
        save(tool, QStringLiteral("empty") + suffix);
        Testing::expectShows(tool, {"Rewrite", "Summarize", "Extract action items", "Send"},
                             "empty" + suffix);

        tool.setPrompt(QStringLiteral("Meeting notes: Ana sends the draft by Friday; Ben books the room."));
        // Sending makes the fake record a request and hand out an open answer, which last() then
        // returns. Nothing is pushed before the next picture, so the tool is still thinking there.
        tool.send(AskAction::actionItems);
        frames_->run(0.5);
        save(tool, QStringLiteral("thinking") + suffix);
        Testing::expectShows(tool, {"Thinking", "Stop"}, "thinking" + suffix);
        model.last()->push(QStringLiteral("- Ana: send the draft"));
        frames_->run(0.3);
        save(tool, QStringLiteral("streaming") + suffix);
        EXPECT_EQ(tool.shownAnswer(), "- Ana: send the draft");
        Testing::expectShows(tool, {"Stop"}, "streaming" + suffix);
        // Each push carries the whole answer so far, not the next piece. This one repeats Ana's
        // line with "(Friday)" added, and the check below expects that line once, so the tool has
        // to replace the text and not append to it.
        model.last()->push(QStringLiteral("- Ana: send the draft (Friday)\n- Ben: book the room"));
        model.last()->end({});
        frames_->run(1.0);
        save(tool, QStringLiteral("answered") + suffix);
        EXPECT_EQ(tool.shownAnswer(), "- Ana: send the draft (Friday)\n- Ben: book the room");
        Testing::expectShows(tool, {"Copy", "Again", "Send"}, "answered" + suffix);

        tool.setPrompt(QStringLiteral("How far is the moon?"));
        tool.send(AskAction::ask);
        // last() is now the second request's answer. Text arrives before the failure, so this face
        // has an error beside a partial answer, and "Copy" is still expected with it.
        model.last()->push(QStringLiteral("About 384,400 km on average."));
        model.last()->end({ModelOutcome::Kind::failed, QuorvelKit::AskFailure::other,
                           QStringLiteral("the model server stopped answering.")});
        frames_->run(1.0);
        save(tool, QStringLiteral("failed") + suffix);
        EXPECT_TRUE(tool.errorText());
        Testing::expectShows(tool, {"Copy", "Send"}, "failed" + suffix);
    }
}

// Mid-motion frames, written to build/tour/motion2/: "Check again" handing
// the panel over to the request view, the exchange coming in over the
// empty state, Copy/Again rising under a finished answer, and the answer
// giving way to thinking when the next request starts.
TEST_F(AskTour, MotionFramesInEveryLook) {
    // Unlike save(), this writes to "motion2" and learns through a flag whether the picture was
    // written. The check is an EXPECT, so one failed picture is reported by name and the later
    // frames are still taken.
    auto saveMotion = [](QWidget& tool, const QString& name) {
        QApplication::processEvents();
        bool saved = false;
        Testing::saveWidgetPicture(tool, QStringLiteral("motion2"), name, &saved);
        EXPECT_TRUE(saved) << name.toStdString();
    };
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        const QString suffix = QStringLiteral("-") + lookName(look);
        FakeLanguageModel model;
        // Starts from notReady so that there is a panel to leave when the check is repeated.
        model.probeResult = {AskAvailability::notReady, {}};
        LiveStatus status;
        AskTool tool(model, status, Theme::accent(ToolID::ask, look));
        // As in the notch window, whose palette is black: a leaving
        // picture keeps the window colour under its face.
        QPalette black = tool.palette();
        black.setColor(QPalette::Window, Qt::black);
        tool.setPalette(black);
        tool.resize(640, 250);
        tool.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return tool.availability().has_value(); }, 2000));
        frames_->run(1.5);
        // Changed before the action runs, because the fake reads probeResult when it is asked; the
        // other order would answer notReady again.
        model.probeResult = {AskAvailability::available, QStringLiteral("m")};
        tool.availabilityAction();
        // Waits for the value itself. has_value() is already true from the first check and would
        // return before the new answer came.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tool.availability() == AskAvailability::available; }, 2000));
        // A short run stops partway through the change for the picture. The longer run after it
        // lets the change finish, so the next movement starts from a view at rest; the steps below
        // follow the same pattern.
        frames_->run(0.1);
        saveMotion(tool, QStringLiteral("ask-face-change") + suffix);
        frames_->run(1.5);

        tool.setPrompt(QStringLiteral("What is a notch?"));
        tool.send(AskAction::ask);
        frames_->run(0.1);
        saveMotion(tool, QStringLiteral("ask-exchange-in") + suffix);
        frames_->run(1.5);
        model.last()->push(QStringLiteral("A cut-out at the top of a screen."));
        model.last()->end({ModelOutcome::Kind::answered, {}, {}});
        frames_->run(0.08);
        saveMotion(tool, QStringLiteral("ask-buttons-rising") + suffix);
        frames_->run(1.5);

        // The next request: the answer gives way to thinking in the bubble.
        tool.setPrompt(QStringLiteral("And a dynamic one?"));
        tool.send(AskAction::ask);
        frames_->run(0.09);
        // Shows that 0.09 still falls inside the handover; with the leaving picture gone, the
        // frame saved next would not show what its name says.
        EXPECT_TRUE(tool.bubbleChange().leaving().isShowing());
        saveMotion(tool, QStringLiteral("ask-bubble-handover") + suffix);
        frames_->run(1.5);
        saveMotion(tool, QStringLiteral("ask-second-question") + suffix);
        // Closes the second request, which never received text, so that no answer is left open
        // when the tool and model are destroyed.
        model.last()->end({ModelOutcome::Kind::answered, {}, {}});
    }
}
