/*
 * Covers the list of tools with their names and colours, the order in which they are shown, the
 * look settings, and the short form of revenue amounts. Tools and styles are stored as raw
 * strings, so these must stay distinct and convert back exactly. A saved order is merged with the
 * default one: valid saved ids lead, and the remaining offered tools follow. Revenue is given in a
 * currency's minor units and shortened by size, with rounding checked at the edges between the
 * forms.
 */
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace QuorvelKit;

namespace {

std::vector<ToolID> defaultOrder() {
    return {kDefaultToolOrder.begin(), kDefaultToolOrder.end()};
}

// The vector parameter lets the tests pass a braced list of ids straight to the merge.
std::vector<ToolID> merged(std::vector<std::string> saved) {
    return ToolOrder::merge(saved);
}

} // namespace

TEST(ToolCatalogue, RawValuesMatchExactlyAndRoundTrip) {
    EXPECT_EQ(allCases<ToolID>().size(), 20u);
    // A set, so two tools sharing one raw string would leave fewer than 20 entries.
    std::set<std::string_view> raws;
    for (ToolID tool : allCases<ToolID>()) {
        EXPECT_EQ(fromRaw<ToolID>(raw(tool)), tool);
        raws.insert(raw(tool));
    }
    EXPECT_EQ(raws.size(), 20u);
    EXPECT_EQ(raw(ToolID::nowPlaying), "nowPlaying");
    EXPECT_EQ(raw(ToolID::quickNote), "quickNote");
    // Near misses: other letter case, an inner space and a trailing space are all refused, since
    // nothing is trimmed or folded.
    for (const char* bad : {"", "Home", "now playing", "nowplaying", "sales ", "bogus"})
        EXPECT_FALSE(fromRaw<ToolID>(bad).has_value()) << bad;
}

TEST(ToolCatalogue, TitlesSymbolsAndColours) {
    struct Row {
        ToolID tool;
        const char* title;
        const char* symbol;
        std::uint32_t accent, neon;
    };
    // A sample of the tools. Note that the title can differ from the raw string: `sales` is shown
    // as "Revenue".
    const Row rows[] = {
        {ToolID::home, "Home", "square.grid.2x2.fill", 0xF2F2F7, 0xFFFFFF},
        {ToolID::aiUsage, "AI Usage", "gauge.with.dots.needle.67percent", 0x7D7AFF, 0x8B7CFF},
        {ToolID::sales, "Revenue", "dollarsign.circle.fill", 0x30D158, 0x39FF88},
        {ToolID::shelf, "File Shelf", "tray.and.arrow.down.fill", 0x0A84FF, 0x2D8CFF},
        {ToolID::todos, "To-Dos", "star.square.fill", 0xFFCC00, 0xFFD000},
        {ToolID::converter, "Converter", "arrow.left.arrow.right", 0x66D4CF, 0x00FFC8},
        {ToolID::quickNote, "Quick Note", "note.text", 0xF4D35E, 0xFFE45C},
        {ToolID::shortcuts, "Shortcuts", "square.stack.3d.up.fill", 0xFF5E8A, 0xFF4FA3},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(title(row.tool), row.title);
        EXPECT_EQ(symbol(row.tool), row.symbol);
        EXPECT_EQ(accentHex(row.tool), row.accent) << row.title;
        EXPECT_EQ(neonHex(row.tool), row.neon) << row.title;
    }
    // The colour number splits into its bytes as red, green and blue, so the first byte 0xAC is
    // red.
    EXPECT_EQ(accentRgb(ToolID::mirror), (Rgb{0xAC, 0x8E, 0x68}));
    EXPECT_EQ(neonRgb(ToolID::teleprompter), (Rgb{0x00, 0xE5, 0xFF}));
    EXPECT_EQ(Rgb::fromHex(0x123456).hex(), 0x123456u);
}

TEST(ToolCatalogue, OfferedRetiredAndDefaultOrder) {
    EXPECT_TRUE(isRetired(ToolID::shortcuts));
    // One retired tool out of 20 leaves the 19 that are offered.
    EXPECT_EQ(std::count_if(kAllTools.begin(), kAllTools.end(), [](ToolID t) { return isRetired(t); }), 1);

    EXPECT_EQ(kOfferedTools[2], ToolID::ask);
    EXPECT_EQ(kOfferedTools.front(), ToolID::home);
    EXPECT_EQ(kOfferedTools.back(), ToolID::quickNote);
    EXPECT_EQ(std::find(kOfferedTools.begin(), kOfferedTools.end(), ToolID::shortcuts), kOfferedTools.end());

    const std::vector<std::string_view> expected{
        "home",   "sales",     "aiUsage",   "system",       "nowPlaying", "shelf",     "clipboard",
        "ask",    "calendar",  "reminders", "timers",       "todos",      "quickNote", "weather",
        "stocks", "converter", "emoji",     "teleprompter", "mirror"};
    std::vector<std::string_view> actual;
    for (ToolID tool : kDefaultToolOrder)
        actual.push_back(raw(tool));
    EXPECT_EQ(actual, expected);
    // The default order holds exactly the offered tools.
    std::set<ToolID> offered(kOfferedTools.begin(), kOfferedTools.end());
    // Comparing as sets ignores order, which does differ: `ask` is third among the offered tools
    // but eighth by default. Adding a tool to one list and not the other fails here.
    EXPECT_EQ(std::set<ToolID>(kDefaultToolOrder.begin(), kDefaultToolOrder.end()), offered);
}

TEST(ToolCatalogue, MergeCompletesASavedOrder) {
    EXPECT_EQ(merged({}), defaultOrder());

    auto salesHome = merged({"sales", "home"});
    // The two saved tools keep their saved order, and the others follow as in the default order,
    // without a second `sales` or `home`.
    std::vector<ToolID> expected{ToolID::sales, ToolID::home};
    for (ToolID tool : kDefaultToolOrder)
        if (tool != ToolID::sales && tool != ToolID::home) expected.push_back(tool);
    EXPECT_EQ(salesHome, expected);
    EXPECT_EQ(salesHome[2], ToolID::aiUsage);
    EXPECT_EQ(salesHome[3], ToolID::system);

    // Retired, wrongly cased, unknown and repeated ids are dropped.
    auto filtered = merged({"shortcuts", "Sales", "bogus", "todos", "todos"});
    expected = {ToolID::todos};
    for (ToolID tool : kDefaultToolOrder)
        if (tool != ToolID::todos) expected.push_back(tool);
    EXPECT_EQ(filtered, expected);

    // A complete saved order comes back unchanged.
    std::vector<std::string> reversed;
    // Reversed, so that a merge which fell back to the default order would be noticed.
    for (auto it = kOfferedTools.rbegin(); it != kOfferedTools.rend(); ++it)
        reversed.emplace_back(raw(*it));
    auto complete = merged(reversed);
    // Guards the indexing of `reversed` in the loop.
    ASSERT_EQ(complete.size(), 19u);
    for (std::size_t i = 0; i < complete.size(); ++i)
        EXPECT_EQ(raw(complete[i]), reversed[i]);
}

TEST(ToolCatalogue, LooksAndClosedStyles) {
    EXPECT_EQ(allCases<ThemeStyle>().size(), 3u);
    EXPECT_EQ(fromRaw<ThemeStyle>("playful"), ThemeStyle::playful);
    // The label "Minimal" is not the stored name: raw strings differ from labels in letter case.
    EXPECT_FALSE(fromRaw<ThemeStyle>("Minimal").has_value());
    EXPECT_EQ(label(ThemeStyle::minimal), "Minimal");
    EXPECT_EQ(blurb(ThemeStyle::playful), "One colour per tool, used in the numbers rather than the cards.");
    EXPECT_EQ(blurb(ThemeStyle::neon), "Electric colours with the glow turned up.");

    EXPECT_EQ(allCases<ClosedStyle>().front(), ClosedStyle::agentRevenue);
    EXPECT_EQ(fromRaw<ClosedStyle>("liveActivity"), ClosedStyle::liveActivity);
    EXPECT_FALSE(fromRaw<ClosedStyle>("live").has_value());
    EXPECT_EQ(label(ClosedStyle::agentRevenue), "Agent and today's revenue");
    EXPECT_EQ(label(ClosedStyle::plain), "Nothing");
}

TEST(RevenueText, CompactTable) {
    // `minor` counts the smallest units and `digits` says how many decimals they stand for:
    // 123,456 with 2 digits is 1,234.56, while yen with 0 digits are whole amounts.
    struct Case {
        std::int64_t minor;
        const char* currency;
        int digits;
        const char* text;
    };
    // The form is chosen by the size before rounding: plain below 1,000, grouped below 10,000,
    // then k, then M from one million. That is why 999.50 becomes $1000 without a comma and
    // 999,999.50 becomes $1000k. The sign is also taken before rounding, so -0.49 gives a minus in
    // front of zero. INT64_MIN has no positive counterpart in 64 bits, so plainly negating it
    // would overflow; its row expects the full magnitude.
    const Case cases[] = {
        {0, "USD", 2, "$0"},
        {123'456, "usd", 2, "$1,235"},
        {99'950, "USD", 2, "$1000"},        // 999.50 rounds up but stays below the grouping branch
        {999'950, "USD", 2, "$10,000"},     // 9,999.50 rounds up inside the grouping branch
        {1'000'000, "EUR", 2, "\u20AC10k"}, // trailing .0 removed
        {1'234'500, "GBP", 2, "\u00A312.3k"},
        {125'000'000, "USD", 2, "$1.2M"}, // the exact half 1.25 keeps the even digit
        {250'000'000, "USD", 2, "$2.5M"},
        {99'999'950, "USD", 2, "$1000k"}, // 999,999.50 stays below one million
        {-5'050, "JPY", 0, "-\u00A55,050"},
        {1'234, "chf", 2, "CHF 12"},
        {-49, "EUR", 2, "-\u20AC0"},
        {150, "INR", 2, "\u20B92"}, // 1.50 rounds half away from zero
        {250, "TRY", 2, "\u20BA3"},
        {123'456'789'012, "USD", 2, "$1234.6M"},
        {INT64_MIN, "USD", 0, "-$9223372036854.8M"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RevenueText::compact(c.minor, c.currency, c.digits), c.text)
            << c.minor << " " << c.currency;
}

TEST(RevenueText, SymbolFor) {
    EXPECT_EQ(RevenueText::symbolFor("usd"), "$");
    EXPECT_EQ(RevenueText::symbolFor("Eur"), "\u20AC");
    EXPECT_EQ(RevenueText::symbolFor("gbp"), "\u00A3");
    EXPECT_EQ(RevenueText::symbolFor("jpy"), "\u00A5");
    // A currency without a symbol here gets its upper-case code and a space, which keeps the code
    // apart from the number.
    EXPECT_EQ(RevenueText::symbolFor("chf"), "CHF ");
    EXPECT_EQ(RevenueText::symbolFor(""), " ");
}
