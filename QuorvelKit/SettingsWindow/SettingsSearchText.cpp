/*
 * Compares a typed query with a text by bringing both into one form: contains trims the query,
 * folds both sides under the same locale and looks for one inside the other. Trimming works on
 * UTF-8, while the folded forms are UTF-16.
 */
#include "QuorvelKit/SettingsWindow/SettingsSearchText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <string>

namespace QuorvelKit {

namespace {
// Keeps the part before the first separator, so "tr_TR" gives "tr"; an id without one is taken
// whole.
bool turkic(std::string_view locale) {
    const std::string_view lang = locale.substr(0, locale.find_first_of("_-@."));
    return lang == "tr" || lang == "az";
}
} // namespace

std::string SettingsSearchText::trimmed(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c = 0;
        U8_NEXT(s, next, length, c);
        // `c` is negative for malformed UTF-8, so trimming stops there and the bad bytes stay in
        // the text.
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    int32_t end = length;
    // Stops at `begin`, so text made only of white space ends up empty.
    while (end > begin) {
        int32_t prev = end;
        UChar32 c = 0;
        U8_PREV(s, begin, prev, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = prev;
    }
    return std::string(text.substr(size_t(begin), size_t(end - begin)));
}

bool SettingsSearchText::isSearch(std::string_view query) {
    return !trimmed(query).empty();
}

std::u16string SettingsSearchText::folded(std::string_view text, std::string_view locale) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX))));
    UErrorCode status = U_ZERO_ERROR;
    // Composing first lets an accented letter typed as letter plus combining mark equal its
    // single-character form.
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status)) {
        icu::UnicodeString composed = nfc->normalize(u, status);
        if (U_SUCCESS(status)) u = composed;
    }
    // The Turkic option folds "I" to dotless "ı" and "İ" to "i"; the default folds "I" to "i".
    u.foldCase(turkic(locale) ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    // Folding can decompose (ǰ, ß stays ss): compose again so that both
    // sides are compared in one form.
    status = U_ZERO_ERROR;
    if (U_SUCCESS(status) && nfc) {
        icu::UnicodeString composed = nfc->normalize(u, status);
        if (U_SUCCESS(status)) u = composed;
    }
    return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), size_t(u.length()));
}

bool SettingsSearchText::contains(std::string_view text, std::string_view query, std::string_view locale) {
    const std::string q = trimmed(query);
    // Needed because find reports an empty string at place 0, which would make a blank query match
    // every text.
    if (q.empty()) return false;
    return folded(text, locale).find(folded(q, locale)) != std::u16string::npos;
}

} // namespace QuorvelKit
