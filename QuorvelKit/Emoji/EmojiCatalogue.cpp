/*
 * Builds the emoji list from Unicode's own character data through ICU, then serves lookups by
 * emoji, by category and by words of the name. `build` walks fixed code point ranges, filters and
 * names each character, and only then fills the two indexes from the finished list. The walking
 * order carries through to the category lists and search results. Names are stored in lower case
 * and queries are lowered before matching, so search ignores case. The free functions at the end
 * handle encoding, display names and the recently used list.
 */
#include "QuorvelKit/Emoji/EmojiCatalogue.h"
#include "QuorvelKit/Base/AsciiText.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <unordered_set>

namespace QuorvelKit {

namespace {

// Surrogates are excluded because they are not characters and have no valid UTF-8 form.
bool isScalar(std::uint32_t c) {
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// The query trimmed of white space at both ends and lower-cased by
// Unicode's rules (not only ASCII).
std::string normalizedQuery(std::string_view query) {
    // ICU lengths are 32-bit, so a longer query is cut instead of overflowing the cast.
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(query.data(), int32_t(std::min<std::size_t>(query.size(), INT32_MAX))));
    int32_t begin = 0;
    int32_t end = text.length();
    while (begin < end && u_isUWhiteSpace(text.char32At(begin)))
        begin = text.moveIndex32(begin, 1);
    while (end > begin) {
        // Steps back by whole code points, so a character stored as a surrogate pair is tested as
        // one and never split.
        const int32_t previous = text.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(text.char32At(previous))) break;
        end = previous;
    }
    // May share the buffer of `text`, which therefore has to outlive it.
    icu::UnicodeString trimmed = text.tempSubStringBetween(begin, end);
    // The root locale keeps the result independent of the user's language; under Turkish rules "I"
    // would become a dotless i and miss the names.
    trimmed.toLower(icu::Locale::getRoot());
    std::string out;
    trimmed.toUTF8String(out);
    return out;
}

} // namespace

// Both ends of a range are included. The order here decides the order in which emoji are listed
// and found, so moving a range changes what users see first.
const std::vector<EmojiCatalogue::Range>& EmojiCatalogue::walkedRanges() {
    static const std::vector<Range> ranges{
        {0x1F600, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x1F300, 0x1F5FF}, {0x1F680, 0x1F6FF},
        {0x1F7E0, 0x1F7FF}, {0x2300, 0x23FF},   {0x25A0, 0x25FF},   {0x2600, 0x27BF},   {0x2B00, 0x2BFF},
        {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F170, 0x1F19A}, {0x1F200, 0x1F251},
    };
    return ranges;
}

EmojiCatalogue EmojiCatalogue::build() {
    EmojiCatalogue catalogue;
    std::unordered_set<std::string> taken;
    for (const Range& range : walkedRanges()) {
        for (std::uint32_t value = range.low; value <= range.high; ++value) {
            if (value >= 0x1F9B0 && value <= 0x1F9B3) continue; // hair components
            if (!isScalar(value)) continue;
            const auto c = UChar32(value);
            // Keeps characters shown as emoji by default and drops those that default to text
            // style, such as U+2764, the heavy heart.
            if (!u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION)) continue;
            // Skin tone modifiers also have emoji presentation, but they are meant to alter a
            // preceding emoji, not to stand alone.
            if (u_hasBinaryProperty(c, UCHAR_EMOJI_MODIFIER)) continue;
            char buffer[256];
            UErrorCode status = U_ZERO_ERROR;
            const int32_t length =
                u_charName(c, U_UNICODE_CHAR_NAME, buffer, int32_t(sizeof buffer), &status);
            // A name that exactly fills the buffer is reported by ICU as a warning, not a failure,
            // so the length is tested as well. A character without a name gives length 0 and is
            // skipped.
            if (U_FAILURE(status) || length <= 0 || length >= int32_t(sizeof buffer)) continue;
            std::string id = EmojiText::fromCodePoint(value);
            // Keeps an emoji from appearing twice should ranges ever overlap.
            if (!taken.insert(id).second) continue;
            catalogue.all_.push_back({std::move(id), asciiLower(std::string(buffer, std::size_t(length))),
                                      EmojiCategories::of(value)});
        }
    }
    for (std::size_t i = 0; i < catalogue.all_.size(); ++i) {
        const EmojiItem& item = catalogue.all_[i];
        // Stores a position instead of a pointer, so the index stays right when the catalogue is
        // moved or copied.
        catalogue.byID_.emplace(item.id, i); // the first item of an id is kept
        catalogue.byCategory_[item.category].push_back(item);
    }
    return catalogue;
}

// The pointer leads into this catalogue's own list, so it must not be kept longer than the
// catalogue. Null when the emoji isn't listed.
const EmojiItem* EmojiCatalogue::byID(std::string_view id) const {
    const auto found = byID_.find(std::string(id));
    return found == byID_.end() ? nullptr : &all_[found->second];
}

const std::vector<EmojiItem>& EmojiCatalogue::items(EmojiCategory category) const {
    // Shared empty list, so a category without emoji can still return a valid reference.
    static const std::vector<EmojiItem> none;
    const auto found = byCategory_.find(category);
    return found == byCategory_.end() ? none : found->second;
}

// Finds the emoji equal to the whole query, plus those whose name contains each of its words, in
// any order and also inside a word: "face grin" finds "grinning face". A blank query finds
// nothing.
std::vector<EmojiItem> EmojiCatalogue::search(std::string_view query) const {
    const std::string needle = normalizedQuery(query);
    if (needle.empty()) return {};
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= needle.size()) {
        const std::size_t space = needle.find(' ', start);
        const std::size_t stop = space == std::string::npos ? needle.size() : space;
        // Skips the empty pieces between repeated spaces. The words are views into `needle`, which
        // must stay unchanged while they are used.
        if (stop > start) words.emplace_back(needle.data() + start, stop - start);
        if (space == std::string::npos) break;
        start = space + 1;
    }
    std::vector<EmojiItem> found;
    for (const EmojiItem& item : all_) {
        if (item.id == needle) {
            found.push_back(item);
            continue;
        }
        // `all_of` over no words is true, so without the first test an empty word list would match
        // every emoji.
        const bool all =
            !words.empty() && std::all_of(words.begin(), words.end(), [&](std::string_view word) {
                return item.name.find(word) != std::string::npos;
            });
        if (all) found.push_back(item);
    }
    return found;
}

namespace EmojiText {

// The UTF-8 form, one to four bytes: U+1F600 becomes F0 9F 98 80. Empty for a value that is no
// Unicode scalar.
std::string fromCodePoint(std::uint32_t codePoint) {
    if (!isScalar(codePoint)) return {};
    uint8_t buffer[4];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, 4, UChar32(codePoint), error);
    if (error) return {};
    return std::string(reinterpret_cast<const char*>(buffer), std::size_t(length));
}

// Raises only ASCII letters, and only at the start or after a space, so "t-shirt" becomes
// "T-shirt". A word starting with a digit stays as it is.
std::string capitalizedWords(std::string_view name) {
    std::string out(name);
    bool atStart = true;
    for (char& ch : out) {
        if (ch == ' ') {
            atStart = true;
            continue;
        }
        if (atStart && ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
        atStart = false;
    }
    return out;
}

// Puts `emoji` in front and drops its earlier entry, so reuse moves it up instead of repeating it.
// Remembering b in a, b, c gives b, a, c with a limit of 3, and b, a with a limit of 2.
std::vector<std::string> remember(const std::vector<std::string>& recents, const std::string& emoji,
                                  std::size_t limit) {
    std::vector<std::string> out;
    out.reserve(std::min(recents.size() + 1, limit));
    out.push_back(emoji);
    for (const std::string& entry : recents) {
        if (out.size() >= limit) break;
        if (entry != emoji) out.push_back(entry);
    }
    return out;
}

} // namespace EmojiText

} // namespace QuorvelKit
