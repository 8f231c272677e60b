/*
 * Pins down how versions are ordered, how the built-in notes are listed and filtered, how raw text
 * becomes a kind, and which notes a launch shows. The comparison comes first because the launch
 * choice rests on version order: with a recorded version, the notes after it up to the running one
 * are due. Without a record the choice is narrower and also depends on whether onboarding was
 * done. Most cases use the built-in list, so a change to that list changes the expected results
 * here too.
 */
#include "QuorvelKit/FirstRun/ReleaseNotes.h"

#include <gtest/gtest.h>

using QuorvelKit::ReleaseNote;
using QuorvelKit::ReleaseNotes;

namespace {

// Reducing notes to their version texts lets one comparison check the count, the members and the
// order of a result together.
std::vector<std::string> versions(const std::vector<ReleaseNote>& notes) {
    std::vector<std::string> out;
    for (const auto& note : notes)
        out.push_back(note.version);
    return out;
}

TEST(ReleaseNotesTest, ComparesDottedVersions) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Fields compare as numbers, so 1.10 beats 1.9 because 10 is more than 9, although plain text
    // order would say the opposite. Missing trailing fields count as 0 and empty fields are
    // dropped, which makes "1..2" the same as "1.2".
    const Case cases[] = {
        {"1.10", "1.9", 1},
        {"1.0", "1.0.0", 0},
        {"1", "1.0.0", 0},
        {"2", "10", -1},
        {"a.b", "0", 0},
        {"1..2", "1.2", 0},
        {".1.2.", "1.2", 0},
        {"", "0.0", 0},
        {"-1", "0", -1},
        {"+2", "2", 0},
        {"1.0-beta", "1.0", 0}, // a field that is not a whole number is 0
        {"1.b3", "1.0", 0},
        {"1. 2", "1.0", 0}, // a blank is not a digit
        {"1.+", "1", 0},    // a sign alone is not a number
        {"9223372036854775807", "9223372036854775806", 1},
        {"9223372036854775808", "0", 0}, // beyond 64 bits
        {"-9223372036854775808", "-9223372036854775807", -1},
        {"1.٣", "1.0", 0}, // only ASCII digits count
        {"1.0.1", "1.0.2", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReleaseNotes::compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the operands must flip the sign, and a tie must stay 0. A sort built on a
        // comparison that broke this would have no consistent order.
        EXPECT_EQ(ReleaseNotes::compare(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(ReleaseNotesTest, ShipsTwoNotesNewestFirst) {
    const auto& all = ReleaseNotes::all();
    // This has to stop the test on a mismatch, since the lines below index the first two notes.
    ASSERT_EQ(versions(all), (std::vector<std::string>{"1.0.2", "1.0.1"}));
    EXPECT_EQ(all[0].changes.size(), 5u);
    EXPECT_EQ(all[1].changes.size(), 11u);
    EXPECT_TRUE(all[0].changesOf(ReleaseNote::Kind::fixed).empty());
    // Filtering keeps list order: the four new changes are matched at both ends against positions
    // 0 and 3 of the full list.
    const auto fresh = all[0].changesOf(ReleaseNote::Kind::new_);
    ASSERT_EQ(fresh.size(), 4u);
    EXPECT_EQ(fresh[0].text, all[0].changes[0].text);
    EXPECT_EQ(fresh[3].text, all[0].changes[3].text);
    EXPECT_EQ(all[1].changesOf(ReleaseNote::Kind::removed).size(), 1u);
    for (const auto& note : all)
        for (const auto& change : note.changes)
            EXPECT_EQ(change.text.find("Mac"), std::string::npos) << change.text;
}

TEST(ReleaseNotesTest, KindsComeFromTheirExactRawText) {
    EXPECT_EQ(QuorvelKit::releaseNoteKind("new"), ReleaseNote::Kind::new_);
    EXPECT_EQ(QuorvelKit::releaseNoteKind("removed"), ReleaseNote::Kind::removed);
    // The match is case-sensitive, and text that names no kind gives an empty result instead of a
    // default kind.
    EXPECT_FALSE(QuorvelKit::releaseNoteKind("New"));
    EXPECT_FALSE(QuorvelKit::releaseNoteKind(""));
}

TEST(ReleaseNotesTest, PicksTheNotesDueAtALaunch) {
    using V = std::vector<std::string>;
    struct Case {
        const char* current;
        std::optional<std::string> lastSeen;
        bool onboarded;
        V expected;
    };
    // With a recorded version, a note is due when it is later than that version and not later than
    // the running one. Running 1.0.3 after 1.0.1 therefore still shows 1.0.2, and the onboarding
    // flag makes no difference.
    const Case cases[] = {
        {"1.0.2", "1.0.1", true, {"1.0.2"}},
        {"1.0.2", "1.0.0", true, {"1.0.2", "1.0.1"}},
        {"1.0.2", "1.0.2", true, {}},
        {"1.0.0", "1.0", true, {}},          // different texts, same version
        {"1.0.1", "1.0.2", true, {}},        // a downgrade
        {"1.0.3", "1.0.1", true, {"1.0.2"}}, // a release without a note of its own
        {"1.0.2", "1.0.1", false, {"1.0.2"}},
        {"1.0.2", std::nullopt, false, {}}, // first launch: the onboarding greets instead
        {"1.0.2", std::nullopt, true, {"1.0.2"}},
        {"1.0.3", std::nullopt, true, {}},
        {"1.0.2.0", std::nullopt, true, {}},     // this branch wants the exact text
        {"1.0.2", "", true, {"1.0.2", "1.0.1"}}, // an empty record is version 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(versions(ReleaseNotes::toShow(c.current, c.lastSeen, c.onboarded, ReleaseNotes::all())),
                  c.expected)
            << c.current << " after " << c.lastSeen.value_or("(none)") << (c.onboarded ? " onboarded" : "");
    }
}

TEST(ReleaseNotesTest, SortsNewestFirstOnlyWhenAVersionWasRecorded) {
    // The date field serves as a tag here, as two of the notes share a version and could not be
    // told apart by it.
    std::vector<ReleaseNote> oldestFirst{{"1.0.1", "a", {}}, {"1.0.2", "b", {}}, {"1.0.2", "c", {}}};
    const auto sorted = ReleaseNotes::toShow("1.0.2", std::string("1.0.0"), true, oldestFirst);
    ASSERT_EQ(sorted.size(), 3u);
    // Stable: equal versions keep their list order.
    EXPECT_EQ(sorted[0].date, "b");
    EXPECT_EQ(sorted[1].date, "c");
    EXPECT_EQ(sorted[2].date, "a");
    // Without a record the note must match the running version, so "a" drops out and the other two
    // stay in list order.
    const auto unsorted = ReleaseNotes::toShow("1.0.2", std::nullopt, true, oldestFirst);
    ASSERT_EQ(unsorted.size(), 2u);
    EXPECT_EQ(unsorted[0].date, "b");
    EXPECT_EQ(unsorted[1].date, "c");
}

} // namespace
