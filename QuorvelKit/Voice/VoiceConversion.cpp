// The two sub-parsers whose patterns are built from word tables: unit
// conversions (the words of the unit catalogue) and stock quotes (company
// names and the user's watchlist).
#include "QuorvelKit/Converter/UnitConversion.h"
#include "QuorvelKit/Voice/VoiceParser.h"
#include "QuorvelKit/Voice/VoiceRegex.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QuorvelKit {

namespace {

using VoiceRegex::contains;

// One unit: the id that the catalogue lookup compares, and the spoken forms that lead to it. The
// views point at string literals, so nothing here owns text.
struct UnitWords {
    std::string_view id;
    std::vector<std::string_view> words;
};

const std::vector<UnitWords>& unitTable() {
    // Words must be lower case, since unitId lowers what it looks up; for the same reason a spoken
    // "K" is found as "k" and means kilometers, not kelvin. The degree sign stands in a literal of
    // its own because a following "c" or "f" would be read as part of the hex escape.
    static const std::vector<UnitWords> table{
        {"mm", {"millimeters", "millimetres", "millimeter", "millimetre", "mm"}},
        {"cm", {"centimeters", "centimetres", "centimeter", "centimetre", "cm"}},
        {"m", {"meters", "metres", "meter", "metre"}},
        {"km", {"kilometers", "kilometres", "kilometer", "kilometre", "km", "kms", "k"}},
        {"in", {"inches", "inch"}},
        {"ft", {"feet", "foot", "ft"}},
        {"yd", {"yards", "yard", "yd"}},
        {"mi", {"miles", "mile"}},
        {"nmi", {"nautical miles", "nautical mile"}},
        {"mg", {"milligrams", "milligram", "mg"}},
        {"g", {"grams", "gram", "g"}},
        {"kg", {"kilograms", "kilogram", "kilos", "kilo", "kg", "kgs"}},
        {"t", {"tonnes", "tonne", "tons", "ton", "metric tons"}},
        {"oz", {"ounces", "ounce", "oz"}},
        {"lb", {"pounds", "pound", "lbs", "lb"}},
        {"st", {"stones", "stone"}},
        {"C",
         {"degrees celsius", "degree celsius", "celsius", "centigrade",
          "\xC2\xB0"
          "c",
          "c"}},
        {"F",
         {"degrees fahrenheit", "degree fahrenheit", "fahrenheit",
          "\xC2\xB0"
          "f",
          "f"}},
        {"K", {"kelvin", "kelvins"}},
        {"ml", {"milliliters", "millilitres", "milliliter", "millilitre", "ml"}},
        {"l", {"liters", "litres", "liter", "litre", "l"}},
        {"m3", {"cubic meters", "cubic metres", "cubic meter", "cubic metre"}},
        {"tsp", {"teaspoons", "teaspoon", "tsp"}},
        {"tbsp", {"tablespoons", "tablespoon", "tbsp"}},
        {"floz", {"fluid ounces", "fluid ounce", "fl oz"}},
        {"cup", {"cups", "cup"}},
        {"pt", {"pints", "pint"}},
        {"gal", {"gallons", "gallon", "us gallons", "gal"}},
        {"igal", {"imperial gallons", "imperial gallon", "uk gallons"}},
        {"mps", {"meters per second", "metres per second", "m/s"}},
        {"kph", {"kilometers per hour", "kilometres per hour", "kilometers an hour", "km/h", "kph", "kmh"}},
        {"mph", {"miles per hour", "miles an hour", "mph"}},
        {"kn", {"knots", "knot"}},
    };
    return table;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the degree sign followed
// by "c" has length 2 although it takes 3 bytes.
std::size_t codePoints(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Every unit word escaped, longest first, joined as one alternation: the
// longest word that fits wins ("miles per hour" before "miles").
const std::string& unitAlternation() {
    static const std::string alternation = [] {
        std::string out;
        for (const auto& [word, id] : VoiceParser::unitWords()) {
            // The bar goes between words only; a leading one would add an empty alternative that
            // matches without a unit.
            if (!out.empty()) out.push_back('|');
            out += VoiceRegex::escape(word);
        }
        return out;
    }();
    return alternation;
}

// Scans the same list the alternation is built from, so a word the patterns accept leads back to
// its id. The empty word passed for an absent group finds nothing.
std::optional<std::string> unitId(std::string_view word) {
    const std::string lower = VoiceRegex::lowercased(word);
    for (const auto& [w, id] : VoiceParser::unitWords())
        if (w == lower) return id;
    return std::nullopt;
}

// A spoken amount: 1 for "a", "an" and "one", else the decimal number in
// the C locale's form; beyond the largest double it saturates, so an
// intent never carries an infinity.
std::optional<double> amountOf(std::string_view text) {
    // The comparison is exact, so callers lower the text first.
    if (text == "a" || text == "an" || text == "one") return 1.0;
    double value = 0;
    // from_chars ignores the locale, and it leaves the value untouched when the figure is out of
    // range, which is why that case is handled apart.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12x" is refused, not read as 12.
    if (ptr != text.data() + text.size() || text.empty()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        if (text.find_first_not_of("-0.") == std::string_view::npos) return 0.0;
        return text.front() == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
    // from_chars also accepts "inf" and "nan"; the finite test turns them away.
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Hands out a reference, either into the groups or to a shared empty value. The groups must
// therefore outlive the result, as they do in the callers, which hold the match in a local.
const std::optional<std::string>& at(const VoiceRegex::Groups& groups, std::size_t index) {
    static const std::optional<std::string> none;
    return index < groups.size() ? groups[index] : none;
}

} // namespace

// Flattens the table into pairs of word and id, built on first use and kept for the life of the
// program. The patterns and unitId both read this list, so a new spoken form is added in the table
// alone.
const std::vector<std::pair<std::string, std::string>>& VoiceParser::unitWords() {
    static const std::vector<std::pair<std::string, std::string>> words = [] {
        std::vector<std::pair<std::string, std::string>> out;
        for (const UnitWords& unit : unitTable())
            for (const std::string_view word : unit.words)
                out.emplace_back(std::string(word), std::string(unit.id));
        // Longest first, because the alternation takes the first word that fits: "miles per hour"
        // (14) must precede "miles" (5). The stable sort keeps table order among equal lengths.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return codePoints(a.first) > codePoints(b.first);
        });
        return out;
    }();
    return words;
}

// Keys are lower case because findTicker searches lowered text. Several names may share a ticker:
// "google" and "alphabet" both give GOOGL.
const std::vector<std::pair<std::string, std::string>>& VoiceParser::companyTickers() {
    static const std::vector<std::pair<std::string, std::string>> tickers{
        {"apple", "AAPL"},      {"microsoft", "MSFT"},   {"nvidia", "NVDA"},  {"tesla", "TSLA"},
        {"google", "GOOGL"},    {"alphabet", "GOOGL"},   {"amazon", "AMZN"},  {"meta", "META"},
        {"facebook", "META"},   {"netflix", "NFLX"},     {"amd", "AMD"},      {"intel", "INTC"},
        {"bitcoin", "BTC-USD"}, {"ethereum", "ETH-USD"}, {"spotify", "SPOT"}, {"shopify", "SHOP"},
        {"palantir", "PLTR"},
    };
    return tickers;
}

// Two sentence forms fill the same three values, which are then mapped to ids and checked against
// the catalogue. "convert 5 miles to km" gives 5, "miles" and "km", and ends as convert(5, mi,
// km).
std::optional<VoiceIntent> VoiceParser::parseConversion(std::string_view L) {
    // Groups: 1 the amount, 2 the source unit, 3 the target. The patterns are static, as joining
    // the whole word list for each sentence would be wasted work.
    static const std::string forward =
        "(?:^|\\b)(?:convert\\s+|what(?:'s| is)\\s+|how much is\\s+)?(-?\\d+(?:\\.\\d+)?|an?|one)\\s*(" +
        unitAlternation() + ")\\s+(?:to|in|into|in to|as)\\s+(" + unitAlternation() + ")\\b";
    static const std::string question =
        "\\bhow many\\s+(" + unitAlternation() +
        ")\\s+(?:are\\s+)?(?:in|is|make)\\s+(-?\\d+(?:\\.\\d+)?|an?|one)?\\s*(" + unitAlternation() + ")\\b";

    double amount = 1;
    std::string fromWord;
    std::string toWord;
    if (const auto m = VoiceRegex::firstMatch(forward, L)) {
        const auto& amountText = at(*m, 1);
        if (!amountText) return std::nullopt;
        const auto value = amountOf(VoiceRegex::lowercased(*amountText));
        if (!value) return std::nullopt;
        amount = *value;
        fromWord = at(*m, 2).value_or("");
        toWord = at(*m, 3).value_or("");
    } else if (const auto q = VoiceRegex::firstMatch(question, L)) {
        // The question names the target first, so the groups are swapped: "how many feet in 2
        // miles" has "feet" in group 1, "2" in group 2 and "miles" in group 3.
        toWord = at(*q, 1).value_or("");
        // The amount may be missing here, and then the initial 1 stands.
        if (const auto& amountText = at(*q, 2))
            amount = amountOf(VoiceRegex::lowercased(*amountText)).value_or(1);
        fromWord = at(*q, 3).value_or("");
    } else {
        return std::nullopt;
    }

    const auto from = unitId(fromWord);
    const auto to = unitId(toWord);
    if (!from || !to) return std::nullopt;
    // Both units must be of one category of the catalogue.
    for (const UnitCategory category : kUnitCategories) {
        const auto list = units(category);
        const bool hasFrom =
            std::any_of(list.begin(), list.end(), [&](const ConversionUnit& u) { return u.id == *from; });
        // Looks for the category that holds the source unit; only there is the target worth a
        // lookup.
        if (!hasFrom) continue;
        if (unit(category, *to)) return VoiceIntent::convert(amount, *from, *to);
    }
    // Reached when both words are known but share no category, as with miles and grams.
    return std::nullopt;
}

// Merges the watchlist and the company names into one map from lower-case name to ticker, then
// returns the ticker of the first name found as a whole word. The text must be lowered already,
// like the names.
std::optional<std::string> VoiceParser::findTicker(std::string_view lowered,
                                                   const std::vector<std::string>& stocks) {
    std::map<std::string, std::string> names;
    for (const std::string& symbol : stocks) {
        // An empty symbol would make a pattern that matches everywhere.
        if (VoiceRegex::trimmed(symbol).empty()) continue;
        names.emplace(VoiceRegex::lowercased(symbol), VoiceRegex::uppercased(symbol)); // the first stays
    }
    for (const auto& [name, ticker] : companyTickers())
        names[name] = ticker; // the company's ticker wins

    // The map yields names in alphabetical order and the stable sort puts longer ones first. The
    // result depends neither on the order of the watchlist nor on which name is said first: with
    // "amd" and "shopify" in one sentence, SHOP is returned.
    std::vector<std::pair<std::string, std::string>> ordered(names.begin(), names.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return codePoints(a.first) > codePoints(b.first); });
    const auto& companies = companyTickers();
    for (const auto& entry : ordered) {
        const std::string& name = entry.first;
        // Watchlist symbols are outside text: escaped to match literally and
        // compiled for this call only. The company names are fixed and kept.
        const bool company =
            std::any_of(companies.begin(), companies.end(), [&](const auto& c) { return c.first == name; });
        // The word boundaries keep "intel" from being found in "intelligence".
        const std::string pattern = "\\b" + VoiceRegex::escape(name) + "\\b";
        if (contains(pattern, lowered, company ? VoiceRegex::Keep::yes : VoiceRegex::Keep::no))
            return entry.second;
    }
    return std::nullopt;
}

// A known name alone is not enough, since company names turn up in other requests; the sentence
// must also sound like a question about a price.
std::optional<VoiceIntent> VoiceParser::parseStocks(std::string_view L, const VoiceParseContext& context) {
    const bool stockWords = contains(
        "\\b(?:stocks?|shares?|share price|stock price|ticker|trading|market|portfolio|watchlist)\\b", L);
    if (const auto ticker = findTicker(L, context.stocks)) {
        // "how is apple doing" passes without a stock word and gives AAPL. A known name with
        // neither kind of hint ends in nullopt.
        if (stockWords ||
            contains("\\bhow(?:'s| is| are)\\b.*\\bdoing\\b|\\bprice\\b|\\bup or down\\b|\\bat today\\b", L))
            return VoiceIntent::stock(*ticker);
        return std::nullopt;
    }
    if (!stockWords) return std::nullopt;
    // A symbol outside both lists is accepted when spelled before a stock word: "price of msft
    // stock" gives MSFT. It may have at most ten characters and must start with a letter.
    const auto spelled = VoiceRegex::firstMatch(
        "\\b(?:how(?:'s| is)|check|price of)\\s+(?:the\\s+)?([a-z][a-z.\\-]{0,9})\\s+(?:stock|shares|share "
        "price|stock price)\\b",
        L);
    if (spelled && at(*spelled, 1)) return VoiceIntent::stock(VoiceRegex::uppercased(*at(*spelled, 1)));
    // Stock talk without a symbol, such as "how is my portfolio", still gives a stock intent, with
    // the symbol left empty.
    return VoiceIntent::stock(std::nullopt);
}

} // namespace QuorvelKit
