#include "tests/Quorvel/Tools/Shortcuts/ShortcutsFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <vector>

using namespace Quorvel;
using Names = std::vector<std::string>;

class ShortcutsModelTest : public ShortcutsFixture {};

TEST_F(ShortcutsModelTest, ListingPhases) {
    script("Morning", "exit 0");
    script("Focus Mode", "exit 0");
    script("notes.txt", "", 0600);
    auto& m = makeModel();
    EXPECT_EQ(m.phase(), ShortcutsModel::Phase::idle);

    holdWork = true;
    m.refresh();
    EXPECT_EQ(m.phase(), ShortcutsModel::Phase::loading);
    releaseWork();
    EXPECT_EQ(m.phase(), ShortcutsModel::Phase::loaded);
    EXPECT_EQ(m.names(), (Names{"Focus Mode", "Morning"}));

    // A reload keeps the list on screen until it is done; a failing one
    // keeps it for good.
    ::chmod(folder.c_str(), 0770);
    m.refresh();
    EXPECT_EQ(m.phase(), ShortcutsModel::Phase::loaded);
    releaseWork();
    EXPECT_EQ(m.phase(), ShortcutsModel::Phase::loaded);
    EXPECT_EQ(m.names(), (Names{"Focus Mode", "Morning"}));

    // Without an earlier list the failure is shown.
    auto& fresh = makeModel();
    fresh.refresh();
    releaseWork();
    EXPECT_EQ(fresh.phase(), ShortcutsModel::Phase::failed);
    EXPECT_EQ(fresh.failure(),
              QStringLiteral("Other users can change the Shortcuts folder, so it is not used."));

    // A folder that is not there yet is an empty list, not a failure.
    ::chmod(folder.c_str(), 0700);
    folder += "/missing";
    auto& none = makeModel();
    none.refresh();
    releaseWork();
    EXPECT_EQ(none.phase(), ShortcutsModel::Phase::loaded);
    EXPECT_TRUE(none.names().empty());
}

TEST_F(ShortcutsModelTest, RunOutcomeFlashAndClearing) {
    script("Good", "exit 0");
    script("Bad", "echo nope >&2; exit 1");
    auto& m = makeModel();
    holdWork = true;

    m.run("Good");
    EXPECT_EQ(m.running(), (std::set<std::string>{"Good"}));
    m.run("Good"); // ignored while it runs
    EXPECT_EQ(held.size(), 1U);
    releaseWork();
    EXPECT_TRUE(m.running().empty());
    EXPECT_EQ(m.outcome("Good"), true);
    EXPECT_EQ(live.flash(), QStringLiteral("Ran Good"));
    clock->advance(1.7);
    EXPECT_EQ(m.outcome("Good"), true);
    clock->advance(0.2);
    EXPECT_EQ(m.outcome("Good"), std::nullopt);

    m.run("Bad");
    releaseWork();
    EXPECT_EQ(m.outcome("Bad"), false);
    EXPECT_EQ(live.flash(), QStringLiteral("Bad failed"));
    // Running again within the 1.8 s removes the old outcome at once, and
    // the old clearing leaves the new run alone.
    clock->advance(1.0);
    m.run("Bad");
    EXPECT_EQ(m.outcome("Bad"), std::nullopt);
    clock->advance(1.0);
    EXPECT_EQ(m.running().count("Bad"), 1U);
    releaseWork();
    EXPECT_EQ(m.outcome("Bad"), false);
    clock->advance(1.8);
    EXPECT_EQ(m.outcome("Bad"), std::nullopt);
}

TEST_F(ShortcutsModelTest, VoiceRunsAndMatching) {
    script("Morning Routine!", "echo hello; echo ' warn ' >&2");
    auto& m = makeModel();
    holdWork = true;

    std::optional<ShortcutExec> first, second;
    m.runNamed("Morning Routine!", [&](const ShortcutExec& r) { first = r; });
    m.runNamed("Morning Routine!", [&](const ShortcutExec& r) { second = r; });
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, -2);
    EXPECT_EQ(second->output, "");
    EXPECT_EQ(second->error, "Morning Routine! is already running.");
    EXPECT_EQ(m.running().size(), 1U);
    releaseWork();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 0);
    EXPECT_EQ(first->output, "hello\n");
    EXPECT_EQ(first->error, "warn");

    // No list yet: the match lists once; with a list it never lists again.
    const int before = jobsStarted;
    std::optional<QuorvelKit::VoiceSkillMath::ShortcutMatch> got;
    m.match("morning routine", [&](const auto& r) { got = r; });
    EXPECT_FALSE(got);
    releaseWork();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->match, "Morning Routine!");
    EXPECT_EQ(jobsStarted, before + 1);
    m.match("evening", [&](const auto& r) { got = r; });
    EXPECT_EQ(jobsStarted, before + 1);
    EXPECT_EQ(got->match, std::nullopt);
    EXPECT_EQ(got->closest, (Names{"Morning Routine!"}));
}

TEST_F(ShortcutsModelTest, PinsKeepTheirOrderAndPersist) {
    auto& m = makeModel();
    QSignalSpy changed(&m, &ShortcutsModel::changed);
    m.togglePin("Zebra");
    m.togglePin("Apple");
    EXPECT_EQ(m.pins(), (Names{"Zebra", "Apple"}));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(defaults->stringListValue(ShortcutsModel::kPinsKey), (QStringList{"Zebra", "Apple"}));
    m.togglePin("Zebra");
    m.togglePin("Zebra");
    EXPECT_EQ(m.pins(), (Names{"Apple", "Zebra"}));
    // Pins of shortcuts that left the folder stay; a wrong type reads as none.
    EXPECT_EQ(makeModel().pins(), (Names{"Apple", "Zebra"}));
    defaults->set(ShortcutsModel::kPinsKey, QStringLiteral("Apple"));
    EXPECT_TRUE(makeModel().pins().empty());
}
