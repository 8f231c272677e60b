/*
 * Tests the card in two steps: first the pure function that turns a limit snapshot and a time into
 * texts, then a live card fed by a store. The store reads a limits file under a temporary root in
 * the background, and the card picks up the new snapshot from it.
 */
#include "Quorvel/Tools/AIUsage/AIUsageCard.h"

#include "Quorvel/Tools/AIUsage/AIUsageStore.h"

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <filesystem>

using namespace Quorvel;
using namespace QuorvelKit;
using Kind = AILimitWindow::Kind;
using Status = AILimitSnapshot::Status;

TEST(AIUsageCard, TextsOfClaudeCodesLimits) {
    const Date now = Date::fromUnix(1'800'000'000);
    auto snap = [](std::vector<AILimitWindow> w) {
        return AILimitSnapshot(AIProvider::claude, Status::connected, std::move(w));
    };
    struct Case {
        const char* name;
        AILimitSnapshot snapshot;
        AIUsageCard::Texts expected;
    };
    // The five-hour window leads: without it even a known week shows the dash. 12.5 rounds up to
    // 13%, and a window one second past its reset counts as 0% whatever was used. The last case
    // lists the week first, so windows are found by kind, not position; its 12 becomes the
    // fraction 0.12.
    const Case cases[] = {
        {"no limits",
         AILimitSnapshot(AIProvider::claude, Status::needsConnect),
         {QStringLiteral("\u2014"), "No Claude Code limits yet", std::nullopt, ""}},
        {"weekly only",
         snap({AILimitWindow(Kind::week, 50)}),
         {QStringLiteral("\u2014"), "No Claude Code limits yet", std::nullopt, ""}},
        {"session resetting later",
         snap({AILimitWindow(Kind::fiveHour, 12.5, now.adding(7200))}),
         {"13%", QStringLiteral("Session \u00B7 resets in 2h"), std::nullopt, ""}},
        {"session past its reset",
         snap({AILimitWindow(Kind::fiveHour, 97, now.adding(-1))}),
         {"0%", QStringLiteral("Session \u00B7 reset"), std::nullopt, ""}},
        {"with a week",
         snap({AILimitWindow(Kind::week, 12), AILimitWindow(Kind::fiveHour, 40)}),
         {"40%", "Session", 0.12, "12%"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIUsageCard::texts(c.snapshot, now), c.expected) << c.name;
}

TEST(AIUsageCard, ShowsTheStoresClaudeSnapshot) {
    // mkdtemp writes the final name into this array, so it cannot be a pointer to a literal.
    char tmpl[] = "/tmp/quorvel-card-XXXXXX";
    const std::string root = mkdtemp(tmpl);
    AIUsageStore::Places places;
    places.home = root + "/home";
    places.support = root + "/data/Quorvel";
    places.calendar = [] { return Calendar("UTC"); };
    {
        // The inner scope destroys the card, then the store it refers to, before the directory is
        // removed.
        AIUsageStore store(places);
        AIUsageCard card(store);
        card.resize(160, 120);
        EXPECT_EQ(card.shown().figure, QStringLiteral("\u2014"));
        TestFiles::writeText(
            places.support + "/claude/limits.json",
            R"({"rate_limits":{"five_hour":{"used_percentage":64},"seven_day":{"used_percentage":20}}})");
        store.refresh();
        // The file is read off this thread, so checking the card without this wait would race with
        // the read.
        store.waitForBackgroundWork();
        EXPECT_EQ(card.shown().figure, "64%");
        EXPECT_EQ(card.shown().weekText, "20%");
    }
    std::filesystem::remove_all(root);
}
