/*
 * Tests the AI Usage tool as a user meets it: files are laid out in a temporary home, the tool is
 * shown over a real store, and buttons and chips are clicked. The store's state decides the mode,
 * which is loading, empty, board or confirming, and the tests check which views exist or are
 * visible in each. Work passes through background reads, queued Qt events and stepped animation
 * frames, so settle() runs all three before final results are checked. Where an intermediate state
 * matters, a test stops short of settle() and handles events or frames itself.
 */
#include "Quorvel/Tools/AIUsage/AIProviderSwitch.h"
#include "Quorvel/Tools/AIUsage/AIUsageBoardView.h"
#include "Quorvel/Tools/AIUsage/AIUsageCards.h"
#include "Quorvel/Tools/AIUsage/AIUsageConsistencyCard.h"
#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Tools/AIUsage/AIUsageLimitsCard.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/Spinner.h"
#include "Quorvel/App/TestHook.h"
#include "Quorvel/Design/Widgets/WidgetCard.h"
#include "tests/Quorvel/Tools/AIUsage/AIUsageToolFixture.h"
#include "tests/support/UserInput.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::AIProvider;
using Mode = AIUsageTool::Mode;
using Content = QuorvelKit::AIUsageLimits::Content;

namespace {

class AIUsageToolTest : public AIUsageToolFixture {
protected:
    // Lists the providers in the order of the chips, so a comparison checks both which agents are
    // offered and how they are arranged.
    static std::vector<AIProvider> chips(const AIUsageTool& tool) {
        std::vector<AIProvider> out;
        for (auto* chip : tool.providerSwitch()->chips())
            out.push_back(chip->provider());
        return out;
    }
    static QStringList texts(const QWidget& w) { return TestHook::visibleTexts(&w); }
};

} // namespace

TEST_F(AIUsageToolTest, SpinnerUntilTheFirstLimitRead) {
    installClaude();
    claudeLogLine("m1", 4000);
    makeStore();
    // The tool is built by hand because showTool settles, which would finish the first read before
    // the loading mode could be seen.
    tool = std::make_unique<AIUsageTool>(*store, *defaults);
    tool->resize(660, 300);
    tool->show();
    // The read is under way: only the spinner, whatever usage is known.
    EXPECT_EQ(tool->mode(), Mode::loading);
    ASSERT_TRUE(tool->spinner());
    EXPECT_TRUE(tool->spinner()->isVisible());
    EXPECT_TRUE(tool->spinner()->isSpinning());
    EXPECT_FALSE(tool->board());
    settle();
    EXPECT_EQ(tool->mode(), Mode::board);
    EXPECT_FALSE(tool->spinner()->isVisible());
    EXPECT_FALSE(tool->spinner()->isSpinning()) << "no timer once the tool has loaded";
}

TEST_F(AIUsageToolTest, NoAgentInstalledShowsTheEmptyStateOnly) {
    // Neither agent's folder has been created, so the first read finds nothing installed.
    auto& t = showTool();
    EXPECT_EQ(t.mode(), Mode::empty);
    ASSERT_TRUE(t.emptyState());
    EXPECT_TRUE(t.emptyState()->isVisible());
    // The switch and the board may be absent or merely hidden; either one satisfies these checks.
    EXPECT_FALSE(t.providerSwitch() && t.providerSwitch()->isVisible());
    EXPECT_FALSE(t.board() && t.board()->isVisible());
}

TEST_F(AIUsageToolTest, ClaudeAloneNeedsConnectAndSaysLocalFilesOnly) {
    installClaude();
    claudeLogLine("m1", 12'345);
    auto& t = showTool();
    ASSERT_EQ(t.mode(), Mode::board);
    EXPECT_EQ(chips(t), std::vector<AIProvider>{AIProvider::claude});
    EXPECT_TRUE(t.providerSwitch()->chips()[0]->isChecked());
    EXPECT_EQ(t.providerSwitch()->chips()[0]->accessibleName(), "Claude Code");
    EXPECT_EQ(t.statusItem()->text(), "Local files only");
    ASSERT_TRUE(t.board());
    EXPECT_EQ(t.board()->limitsCard()->content(), Content::connect);
    EXPECT_EQ(t.board()->limitsCard()->message(), "Connect once to see session and weekly limits.");
    EXPECT_EQ(t.board()->tokensCard()->number()->text(), "12.3k");
    // The log holds a single day, so today's tokens and the total since Mar 10 are the same 12345,
    // shown as 12.3k.
    EXPECT_TRUE(texts(t).contains("Tokens today\t12.3k. 12.3k since Mar 10"))
        << texts(t).join("\n").toStdString();
}

TEST_F(AIUsageToolTest, StoredChoiceFallsBackWithoutBeingWritten) {
    claudeReport(42, 67);
    // The choice is stored before the tool exists and names an agent that has no files yet.
    // picked() keeps that choice while shown() falls back to one that is available.
    defaults->set(QString(AIUsageTool::kProviderKey), QString("codex"));
    auto& t = showTool();
    EXPECT_EQ(t.picked(), AIProvider::codex);
    EXPECT_EQ(t.shown(), AIProvider::claude);
    EXPECT_EQ(chips(t), std::vector<AIProvider>{AIProvider::claude});
    EXPECT_EQ(t.board()->provider(), AIProvider::claude);
    EXPECT_EQ(defaults->stringValue(AIUsageTool::kProviderKey), "codex");

    // Codex turns up: the stored choice takes effect again.
    codexReport();
    store->refresh();
    settle();
    EXPECT_EQ(chips(t), (std::vector<AIProvider>{AIProvider::claude, AIProvider::codex}));
    EXPECT_EQ(t.shown(), AIProvider::codex);
    EXPECT_EQ(t.board()->provider(), AIProvider::codex);
    // The rows are named after the window lengths in the report: 300 minutes is 5 hours, and 10080
    // is 7 × 24 × 60, a week.
    const auto rows = t.board()->limitsCard()->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->row().name, "5-hour");
    EXPECT_EQ(rows[0]->row().percentText, "23%");
    EXPECT_EQ(rows[1]->row().name, "Weekly");
    EXPECT_EQ(t.board()->limitsCard()->trailing(), "Plus");
}

TEST_F(AIUsageToolTest, TappingAChipStoresTheChoiceAndReplacesTheBoard) {
    claudeReport(42, 67);
    codexReport();
    auto& t = showTool();
    ASSERT_EQ(t.shown(), AIProvider::claude);
    // A QPointer becomes null when its object is destroyed, which lets the end of the test see
    // that the old board is really gone.
    QPointer<AIUsageBoardView> claudeBoard = t.board();
    const QRectF before = t.providerSwitch()->highlightRect();
    QuorvelTest::UserInput::click(t.providerSwitch()->chips()[1]);
    QApplication::processEvents();
    EXPECT_EQ(defaults->stringValue(AIUsageTool::kProviderKey), "codex");
    EXPECT_EQ(t.shown(), AIProvider::codex);
    EXPECT_NE(t.board(), claudeBoard) << "another agent gets a board of its own";
    EXPECT_EQ(t.board()->provider(), AIProvider::codex);
    // The highlight glides to the new chip instead of jumping.
    frames_->run(0.05);
    const QRectF midway = t.providerSwitch()->highlightRect();
    EXPECT_GT(midway.x(), before.x());
    EXPECT_LT(midway.x(), t.providerSwitch()->chips()[1]->x());
    frames_->run(1.0);
    EXPECT_NEAR(t.providerSwitch()->highlightRect().x(), t.providerSwitch()->chips()[1]->x(), 0.1);
    EXPECT_TRUE(t.providerSwitch()->chips()[1]->isChecked());
    EXPECT_FALSE(t.providerSwitch()->chips()[0]->isChecked());
    // The old board faded out and went.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(claudeBoard.isNull());
}

TEST_F(AIUsageToolTest, ConfirmCardAsksBeforeConnectingAndCancelLeavesEverythingAsItWas) {
    installClaude();
    auto& t = showTool();
    ASSERT_EQ(t.board()->limitsCard()->content(), Content::connect);
    // Kept for its address alone: after Cancel the same board must be back, which shows that it
    // was hidden and not rebuilt.
    const AIUsageBoardView* board = t.board();
    QuorvelTest::UserInput::click(t.board()->limitsCard()->connectButton());
    QApplication::processEvents();
    EXPECT_TRUE(store->confirmingBridge());
    EXPECT_EQ(t.mode(), Mode::confirming);
    ASSERT_TRUE(t.confirmCard());
    EXPECT_TRUE(t.confirmCard()->isVisible());
    EXPECT_EQ(t.confirmCard()->headerTitle(), "CONNECT CLAUDE CODE");
    EXPECT_FALSE(t.providerSwitch()->isVisible());
    EXPECT_FALSE(t.board()->isVisible());
    EXPECT_FALSE(std::filesystem::exists(home() + "/.claude/settings.json"))
        << "nothing is written before Connect";
    // The card and its text come in together.
    auto brightest = [&] {
        QImage image(t.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        t.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int most = 0;
        // The content's geometry is relative to the card, so the card's position is added to reach
        // the coordinates of the rendered image.
        const QRect text = t.confirmCard()->content()->geometry().translated(t.confirmCard()->pos());
        for (int y = text.top(); y < text.top() + 30; ++y)
            for (int x = text.left(); x < text.right(); ++x)
                most = std::max(most, qGray(image.pixel(x, y)));
        return most;
    };
    // No frames have run since the click, so the entrance is still at its start; one second of
    // frames then completes it.
    EXPECT_LT(brightest(), 40) << "the text waits for the card's entrance";
    frames_->run(1.0);
    EXPECT_GT(brightest(), 120);

    QuorvelTest::UserInput::click(t.cancelButton());
    QApplication::processEvents();
    EXPECT_FALSE(store->confirmingBridge());
    EXPECT_EQ(t.mode(), Mode::board);
    EXPECT_EQ(t.board(), board);
    EXPECT_TRUE(t.board()->isVisible());
    EXPECT_TRUE(t.providerSwitch()->isVisible());
    EXPECT_FALSE(std::filesystem::exists(home() + "/.claude/settings.json"));
}

TEST_F(AIUsageToolTest, ConnectInstallsTheBridgeForReal) {
    installClaude();
    // The settings start with an unrelated key and a status line of the user's own. Connecting has
    // to keep the first, replace the command of the second and leave a backup.
    writeText(home() + "/.claude/settings.json",
              R"({"theme":"dark","statusLine":{"type":"command","command":"~/bin/line"}})");
    auto& t = showTool();
    QuorvelTest::UserInput::click(t.board()->limitsCard()->connectButton());
    QApplication::processEvents();
    ASSERT_TRUE(t.confirmButton());
    QuorvelTest::UserInput::click(t.confirmButton());
    QApplication::processEvents();
    EXPECT_FALSE(t.confirmCard());
    settle();
    const auto settings = nlohmann::json::parse(std::ifstream(home() + "/.claude/settings.json"));
    EXPECT_EQ(settings["theme"], "dark");
    // The command contains the temporary support path, so it is searched for the name of the
    // bridge and not compared whole.
    EXPECT_NE(settings["statusLine"]["command"].get<std::string>().find("quorvel-claude-bridge"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(support() + "/claude/bin/quorvel-claude-bridge"));
    EXPECT_TRUE(std::filesystem::exists(home() + "/.claude/settings.json.quorvel-backup"));
    // Waiting for Claude Code's first report now.
    EXPECT_EQ(t.board()->limitsCard()->content(), Content::message);
    EXPECT_EQ(t.board()->limitsCard()->message(),
              "Claude Code reports its limits after its next reply. Needs a Pro or Max plan.");
    EXPECT_EQ(t.statusItem()->text(), "Local files only");
}

TEST_F(AIUsageToolTest, AFailedConnectionShowsItsTextInTheHeader) {
    installClaude();
    writeText(home() + "/.claude/settings.json", "{ this is not json");
    auto& t = showTool();
    QuorvelTest::UserInput::click(t.board()->limitsCard()->connectButton());
    QApplication::processEvents();
    QuorvelTest::UserInput::click(t.confirmButton());
    // settle() also finishes the read that follows the attempt, so the error has to outlast a
    // refresh of the board to be found here.
    settle();
    EXPECT_EQ(t.mode(), Mode::board);
    const QString failure = "~/.claude/settings.json is not valid JSON, so Quorvel left it untouched.";
    EXPECT_EQ(t.statusItem()->error(), failure);
    EXPECT_EQ(t.statusItem()->accessibleName(), failure);
    EXPECT_TRUE(t.refreshButton()->isVisible());
    EXPECT_EQ(TestFiles::readText(home() + "/.claude/settings.json"), "{ this is not json")
        << "left untouched";

    // A later success clears it.
    writeText(home() + "/.claude/settings.json", "{}");
    // The connect button is still offered after the failure, so the second try goes the same way
    // as the first, now with settings that parse.
    QuorvelTest::UserInput::click(t.board()->limitsCard()->connectButton());
    QApplication::processEvents();
    QuorvelTest::UserInput::click(t.confirmButton());
    settle();
    EXPECT_EQ(t.statusItem()->error(), std::nullopt);
    EXPECT_EQ(t.statusItem()->text(), "Local files only");
}

TEST_F(AIUsageToolTest, WatchesAndTicksOnlyWhileOnScreen) {
    claudeReport(42, 67);
    auto& t = showTool();
    EXPECT_EQ(store->visible(), 1);
    EXPECT_EQ(store->detailVisible(), 1);
    EXPECT_TRUE(t.timelineRunning());
    EXPECT_TRUE(store->hasTimer());
    ASSERT_EQ(t.board()->limitsCard()->rows().size(), 2u);
    // The report sets the reset 2 × 3600 + 14 × 60 = 8040 seconds after the clock's start, and no
    // virtual time has passed yet.
    EXPECT_EQ(t.board()->limitsCard()->rows()[0]->row().resetText, "2h 14m");

    // The board enters in a stagger: streak, tokens, limits, figures, consistency.
    const AIUsageBoardView* board = t.board();
    // Each step of the stagger adds 0.035 seconds, from 0 for the first card to 4 × 0.035 = 0.14
    // for the last.
    EXPECT_DOUBLE_EQ(board->streakCard()->entrance()->delay(), 0);
    EXPECT_DOUBLE_EQ(board->tokensCard()->entrance()->delay(), 0.035);
    EXPECT_DOUBLE_EQ(board->limitsCard()->entrance()->delay(), 0.07);
    EXPECT_DOUBLE_EQ(board->stats()[4]->entrance()->delay(), 0.105);
    EXPECT_DOUBLE_EQ(board->consistencyCard()->entrance()->delay(), 0.14);

    // The board's "now" moves on in 30-second steps.
    const auto start = t.now();
    // One second short of the step must change nothing, which shows that now() is stepped and does
    // not read the clock directly.
    clock->advance(29);
    EXPECT_EQ(t.now(), start);
    clock->advance(1);
    EXPECT_EQ(t.now(), start.adding(30));
    // With the 30 seconds above, 3630 have passed and 8040 - 3630 = 4410 remain. That is 1 h 13
    // min 30 s and is shown as 1h 14m, so the half minute is not cut off.
    clock->advance(60 * 60);
    settle();
    EXPECT_EQ(t.board()->limitsCard()->rows()[0]->row().resetText, "1h 14m");
    EXPECT_EQ(t.board(), board) << "ticks update the board in place: no new entrance";

    // Hiding gives back the watch on the store, and as it was the only one, the store's timer
    // stops along with the tool's own.
    t.hide();
    EXPECT_EQ(store->visible(), 0);
    EXPECT_EQ(store->detailVisible(), 0);
    EXPECT_FALSE(t.timelineRunning());
    EXPECT_FALSE(store->hasTimer());
    const auto hiddenAt = t.now();
    // 120 seconds would be four steps of a running timeline, so an unchanged now() shows that it
    // has stopped.
    clock->advance(120);
    EXPECT_EQ(t.now(), hiddenAt);

    t.show();
    EXPECT_EQ(store->visible(), 1);
    EXPECT_TRUE(t.timelineRunning());
}

TEST_F(AIUsageToolTest, RefreshReadsLimitsAndForcesAScan) {
    installClaude();
    auto& t = showTool();
    EXPECT_EQ(t.board()->tokensCard()->number()->text(), "0");
    // The line is written after the first scan and the clock has not moved, so an unforced scan
    // would be refused by the throttle. The new figure can appear only because the button forces
    // one.
    claudeLogLine("m1", 2500);
    QuorvelTest::UserInput::click(t.refreshButton());
    settle();
    EXPECT_EQ(t.board()->tokensCard()->number()->text(), "2.5k");
    EXPECT_EQ(t.refreshButton()->toolTip(), "Refresh");
}
