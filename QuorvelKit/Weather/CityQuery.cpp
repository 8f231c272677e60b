/*
 * Splits typed text into candidate pairs of a city name and the places around it, and resolves
 * region abbreviations and country aliases from fixed tables. With a comma the text has at most
 * one reading; without one, the whole text comes first, followed by readings that move one to
 * three trailing words into the place. Splitting leaves case and accents alone, while the two
 * lookups do their own loose matching, the alias one through CityName. The lookups are independent
 * of the readings and can be called in any order.
 */
#include "QuorvelKit/Weather/CityQuery.h"
#include "QuorvelKit/Weather/CityName.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace QuorvelKit {
namespace {

std::string trimmed(std::string_view s) {
    // The cast matters: std::isspace is undefined for negative values, which bytes of non-ASCII
    // UTF-8 are where char is signed.
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

// Empty parts are kept, so the result has at least one element, even for empty input; readings()
// relies on that when it takes the front.
std::vector<std::string> split(std::string_view s, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // `<=` lets a trailing separator yield a last empty part: "Paris," gives "Paris" and "". When
    // no separator is left, `end` is the size and `start` moves past it, ending the loop.
    while (start <= s.size()) {
        const std::size_t end = std::min(s.find(separator, start), s.size());
        parts.push_back(trimmed(s.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::string word;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // The exchange hands over the finished word and leaves `word` empty for the next. A
            // run of spaces finds it empty and adds nothing.
            if (!word.empty()) out.push_back(std::exchange(word, {}));
        } else {
            word += c;
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

// Joins the half-open range from `from` up to but not including `to`; equal bounds give an empty
// string.
std::string joined(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (!out.empty()) out += ' ';
        out += parts[i];
    }
    return out;
}

bool sameLetters(std::string_view a, std::string_view b) {
    // Sizes are compared first because this form of std::equal reads as many characters from `b`
    // as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// A code is unique only within its country: "WA" is Washington in the US and Western Australia in
// AU, so lookups need both fields.
struct Abbreviation {
    std::string_view country, code, name;
};

// The database's English names of the regions.
constexpr Abbreviation kAbbreviations[] = {
    {"US", "AL", "Alabama"},
    {"US", "AK", "Alaska"},
    {"US", "AZ", "Arizona"},
    {"US", "AR", "Arkansas"},
    {"US", "CA", "California"},
    {"US", "CO", "Colorado"},
    {"US", "CT", "Connecticut"},
    {"US", "DE", "Delaware"},
    {"US", "DC", "District of Columbia"},
    {"US", "FL", "Florida"},
    {"US", "GA", "Georgia"},
    {"US", "HI", "Hawaii"},
    {"US", "ID", "Idaho"},
    {"US", "IL", "Illinois"},
    {"US", "IN", "Indiana"},
    {"US", "IA", "Iowa"},
    {"US", "KS", "Kansas"},
    {"US", "KY", "Kentucky"},
    {"US", "LA", "Louisiana"},
    {"US", "ME", "Maine"},
    {"US", "MD", "Maryland"},
    {"US", "MA", "Massachusetts"},
    {"US", "MI", "Michigan"},
    {"US", "MN", "Minnesota"},
    {"US", "MS", "Mississippi"},
    {"US", "MO", "Missouri"},
    {"US", "MT", "Montana"},
    {"US", "NE", "Nebraska"},
    {"US", "NV", "Nevada"},
    {"US", "NH", "New Hampshire"},
    {"US", "NJ", "New Jersey"},
    {"US", "NM", "New Mexico"},
    {"US", "NY", "New York"},
    {"US", "NC", "North Carolina"},
    {"US", "ND", "North Dakota"},
    {"US", "OH", "Ohio"},
    {"US", "OK", "Oklahoma"},
    {"US", "OR", "Oregon"},
    {"US", "PA", "Pennsylvania"},
    {"US", "RI", "Rhode Island"},
    {"US", "SC", "South Carolina"},
    {"US", "SD", "South Dakota"},
    {"US", "TN", "Tennessee"},
    {"US", "TX", "Texas"},
    {"US", "UT", "Utah"},
    {"US", "VT", "Vermont"},
    {"US", "VA", "Virginia"},
    {"US", "WA", "Washington"},
    {"US", "WV", "West Virginia"},
    {"US", "WI", "Wisconsin"},
    {"US", "WY", "Wyoming"},
    {"CA", "AB", "Alberta"},
    {"CA", "BC", "British Columbia"},
    {"CA", "MB", "Manitoba"},
    {"CA", "NB", "New Brunswick"},
    {"CA", "NL", "Newfoundland and Labrador"},
    {"CA", "NS", "Nova Scotia"},
    {"CA", "NT", "Northwest Territories"},
    {"CA", "NU", "Nunavut"},
    {"CA", "ON", "Ontario"},
    {"CA", "PE", "Prince Edward Island"},
    {"CA", "QC", "Quebec"},
    {"CA", "SK", "Saskatchewan"},
    {"CA", "YT", "Yukon"},
    {"AU", "ACT", "Australian Capital Territory"},
    {"AU", "NSW", "New South Wales"},
    {"AU", "NT", "Northern Territory"},
    {"AU", "QLD", "Queensland"},
    {"AU", "SA", "South Australia"},
    {"AU", "TAS", "Tasmania"},
    {"AU", "VIC", "Victoria"},
    {"AU", "WA", "Western Australia"},
};

// Dotted forms need their own rows, because folding turns a dot into a space: "u.s." becomes "u
// s", which differs from "us".
constexpr std::pair<std::string_view, std::string_view> kCountryAliases[] = {
    {"usa", "US"},     {"us", "US"},
    {"u.s.", "US"},    {"u.s.a.", "US"},
    {"america", "US"}, {"united states of america", "US"},
    {"uk", "GB"},      {"u.k.", "GB"},
    {"britain", "GB"}, {"great britain", "GB"},
    {"england", "GB"},
};

} // namespace

std::vector<CityQuery> CityQuery::readings(std::string_view text) {
    std::vector<CityQuery> out;
    const std::string whole = trimmed(text);
    if (whole.empty()) return out;
    if (whole.find(',') != std::string::npos) {
        std::vector<std::string> parts = split(whole, ',');
        CityQuery q{parts.front(), {}};
        // Empty later parts are skipped, so "London, , Ontario" lies in "Ontario" alone.
        for (std::size_t i = 1; i < parts.size(); ++i)
            if (!parts[i].empty()) q.within.push_back(parts[i]);
        // Text that begins with a comma, such as ", Ontario", names no city and gives no reading.
        if (!q.name.empty()) out.push_back(std::move(q));
        return out;
    }
    const std::vector<std::string> w = words(whole);
    // Rejoining the words also reduces inner runs of whitespace to one space.
    out.push_back({joined(w, 0, w.size()), {}});
    // "New York New York" gives its match at tail 2, "New York" in "New York". The bound `tail <
    // w.size()` leaves at least one word for the name, so a single word has just the whole
    // reading.
    for (std::size_t tail = 1; tail <= 3 && tail < w.size(); ++tail)
        out.push_back({joined(w, 0, w.size() - tail), {joined(w, w.size() - tail, w.size())}});
    return out;
}

std::optional<std::string_view> CityQuery::regionName(std::string_view countryCode,
                                                      std::string_view abbreviation) {
    // The returned view points at a string literal in the table, so it stays valid after the call.
    for (const auto& a : kAbbreviations)
        if (sameLetters(a.country, countryCode) && sameLetters(a.code, abbreviation)) return a.name;
    return std::nullopt;
}

std::optional<std::string_view> CityQuery::countryAlias(std::string_view name) {
    // Both sides are folded, so case and spacing do not matter. A name of nothing but punctuation
    // folds to an empty string, which equals no alias.
    const std::string wanted = CityName::folded(name);
    for (const auto& [alias, code] : kCountryAliases)
        if (CityName::folded(alias) == wanted) return code;
    return std::nullopt;
}

} // namespace QuorvelKit
