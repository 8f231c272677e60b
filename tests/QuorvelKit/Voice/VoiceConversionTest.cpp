/*
 * Checks how spoken unit conversions and stock questions become intents. The conversion tests
 * first compare the parser's table of unit words with the converter's own catalogue, then run
 * sentences through parseConversion alone. The stock tests call parseStocks and findTicker with a
 * watchlist in the context, because that list decides which bare symbols are understood. The last
 * test goes through parse, where a stock question competes with a request to open the stocks tool.
 */
#include "QuorvelKit/Converter/UnitConversion.h"
#include "QuorvelKit/Voice/VoiceParser.h"
#include "tests/QuorvelKit/Voice/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace QuorvelKit;
using VoiceTest::context;
using VoiceTest::show;

using VoiceTest::IntentRow;

TEST(VoiceConversion, UnitWordsCoverTheCatalogue) {
    const auto& words = VoiceParser::unitWords();
    // The size is pinned by hand, so a word added to the table or lost from it fails here until
    // this number changes too.
    EXPECT_EQ(words.size(), 120u);
    std::set<std::string> ids;
    std::set<std::string> seen;
    for (const auto& [word, id] : words) {
        // A word must lead to one unit only. Several words may share an id, which is why ids are
        // collected without such a check.
        EXPECT_TRUE(seen.insert(word).second) << "word twice: " << word;
        ids.insert(id);
    }
    std::set<std::string> catalogue;
    for (const UnitCategory category : kUnitCategories)
        for (const ConversionUnit& unit : units(category))
            catalogue.emplace(unit.id);
    // Equality works both ways: a catalogue unit nobody can say fails, and so does a word whose id
    // no category contains.
    EXPECT_EQ(ids, catalogue);
    // Longest first, counted in characters ("\xC2\xB0c" is two).
    auto length = [](const std::string& s) {
        // UTF-8 continuation bytes have the top bits 10 and are skipped. In "\xC2\xB0c" the byte
        // C2 counts, B0 does not and c does, which gives 2.
        std::size_t n = 0;
        for (const char c : s)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    };
    for (std::size_t i = 1; i < words.size(); ++i)
        EXPECT_GE(length(words[i - 1].first), length(words[i].first)) << words[i].first;
}

TEST(VoiceConversion, Conversions) {
    // "How many feet in 2 meters" turns the order round: the unit named last is the source. A
    // missing amount or "a" counts as 1. Units of different categories give no intent, nor does a
    // bare "m", although "meters" works. The degree strings are split in pieces because c and f
    // are hex digits and would otherwise be read as part of the \xB0 escape.
    const IntentRow rows[] = {
        {"convert 5 km to miles", VoiceIntent::convert(5, "km", "mi")},
        {"what's 100 f in c", VoiceIntent::convert(100, "F", "C")},
        {"how much is a cup in ml", VoiceIntent::convert(1, "cup", "ml")},
        {"how many feet in 2 meters", VoiceIntent::convert(2, "m", "ft")},
        {"how many teaspoons in a tablespoon", VoiceIntent::convert(1, "tbsp", "tsp")},
        {"how many ounces are in pound", VoiceIntent::convert(1, "lb", "oz")},
        {"convert -40 c to f", VoiceIntent::convert(-40, "C", "F")},
        {"2.5 kilos in pounds", VoiceIntent::convert(2.5, "kg", "lb")},
        {"convert 100 kilometers per hour to miles per hour", VoiceIntent::convert(100, "kph", "mph")},
        {"30 m/s in km/h", VoiceIntent::convert(30, "mps", "kph")},
        {"one fl oz to ml", VoiceIntent::convert(1, "floz", "ml")},
        {"20 \xC2\xB0"
         "c to \xC2\xB0"
         "f",
         VoiceIntent::convert(20, "C", "F")},
        {"3 nautical miles into k", VoiceIntent::convert(3, "nmi", "km")},
        {"convert 5 kg to km", std::nullopt},
        {"convert 5 m to ft", std::nullopt},
        {"convert 5 parsecs to km", std::nullopt},
        {"how many days in a week", std::nullopt},
    };
    VoiceTest::expectIntents(VoiceParser::parseConversion, rows);
}

TEST(VoiceConversion, HugeAmountsStayFinite) {
    // 400 nines lie far above the largest double, about 1.8e308, so an unclamped reading would end
    // as infinity.
    const auto intent = VoiceParser::parseConversion("convert " + std::string(400, '9') + " km to miles");
    ASSERT_TRUE(intent);
    EXPECT_EQ(intent->amount, std::numeric_limits<double>::max());
}

TEST(VoiceStocks, CompaniesTickersAndTheWatchlist) {
    struct StockRow {
        const char* text;
        std::vector<std::string> watchlist;
        // Empty means the parser declines the sentence, while stock(std::nullopt) means a stock
        // question that names no ticker.
        std::optional<VoiceIntent> expected;
    };
    // Mixed case on purpose: "aapl" in the list still has to come out as AAPL.
    const std::vector<std::string> mine{"TSLA", "aapl"};
    // "Check the rivn stock" yields a symbol that is not in the list, but "how is aapl doing"
    // relies on it. Names count as whole words, so "metadata" does not give META.
    const StockRow rows[] = {
        {"how's apple doing", {}, VoiceIntent::stock("AAPL")},
        {"what's the bitcoin price", {}, VoiceIntent::stock("BTC-USD")},
        {"apple", {}, std::nullopt},
        {"how is aapl doing", mine, VoiceIntent::stock("AAPL")},
        {"how's my portfolio", mine, VoiceIntent::stock(std::nullopt)},
        {"check the rivn stock", mine, VoiceIntent::stock("RIVN")},
        {"i love the facebook market", {}, VoiceIntent::stock("META")},
        {"metadata stocks", {}, VoiceIntent::stock(std::nullopt)},
        {"how is brk.b doing", {"BRK.B"}, VoiceIntent::stock("BRK.B")},
        {"is brkxb up or down", {"BRK.B"}, std::nullopt},   // the dot of a symbol is literal
        {"how is x+ doing", {"X+", "(", ""}, std::nullopt}, // odd symbols neither break nor match everywhere
        {"shares of rivian", {"rivn"}, VoiceIntent::stock(std::nullopt)},
        {"nice weather", {"a"}, std::nullopt},
    };
    for (const StockRow& row : rows) {
        const auto intent = VoiceParser::parseStocks(row.text, context(row.watchlist));
        EXPECT_EQ(intent, row.expected) << row.text << " → " << show(intent);
    }
    // A company name beats the same name in the watchlist.
    EXPECT_EQ(VoiceParser::findTicker("how is meta doing", {"meta"}), "META");
    EXPECT_EQ(VoiceParser::findTicker("how is ethereum doing", {"ethereum"}), "ETH-USD");
}

TEST(VoiceStocks, ThroughTheWholeParser) {
    EXPECT_EQ(VoiceParser::parse("How's NVIDIA doing today?", context()), VoiceIntent::stock("NVDA"));
    // The word "stocks" alone would suit the stock parser too, but the request to open the tool
    // wins.
    EXPECT_EQ(VoiceParser::parse("Open stocks", context()), VoiceIntent::open(ToolID::stocks));
}
