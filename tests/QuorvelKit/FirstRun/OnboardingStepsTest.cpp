/*
 * Covers the logic behind the first-run steps without opening a window. The list of steps shown
 * sets the bounds for navigation and the dot labels, while small pure functions work out animation
 * delays, key caps, tool presets and summary texts. Tool choices travel as a set of hidden tools,
 * so an empty set means everything is on, and presets are recognised by comparing that set.
 */
#include "QuorvelKit/FirstRun/OnboardingSteps.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

namespace {

TEST(OnboardingStepsTest, OffersSevenStepsWithoutHalvo) {
    const auto shown = OnboardingSteps::shown();
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown.front(), OnboardingStep::welcome);
    EXPECT_EQ(shown.back(), OnboardingStep::done);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), OnboardingStep::halvo), 0);
    // The index starts at 0 but the label counts from 1. An index outside the list is not clamped
    // here; its label just ends without a step name.
    EXPECT_EQ(OnboardingSteps::dotLabel(1, shown), "Step 2 of 7: Your computer");
    EXPECT_EQ(OnboardingSteps::dotLabel(7, shown), "Step 8 of 7: ");
    EXPECT_EQ(OnboardingSteps::dotLabel(-1, shown), "Step 0 of 7: ");
    // A build that lacks some step views offers only the others.
    const auto some = OnboardingSteps::shown([](OnboardingStep s) {
        return s == OnboardingStep::look || s == OnboardingStep::tools || s == OnboardingStep::done;
    });
    EXPECT_EQ(some, (std::vector{OnboardingStep::look, OnboardingStep::tools, OnboardingStep::done}));
}

TEST(OnboardingStepsTest, ClampsRequestedIndices) {
    // With seven steps the valid indices are 0 to 6, so 40 becomes 6 and -5 becomes 0.
    const std::pair<int, int> cases[] = {{-5, 0}, {-1, 0}, {0, 0}, {3, 3}, {6, 6}, {40, 6}, {99, 6}};
    for (auto [requested, expected] : cases)
        EXPECT_EQ(OnboardingSteps::clamp(requested, 7), expected) << requested;
    // With no steps the last index would be -1, yet the result stays at 0.
    EXPECT_EQ(OnboardingSteps::clamp(3, 0), 0);
}

TEST(OnboardingStepsTest, StaggersEntrancesUpToTwelveSteps) {
    // Each step adds 0.045 s up to index 12, which gives 0.54 s, and negative indices count as 0.
    // The extra delay is added on top: 3 × 0.045 + 0.2 = 0.335.
    const struct {
        int index;
        double extra;
        double expected;
    } cases[] = {{0, 0, 0},       {1, 0, 0.045},   {12, 0, 0.54}, {40, 0, 0.54},
                 {3, 0.2, 0.335}, {9, 0.2, 0.605}, {-3, 0, 0}};
    for (auto c : cases)
        EXPECT_NEAR(OnboardingMotion::appearDelay(c.index, c.extra), c.expected, 1e-12) << c.index;
}

TEST(OnboardingStepsTest, SplitsShortcutsIntoKeyCaps) {
    using Caps = std::vector<std::string>;
    // Symbols each become a cap of their own, while word modifiers count only as whole words
    // between plus signs. In "Ctrl++" the first plus separates and the second is the key itself.
    // "F1Alt+" stays in one piece because Alt does not stand alone there.
    const std::pair<const char*, Caps> cases[] = {
        {"⌃⌥⌘Space", {"⌃", "⌥", "⌘", "Space"}},
        {"⇧⌘K", {"⇧", "⌘", "K"}},
        {"A⌘", {"⌘", "A"}}, // the gathered text always comes last
        {"⌃⌥⇧⌘", {"⌃", "⌥", "⇧", "⌘"}},
        {"", {}},
        {"Ctrl+Alt+Super+Space", {"Ctrl", "Alt", "Super", "Space"}},
        {"Shift+Ctrl+K", {"Shift", "Ctrl", "K"}},
        {"Ctrl++", {"Ctrl", "+"}},
        {"Ctrl", {"Ctrl"}},
        {"Altitude", {"Altitude"}}, // a word inside another word is text
        {"F1Alt+", {"F1Alt+"}},
        {"Ctrl+é", {"Ctrl", "é"}},
    };
    for (const auto& [text, caps] : cases)
        EXPECT_EQ(KeyCaps::split(text), caps) << text;
    EXPECT_EQ(KeyCaps::split(kHotkeyText).size(), 4u);
}

TEST(OnboardingStepsTest, ToolPresetsAndCounts) {
    EXPECT_EQ(ToolPresets::essentials().size(), 9u);
    // Nine essentials and eleven hidden tools make twenty, one more than the 19 that are counted,
    // because the hidden set includes the retired shortcuts id.
    EXPECT_EQ(ToolPresets::essentialsHidden().size(), 11u);
    EXPECT_TRUE(ToolPresets::essentialsHidden().contains(ToolID::shortcuts));
    EXPECT_FALSE(ToolPresets::essentialsHidden().contains(ToolID::home));

    // Hiding every tool still leaves a count of 1, since home cannot be switched off.
    std::set<ToolID> everyTool(kAllTools.begin(), kAllTools.end());
    const struct {
        std::set<ToolID> hidden;
        int on;
        bool allOn;
        bool essentials;
    } cases[] = {
        {{}, 19, true, false},
        {ToolPresets::essentialsHidden(), 9, false, true},
        {{ToolID::shortcuts}, 19, false, false}, // the retired id selects nothing, counts nothing
        {{ToolID::home}, 19, false, false},      // home always counts
        {everyTool, 1, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToolPresets::onCount(c.hidden), c.on);
        // A preset counts as selected only when the set matches exactly. Hiding just the retired
        // id leaves 19 tools on, yet "all on" is no longer selected.
        EXPECT_EQ(ToolPresets::allOnSelected(c.hidden), c.allOn);
        EXPECT_EQ(ToolPresets::essentialsSelected(c.hidden), c.essentials);
    }
    EXPECT_EQ(ToolPresets::countText(ToolPresets::essentialsHidden()), "9 of 19 on");

    // One more tool on leaves neither preset; off again gives Essentials back.
    auto hidden = ToolPresets::toggled(ToolPresets::essentialsHidden(), ToolID::emoji);
    // Emoji is among the tools Essentials hides, so toggling it takes it out of the set and raises
    // the count from 9 to 10. The function returns a new set and leaves its argument alone.
    EXPECT_FALSE(ToolPresets::essentialsSelected(hidden));
    EXPECT_FALSE(ToolPresets::allOnSelected(hidden));
    EXPECT_EQ(ToolPresets::onCount(hidden), 10);
    EXPECT_TRUE(ToolPresets::essentialsSelected(ToolPresets::toggled(hidden, ToolID::emoji)));
    // Toggling home changes nothing, so it can never enter the hidden set this way.
    EXPECT_EQ(ToolPresets::toggled({}, ToolID::home), std::set<ToolID>{});
}

TEST(OnboardingStepsTest, DoneSummaryTexts) {
    EXPECT_EQ(DoneSummary::agents(true, true), "Claude Code, Codex");
    EXPECT_EQ(DoneSummary::agents(true, false), "Claude Code");
    EXPECT_EQ(DoneSummary::agents(false, true), "Codex");
    // With neither agent enabled the summary reads "Off" rather than being left blank.
    EXPECT_EQ(DoneSummary::agents(false, false), "Off");
    EXPECT_EQ(DoneSummary::lookName(ThemeStyle::playful), "Playful");
    EXPECT_EQ(DoneSummary::openHint(OpenMode::click),
              "Click the notch at the top centre of the screen, or press Ctrl+Alt+Super+Space.");
    EXPECT_EQ(DoneSummary::flashHint(OpenMode::hover), "Top centre of the screen opens it");
    EXPECT_EQ(DoneSummary::flashHint(OpenMode::click), "Click the top centre to open it");
}

} // namespace
