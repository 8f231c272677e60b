/*
 * Turns a city name into a key for comparison, and a country code into catalog folder names.
 * Folding first reduces the text to words: apostrophes and marks vanish and other punctuation
 * becomes a space. An ASCII loop or an ICU pass does this, and both end in joinWords, which tidies
 * the spaces and spells out abbreviations. The catalog lookup shares nothing with folding; it asks
 * ICU which language is likely in a region. No state is kept between calls.
 */
#include "QuorvelKit/Weather/CityName.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace QuorvelKit {
namespace {

// Marks that join the two halves of a word: "John's", "Hawaiʻi".
bool isApostrophe(UChar32 c) {
    switch (c) {
    case 0x0027: // '
    case 0x0060: // `
    case 0x02BB: // ʻ (okina)
    case 0x02BC: // ʼ
    case 0x2018: // ‘
    case 0x2019: // ’
        return true;
    default:
        return false;
    }
}

bool isMark(UChar32 c) {
    const int8_t type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

bool separates(UChar32 c) {
    return u_isUWhiteSpace(c) || u_ispunct(c);
}

// The abbreviations the database and its users write both ways.
std::string_view spelledOut(std::string_view word) {
    // Words arrive lower-cased, so the case folding has to come first. The whole word must match:
    // "stone" stays as it is.
    if (word == "st" || word == "sankt") return "saint";
    if (word == "ste") return "sainte";
    return word;
}

// Words separated by one space each, the abbreviations spelled out.
std::string joinWords(std::string_view spaced) {
    std::string out;
    out.reserve(spaced.size() + 8);
    std::size_t at = 0;
    while (at < spaced.size()) {
        while (at < spaced.size() && spaced[at] == ' ')
            ++at;
        // At the last word find() gives npos, which min() clamps to the end. After trailing spaces
        // `end` equals `at`, and no empty word is added.
        const std::size_t end = std::min(spaced.find(' ', at), spaced.size());
        if (end > at) {
            if (!out.empty()) out += ' ';
            out += spelledOut(spaced.substr(at, end - at));
        }
        at = end;
    }
    return out;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::string CityName::folded(std::string_view name) {
    std::string spaced;
    spaced.reserve(name.size());
    if (isAscii(name)) {
        // Most names: no decomposition or case folding beyond A-Z.
        for (const char ch : name) {
            const auto c = UChar32(static_cast<unsigned char>(ch));
            // Tested before separates(), since ' is punctuation too: "St. John's" becomes "st
            // johns" here and "saint johns" after joinWords.
            if (isApostrophe(c)) continue;
            if (separates(c)) {
                spaced += ' ';
            } else {
                spaced += ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
            }
        }
        return joinWords(spaced);
    }
    UErrorCode status = U_ZERO_ERROR;
    // NFKD splits an accented letter into its base letter and marks, which the loop below can then
    // drop.
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), int32_t(name.size())));
    icu::UnicodeString split = U_SUCCESS(status) ? nfkd->normalize(source, status) : source;
    if (U_FAILURE(status)) split = source;
    icu::UnicodeString kept;
    for (int32_t i = 0; i < split.length();) {
        const UChar32 c = split.char32At(i);
        // A code point outside the BMP takes two UTF-16 units, so the step depends on `c`.
        i += U16_LENGTH(c);
        if (isMark(c) || isApostrophe(c)) continue;
        kept.append(separates(c) ? UChar32(' ') : c);
    }
    // Full case folding can lengthen text: "Straße" becomes "strasse".
    kept.foldCase();
    kept.toUTF8String(spaced);
    return joinWords(spaced);
}

std::vector<std::string> CityName::localCatalogs(std::string_view countryCode) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (countryCode.size() != 2 || !letter(countryCode[0]) || !letter(countryCode[1])) return {};
    std::string region(countryCode);
    for (char& c : region)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // For "DE", "und_DE" expands to "de_Latn_DE", from which the language and country are read
    // back.
    const std::string unknown = "und_" + region;
    char likely[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_addLikelySubtags(unknown.c_str(), likely, int32_t(sizeof likely), &status);
    if (U_FAILURE(status)) return {};
    char language[ULOC_LANG_CAPACITY] = {};
    uloc_getLanguage(likely, language, int32_t(sizeof language), &status);
    if (U_FAILURE(status) || language[0] == '\0' || std::string_view(language) == "und") return {};
    char country[ULOC_COUNTRY_CAPACITY] = {};
    uloc_getCountry(likely, country, int32_t(sizeof country), &status);
    // A code that names no region gets no country back, or another one.
    if (U_FAILURE(status) || std::string_view(country) != region) return {};
    return {std::string(language) + '_' + region, std::string(language)};
}

} // namespace QuorvelKit
