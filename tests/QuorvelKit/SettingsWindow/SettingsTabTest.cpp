/*
 * Covers the settings pages as a list: which of them a search leaves visible, how text is matched
 * in a given locale, and where choosing a page leads. Search text is trimmed and folded to one
 * case first, then looked for in a page's texts. The tables compare whole lists of pages, so order
 * counts as well as membership.
 */
#include "QuorvelKit/SettingsWindow/SettingsSearchText.h"
#include "QuorvelKit/SettingsWindow/SettingsTab.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using Tabs = std::vector<SettingsTab>;

namespace {
// Short names that keep the tables readable. H has a value of its own but is not a listed page:
// groups() and a blank search leave it out, and routing sends it to G.
constexpr SettingsTab G = SettingsTab::general, N = SettingsTab::notch, A = SettingsTab::appearance,
                      T = SettingsTab::tools, AG = SettingsTab::agents, H = SettingsTab::halvo,
                      R = SettingsTab::revenue, AB = SettingsTab::about;
}

TEST(SettingsTabs, ListNarrowsByTitleSubtitleAndTerms) {
    struct Case {
        const char* query;
        Tabs expected;
    };
    // Space around a query is dropped, and a blank one is no search, so the seven pages stay.
    // Spaces inside are kept as typed, so two of them between the words find nothing. The pages
    // that remain keep their usual order.
    const std::vector<Case> cases{
        {"", {G, N, A, T, AG, R, AB}},
        {"  \n\t ", {G, N, A, T, AG, R, AB}},
        {"revenue", {N, T, R}},
        {"  REVENUE ", {N, T, R}},
        {"ReVeNuE", {N, T, R}},
        {"key", {G, R, AB}},
        {"reset", {G, T, AG}},
        {"notch", {N, A, AG, R}},
        {"dock", {T}},
        {"Siri", {}},
        {"Redud", {}},
        {"Halvo", {}},
        {"settings.json", {AG}},
        {"Ctrl+Alt", {G}},
        // Accents count: neither side finds the other's accented form.
        {"café", {}},
        {"révenue", {}},
        {"global  shortcut", {}},
        {"global shortcut", {G}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsTabs::visible(c.query, "en_US"), c.expected) << "query: '" << c.query << "'";
}

TEST(SettingsSearchText, FoldsCaseInTheLocaleAndKeepsAccents) {
    struct Case {
        const char* text;
        const char* query;
        const char* locale;
        bool expected;
    };
    const std::vector<Case> cases{
        {"Café au lait", "CAFÉ", "en_US", true},
        {"Café au lait", "cafe", "en_US", false},
        {"Cafe", "café", "en_US", false},
        // Composed and decomposed forms of é are the same text.
        {"Caf\u00E9", "cafe\u0301", "en_US", true},
        {"Straße", "STRASSE", "de_DE", true},
        // Turkish: dotted capital İ folds to i, dotless ı stays apart.
        {"istanbul", "İSTANBUL", "tr_TR", true},
        {"ırmak", "IRMAK", "tr_TR", true},
        {"irmak", "IRMAK", "tr_TR", false},
        {"irmak", "IRMAK", "en_US", true},
        {"anything", "   ", "en_US", false},
        {"", "a", "en_US", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsSearchText::contains(c.text, c.query, c.locale), c.expected)
            << c.text << " / " << c.query << " / " << c.locale;
    // Trimming covers Unicode spaces too, here a no-break space and an em space; the space between
    // the words stays.
    EXPECT_EQ(SettingsSearchText::trimmed("\u00A0\u2003 word two \n"), "word two");
    EXPECT_FALSE(SettingsSearchText::isSearch("\u3000\n"));
}

// paneMatches() is narrower than visible(): a page can stay in the list for a term that
// paneMatches() does not report.
TEST(SettingsTabs, PageMatchCountsTitleAndSubtitleOnly) {
    EXPECT_TRUE(SettingsTabs::paneMatches(G, "shortcut", "en_US"));  // subtitle
    EXPECT_TRUE(SettingsTabs::paneMatches(G, " general ", "en_US")); // title
    EXPECT_FALSE(SettingsTabs::paneMatches(G, "hotkey", "en_US"));   // a term only
    EXPECT_FALSE(SettingsTabs::paneMatches(G, "  ", "en_US"));
}

TEST(SettingsTabs, ValuesOfThePages) {
    EXPECT_EQ(fromRaw<SettingsTab>("halvo"), H);
    EXPECT_EQ(fromRaw<SettingsTab>("Halvo"), std::nullopt);
    EXPECT_EQ(fromRaw<SettingsTab>("nothing"), std::nullopt);
    // The digits follow the order of kSettingsTabs and leave out 8, so the eighth entry gets 9.
    std::vector<int> digits;
    for (SettingsTab t : kSettingsTabs)
        digits.push_back(SettingsTabs::shortcutNumber(t));
    EXPECT_EQ(digits, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 9}));
    EXPECT_EQ(SettingsTabs::heroTint(G).hex(), 0x5A6A8Eu);
    EXPECT_EQ(SettingsTabs::heroTint(N).hex(), SettingsTabs::tint(N).hex());
    EXPECT_EQ(SettingsTabs::heroTint(R).hex(), 0x1FB85Au);
    // Read in a row, the groups give the same order as the list for a blank query.
    EXPECT_EQ(SettingsTabs::groups(), (std::vector<Tabs>{{G, N, A}, {T, AG, R}, {AB}}));
    // The Tools terms: the Home card titles then the dock words and every offered tool.
    const auto& terms = SettingsTabs::searchTerms(T);
    // These are 39 terms in four blocks. The second block starts at index 4, so terms[8] is its
    // fifth entry.
    ASSERT_EQ(terms.size(), 4u + 10u + 6u + 19u);
    EXPECT_EQ(terms[8], "Today");
    EXPECT_EQ(terms.back(), "Quick Note");
}

TEST(SettingsRouting, HalvoLandsOnGeneralAndDirectionFollowsOrder) {
    struct Case {
        SettingsTab current;
        bool forward;
        SettingsTab requested;
        SettingsRouting::Step expected;
    };
    // In a step the second value is the direction and the third tells whether the page changes. AG
    // to R goes down the list and turns the direction to true; N to H lands on G and turns it to
    // false. Asking for the current page keeps the direction as it was, but asking for H while on
    // G makes it false although the page stays.
    const std::vector<Case> cases{
        {G, true, T, {T, true, true}},   {AB, true, G, {G, false, true}},  {N, true, H, {G, false, true}},
        {G, true, H, {G, false, false}}, {R, false, R, {R, false, false}}, {R, true, R, {R, true, false}},
        {AG, false, R, {R, true, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsRouting::select(c.current, c.forward, c.requested), c.expected)
            << raw(c.current) << " -> " << raw(c.requested);
}
