/*
 * Tests the emoji list from code point to search result. A range table assigns each code point a
 * category, a walk over the Unicode data builds the items with their names, and lookups and
 * searches then read that one shared catalogue. Separate text helpers turn code points into UTF-8,
 * keep the recent list and capitalise names. The counts depend on the Unicode data of the ICU
 * library in use, so an upgrade can change them without any change to the code.
 */
#include "QuorvelKit/Emoji/EmojiCatalogue.h"

#include <gtest/gtest.h>

#include <set>

using namespace QuorvelKit;

namespace {
// Walked once for the whole file: every case reads the same catalogue.
const EmojiCatalogue& catalogue() {
    static const EmojiCatalogue built = EmojiCatalogue::build();
    return built;
}
// Item ids are the emoji's own UTF-8 text, so this builds the key that byID expects.
std::string e(std::uint32_t cp) {
    return EmojiText::fromCodePoint(cp);
}
// Reduces items to their names in the same order, so a comparison checks the order of results as
// well as their content.
std::vector<std::string> names(const std::vector<EmojiItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(item.name);
    return out;
}
} // namespace

TEST(EmojiCategory, TableAndFallbacks) {
    struct Case {
        std::uint32_t cp;
        EmojiCategory category;
    };
    // The last rows pin the edge between the two fallbacks: 0x1EFFF gives symbols and 0x1F000
    // gives objects. Zero and 0xFFFFFFFF show that a number which is no emoji, or no valid code
    // point at all, still gets a category.
    const Case cases[] = {
        {0x1F600, EmojiCategory::smileys},    {0x1F44D, EmojiCategory::people},
        {0x1F431, EmojiCategory::animals},    {0x2615, EmojiCategory::food},
        {0x1F680, EmojiCategory::travel},     {0x26BD, EmojiCategory::objects},
        {0x2728, EmojiCategory::objects},     {0x1F4BB, EmojiCategory::objects},
        {0x2648, EmojiCategory::symbols},     {0x1F170, EmojiCategory::symbols},
        {0x1F251, EmojiCategory::symbols},    {0x0, EmojiCategory::symbols},
        {0x1EFFF, EmojiCategory::symbols},    {0x1F000, EmojiCategory::objects},
        {0xFFFFFFFF, EmojiCategory::objects},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmojiCategories::of(c.cp), c.category) << std::hex << c.cp;
    // Matched to kEmojiCategories by position, so reordering that array means reordering these
    // counts too.
    const std::size_t counts[] = {23, 33, 9, 9, 33, 3, 14};
    for (std::size_t i = 0; i < kEmojiCategories.size(); ++i)
        EXPECT_EQ(EmojiCategories::ranges(kEmojiCategories[i]).size(), counts[i]) << raw(kEmojiCategories[i]);
    // No two ranges of the table overlap, so only the fallback depends on order.
    std::vector<EmojiCategories::Range> all;
    for (EmojiCategory c : kEmojiCategories)
        for (auto r : EmojiCategories::ranges(c))
            all.push_back(r);
    // Compares every pair once. Both ends belong to a range, so the comparison is strict: 1 to 5
    // and 5 to 9 would share 5 and fail.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j)
            EXPECT_TRUE(all[i].high < all[j].low || all[j].high < all[i].low) << i << " " << j;
    EXPECT_EQ(fromRaw<EmojiCategory>("Smileys"), std::nullopt);
    EXPECT_EQ(title(EmojiCategory::food), "Food");
}

// ICU 72 (Unicode 15.0): what the walk keeps and how it splits.
TEST(EmojiCatalogue, CountsPerCategory) {
    // The seven counts below add up to this total, 156 + 144 + 147 + 123 + 172 + 289 + 139 = 1170,
    // so each item is listed under exactly one category.
    EXPECT_EQ(catalogue().all().size(), 1170u);
    const std::pair<EmojiCategory, std::size_t> counts[] = {
        {EmojiCategory::smileys, 156}, {EmojiCategory::people, 144}, {EmojiCategory::animals, 147},
        {EmojiCategory::food, 123},    {EmojiCategory::travel, 172}, {EmojiCategory::objects, 289},
        {EmojiCategory::symbols, 139},
    };
    for (auto [category, count] : counts)
        EXPECT_EQ(catalogue().items(category).size(), count) << raw(category);
}

TEST(EmojiCatalogue, FiltersAndOrder) {
    const auto& all = catalogue().all();
    EXPECT_EQ(all.front(), (EmojiItem{e(0x1F600), "grinning face", EmojiCategory::smileys}));
    // Skin tones, hair components and text-style scalars are left out.
    for (std::uint32_t cp : {0x1F3FBu, 0x1F3FFu, 0x1F9B0u, 0x1F9B3u, 0x2764u, 0x263Au})
        EXPECT_EQ(catalogue().byID(e(cp)), nullptr) << std::hex << cp;
    // byID returns a null pointer for an unknown id, so this stops the test before the name is
    // read.
    ASSERT_NE(catalogue().byID(e(0x2615)), nullptr);
    EXPECT_EQ(catalogue().byID(e(0x2615))->name, "hot beverage");
    EXPECT_EQ(catalogue().byID(e(0x1F004))->category, EmojiCategory::objects);
    // Ids are unique; names are lower case; the first range comes first.
    std::set<std::string> ids;
    for (const auto& item : all) {
        EXPECT_TRUE(ids.insert(item.id).second);
        for (char ch : item.name)
            EXPECT_FALSE(ch >= 'A' && ch <= 'Z') << item.name;
    }
    const auto& smileys = catalogue().items(EmojiCategory::smileys);
    EXPECT_EQ(smileys[0].id, e(0x1F600));
    EXPECT_TRUE(catalogue().hasItems(EmojiCategory::symbols));
}

TEST(EmojiCatalogue, SearchByNameWords) {
    const auto catFace = names(catalogue().search("cat face"));
    // Ten names hold both words, against twelve for "cat" alone, because a further word can only
    // narrow the result.
    EXPECT_EQ(catFace.size(), 10u);
    for (const auto& name : catFace) {
        EXPECT_NE(name.find("cat"), std::string::npos);
        EXPECT_NE(name.find("face"), std::string::npos);
    }
    EXPECT_EQ(names(catalogue().search("face cat")), catFace);
    EXPECT_EQ(catalogue().search("  Cat  "), catalogue().search("cat"));
    EXPECT_EQ(catalogue().search("CAT").size(), 12u);
    // A blank query finds nothing rather than listing the whole catalogue.
    EXPECT_TRUE(catalogue().search("   ").empty());
    EXPECT_TRUE(catalogue().search("").empty());
    EXPECT_TRUE(catalogue().search("zzzz").empty());
    // Parts of words are enough, in any order: "smil" matches "smiling" and "halo" matches the end
    // of the name.
    EXPECT_EQ(names(catalogue().search("face smil halo")),
              (std::vector<std::string>{"smiling face with halo"}));
    // A pasted emoji finds itself (its name does not hold it).
    const auto pasted = catalogue().search(" " + e(0x1F680) + "\n");
    // The space before and the newline after the pasted emoji must be trimmed for it to equal an
    // id. The size is asserted before the first element is read.
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].name, "rocket");
    // Words may be separated by several spaces; results keep catalogue order.
    const auto spaced = catalogue().search("cat   face");
    EXPECT_EQ(names(spaced), catFace);
}

TEST(EmojiText, RecentsAndNames) {
    using V = std::vector<std::string>;
    EXPECT_EQ(EmojiText::remember({}, "a"), V{"a"});
    // An emoji used again moves to the front instead of appearing twice, and the others keep their
    // order.
    EXPECT_EQ(EmojiText::remember({"b", "a", "c"}, "a"), (V{"a", "b", "c"}));
    V sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back(std::to_string(i));
    // The list is full at sixteen, "0" to "15". Adding a new entry pushes "15" out and leaves "14"
    // last.
    const V after = EmojiText::remember(sixteen, "new");
    ASSERT_EQ(after.size(), 16u);
    EXPECT_EQ(after.front(), "new");
    EXPECT_EQ(after.back(), "14"); // the oldest dropped
    // "15" is already in the list, so it only moves to the front and nothing is dropped.
    EXPECT_EQ(EmojiText::remember(sixteen, "15").size(), 16u);
    EXPECT_EQ(EmojiText::capitalizedWords("grinning face"), "Grinning Face");
    EXPECT_EQ(EmojiText::capitalizedWords(""), "");
    // A surrogate such as 0xD800 and anything above 0x10FFFF has no UTF-8 form, so the result is
    // empty text.
    EXPECT_EQ(EmojiText::fromCodePoint(0xD800), "");
    EXPECT_EQ(EmojiText::fromCodePoint(0x110000), "");
    EXPECT_EQ(EmojiText::fromCodePoint(0x1F600), "\xF0\x9F\x98\x80");
}
