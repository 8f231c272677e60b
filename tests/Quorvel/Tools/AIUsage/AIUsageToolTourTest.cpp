// Pictures of the AI Usage tool for people to look at, written to
// build/tour/ai-usage/: an empty history, a month and a full year of
// generated history under each look, and the connect, failure and
// no-agent states. Each picture also checks what it shows.
#include "Quorvel/Tools/AIUsage/AIUsageBoardView.h"
#include "Quorvel/Tools/AIUsage/AIUsageCards.h"
#include "Quorvel/Tools/AIUsage/AIUsageConsistencyCard.h"
#include "Quorvel/Tools/AIUsage/AIUsageLimitsCard.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "tests/Quorvel/Tools/AIUsage/AIUsageToolFixture.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"

#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

using namespace Quorvel;
using Quorvel::Testing::LookGuard;
using Quorvel::Testing::lookName;
using QuorvelKit::AIUsageAnalyzer;

namespace {

// Both tests follow one path: put report and history files in place, build the tool with showTool,
// assert its mode, then save a picture and check its words under the same name. The tool and its
// store belong to the fixture and outlive a single picture, so a scenario that needs a clean start
// resets both before it changes the files. The first test does this on each pass of its loops,
// while the second walks one tool through three states before rebuilding it.
void save(QWidget& tool, const QString& name) {
    Testing::expectSavedPicture(tool, QStringLiteral("ai-usage"), name);
}

class AIUsageTour : public AIUsageToolFixture {};

} // namespace

TEST_F(AIUsageTour, HistoriesInEveryLook) {
    struct History {
        const char* name;
        int days;
        const char* says; // the consistency card's words
    };
    // The expected words are literals tied to the generated history, so a change to the generator
    // must be matched here. Month and year share 385k because the weekly figure does not grow with
    // the length of the history.
    const History histories[] = {{"empty", 0, "0 active days, 0 tokens this week"},
                                 {"month", 30, "23 active days, 385k tokens this week"},
                                 {"year", 400, "304 active days, 385k tokens this week"}};
    // Written once, outside the loops: a pass removes only the history file, so these limits serve
    // all the pictures. 42 and 67 come back below as the 5-hour and weekly percentages.
    claudeReport(42, 67);
    codexReport();
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        for (const auto& history : histories) {
            LookGuard guard(look);
            // Without this reset and the file removal, "empty" under the second look would start
            // with the 400 days left by "year" under the first.
            tool.reset();
            store.reset();
            std::filesystem::remove(support() + "/ai-usage-history.json");
            if (history.days > 0) claudeHistory(history.days);
            auto& t = showTool(660, 300);
            // A wrong mode ends the whole test here, before the board's cards are dereferenced.
            ASSERT_EQ(t.mode(), AIUsageTool::Mode::board);
            ASSERT_EQ(t.shown(), QuorvelKit::AIProvider::claude);
            // The fixture's own summary for the same number of days gives the expected figures.
            const auto expected = AIUsageHistory::summary(history.days);
            EXPECT_EQ(t.board()->tokensCard()->number()->text(),
                      QString::fromStdString(AIUsageAnalyzer::compact(expected.todayTokens)));
            EXPECT_EQ(t.board()->consistencyCard()->usage().heat.size(), expected.heat.size());
            EXPECT_EQ(t.board()->limitsCard()->rows().size(), 2u);
            if (history.days == 0) {
                EXPECT_EQ(t.board()->tokensCard()->caption(), "Nothing logged yet");
            }
            // Hover the busiest day of the year picture, so its figures show.
            if (history.days == 400) {
                auto* card = t.board()->consistencyCard();
                // Counts back from the newest end: with 100 cells this is index 91, eight before
                // the last. The heat list needs at least nine entries.
                const int index = int(expected.heat.size()) - 9;
                const auto r = card->layout().cellRect(index);
                // The cell's rectangle is relative to the grid, so the grid's origin is added to
                // get a point in card coordinates.
                const QPointF at(card->gridArea().left() + r.midX(), card->gridArea().top() + r.midY());
                QMouseEvent move(QEvent::MouseMove, at, card->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                // sendEvent delivers synchronously, so the hover can be read on the next line.
                QApplication::sendEvent(card, &move);
                EXPECT_EQ(card->hover(), index);
            }
            save(t, lookName(look) + "-" + history.name);
            Testing::expectShows(t,
                                 {"Claude Code", "5-hour limit\t42 percent used",
                                  "Weekly limit\t67 percent used", QString::fromUtf8(history.says)},
                                 lookName(look) + "-" + history.name);
        }
    }
}

// The steps build on each other: the confirm card opens from the connect prompt, and the failure
// comes from confirming there.
TEST_F(AIUsageTour, ConnectFailureAndNoAgent) {
    LookGuard guard(ThemeStyle::neon);
    // Claude Code installed without the bridge: the connect prompt.
    installClaude();
    claudeHistory(30);
    auto& t = showTool(660, 300);
    ASSERT_EQ(t.board()->limitsCard()->content(), QuorvelKit::AIUsageLimits::Content::connect);
    save(t, "neon-needs-connect");
    Testing::expectShows(t, {"Plan limits\tConnect once to see session and weekly limits.", "Connect"},
                         "neon-needs-connect");

    // The confirm card.
    QuorvelTest::UserInput::click(t.board()->limitsCard()->connectButton());
    settle();
    ASSERT_EQ(t.mode(), AIUsageTool::Mode::confirming);
    save(t, "neon-confirm");
    Testing::expectShows(t,
                         {"Claude Code shares its plan limits only with its status-line command.", "Cancel"},
                         "neon-confirm");

    // Connect against a broken settings file: the failure in the header.
    writeText(home() + "/.claude/settings.json", "{ broken");
    // The settings file is already broken at this point, so the confirmed connection fails on
    // parsing it.
    QuorvelTest::UserInput::click(t.confirmButton());
    settle();
    ASSERT_TRUE(t.statusItem()->error());
    save(t, "neon-bridge-failed");
    Testing::expectShows(t, {"~/.claude/settings.json is not valid JSON, so Quorvel left it untouched."},
                         "neon-bridge-failed");

    // Nothing installed at all.
    tool.reset();
    // From here the earlier reference t is dangling, so the rebuilt tool gets its own name.
    store.reset();
    // Takes away the install, the history and the broken settings together, before the new tool is
    // built.
    std::filesystem::remove_all(home() + "/.claude");
    auto& empty = showTool(660, 300);
    ASSERT_EQ(empty.mode(), AIUsageTool::Mode::empty);
    save(empty, "neon-no-agents");
    Testing::expectShows(empty, {"No AI coding tools found"}, "neon-no-agents");
}
