/*
 * Holds the calculations behind spoken answers: matching a spoken name against shortcut names,
 * splitting a clipboard phrase into kind and text, finding the busiest process in a listing,
 * wording units and shortening text. Name matching and clipboard phrases both start from matchKey,
 * which reduces text to plain lower-case words, and similarity expects such keys on both sides.
 * Listings and clipped text are instead cut into trimmed lines first. The functions keep no
 * changing state between calls, so their results depend on their arguments alone.
 */
#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include "QuorvelKit/Base/UnicodeText.h"
#include "QuorvelKit/Voice/VoiceRegex.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <set>

namespace QuorvelKit::VoiceSkillMath {

namespace {

// Splits at the space character only, so other white space must already be gone, as it is in a key
// from matchKey. Empty pieces are dropped: "a  b " gives "a" and "b".
std::vector<std::string> splitWords(std::string_view key) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < key.size()) {
        const std::size_t space = key.find(' ', at);
        const std::size_t end = space == std::string_view::npos ? key.size() : space;
        if (end > at) out.emplace_back(key.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Together with splitWords this collapses runs of spaces and trims both ends.
std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

// Grapheme clusters of a key, so an edit costs one per character a person sees.
std::vector<std::string> graphemes(std::string_view text) {
    std::vector<std::string> out;
    const icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator each byte counts as a character. Distances still work, but an edit
    // to a non-ASCII letter may then cost more than one.
    if (U_FAILURE(status) || !it) {
        for (const char c : text)
            out.emplace_back(1, c);
        return out;
    }
    it->setText(u);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        std::string piece;
        icu::UnicodeString(u, start, end - start).toUTF8String(piece);
        out.push_back(std::move(piece));
    }
    return out;
}

// Edit distance with a single row: after round i, row[j] is the cost of turning the first i
// entries of `a` into the first j of `b`. For "ab" and "b" the row goes from 0 1 to 1 1 to 2 1, so
// the distance is 1.
std::size_t levenshtein(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old value must be saved before it is overwritten, because it is the diagonal of
            // the next column.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

bool containsRun(const std::vector<std::string>& haystack, const std::vector<std::string>& needle) {
    // std::search finds an empty needle everywhere, so without this check an empty list would
    // count as contained in any other.
    if (needle.empty() || needle.size() > haystack.size()) return false;
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Needs i to be inside the text, and sets `length` only when it returns true. Besides the ASCII
// breaks it knows U+0085, two bytes in UTF-8, and U+2028 and U+2029, three bytes each.
bool isLineBreakAt(std::string_view text, std::size_t i, std::size_t& length) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
        length = 1;
        return true;
    }
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
        length = 2;
        return true;
    }
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
         static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
        length = 3;
        return true;
    }
    return false;
}

// Lines split at every line break, each trimmed of spaces and tabs, the
// empty ones dropped.
std::vector<std::string_view> lines(std::string_view text) {
    // The views point into `text`, which must outlive them.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        if (isLineBreakAt(text, i, length)) {
            const auto line = UnicodeText::trimmedSpacesAndTabs(text.substr(start, i - start));
            if (!line.empty()) out.push_back(line);
            // A CR LF pair counts as two breaks; the empty line between them is dropped like any
            // other.
            i += length;
            start = i;
        } else {
            // Moving on by one byte is fine inside a multi-byte character, since the bytes that
            // start a break never occur as continuation bytes.
            ++i;
        }
    }
    // The last line needs no break after it.
    const auto line = UnicodeText::trimmedSpacesAndTabs(text.substr(start));
    if (!line.empty()) out.push_back(line);
    return out;
}

bool isAsciiWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

// Builds the form in which names are compared: "Café-Timer!" becomes "cafe timer". The result is
// empty when ICU fails or when the text has no letters or digits, so callers must expect an empty
// key.
std::string matchKey(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Decomposing splits "é" into "e" and a combining accent, which is what lets the loop below
    // drop the accent alone.
    const icu::UnicodeString decomposed = nfd->normalize(u, status);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if ((U_GET_GC_MASK(c) & U_GC_M_MASK) == 0) bare.append(c);
        i += U16_LENGTH(c);
    }
    icu::UnicodeString folded = nfc->normalize(bare, status);
    if (U_FAILURE(status)) return {};
    // Case folding goes further than lower-casing: "Straße" and "STRASSE" both end up as
    // "strasse".
    folded.foldCase();
    icu::UnicodeString spaced;
    for (int32_t i = 0; i < folded.length();) {
        const UChar32 c = folded.char32At(i);
        const bool keep = (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
        // Punctuation becomes a space instead of vanishing, so "wake-up" gives two words and
        // "what's" gives "what s".
        spaced.append(keep ? c : UChar32(' '));
        i += U16_LENGTH(c);
    }
    std::string out;
    spaced.toUTF8String(out);
    return joined(splitWords(out));
}

// Scores two keys from 0 to 1: equal gives 1, one containing the other as whole words gives 0.9,
// and anything else gets the better of word overlap and spelling closeness. Two empty keys are
// equal and score 1, so matchShortcut turns away an empty spoken key beforehand.
double similarity(std::string_view a, std::string_view b) {
    if (a == b) return 1.0;
    if (a.empty() || b.empty()) return 0.0;
    const auto wa = splitWords(a), wb = splitWords(b);
    if (containsRun(wa, wb) || containsRun(wb, wa)) return 0.9;
    // Sets make repeated words count once and ignore order: "start work timer" and "start timer
    // work" share 3 of 3 words and score 1.
    const std::set<std::string> sa(wa.begin(), wa.end()), sb(wb.begin(), wb.end());
    std::size_t common = 0;
    for (const auto& w : sa)
        common += sb.count(w);
    const std::size_t all = sa.size() + sb.size() - common;
    const double overlap = all == 0 ? 0.0 : static_cast<double>(common) / static_cast<double>(all);
    const auto ga = graphemes(a), gb = graphemes(b);
    const double longest = static_cast<double>(std::max(ga.size(), gb.size()));
    // One minus the edits per character of the longer key. "light" and "lights" differ by one edit
    // in six characters, which gives about 0.83.
    const double closeness = longest == 0 ? 0.0 : 1.0 - static_cast<double>(levenshtein(ga, gb)) / longest;
    return std::max(overlap, closeness);
}

// Gives at most one match plus up to three other names to suggest. Each name is scored by its key,
// but the names are returned as the caller wrote them.
ShortcutMatch matchShortcut(std::string_view spoken, const std::vector<std::string>& names) {
    ShortcutMatch result;
    if (names.empty()) return result;
    const std::string key = matchKey(spoken);
    // With nothing left to compare, the first three names in the caller's order are offered and no
    // match is claimed.
    if (key.empty()) {
        result.closest.assign(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(
                                                                 std::min<std::size_t>(3, names.size())));
        return result;
    }
    struct Scored {
        // Points into `names`, which does not change while the scores are in use.
        const std::string* name;
        double score;
        std::size_t length;
    };
    std::vector<Scored> scored;
    scored.reserve(names.size());
    for (const std::string& name : names)
        scored.push_back({&name, similarity(key, matchKey(name)), UnicodeText::characterCount(name)});
    // Among equal scores the shorter name wins: "timer" scores 0.9 against both "timer two" and
    // "timer start long", and the first is chosen. Names equal in length too keep the caller's
    // order, which is why the sort is stable.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& x, const Scored& y) {
        if (x.score != y.score) return x.score > y.score;
        return x.length < y.length;
    });
    // The bound lets one wrong letter in four pass, as "note" for "vote" scores 0.75, but not one
    // in three, as "cat" for "car" scores about 0.67.
    if (scored.front().score >= 0.72) result.match = *scored.front().name;
    for (const Scored& s : scored) {
        if (result.closest.size() == 3) break;
        // Compared by text, so a second shortcut with the same name as the match is not suggested
        // either. Without a match, the best candidate heads the list however low it scored.
        if (result.match && *s.name == *result.match) continue;
        result.closest.push_back(*s.name);
    }
    return result;
}

// Takes the kind from the first table row with a word in the phrase and leaves the remaining words
// as the search text. "The link to my photo" gives the kind link and the text "to photo".
ClipQuery clipQuery(std::string_view phrase) {
    static const std::array<std::pair<ClipKind, std::vector<std::string_view>>, 3> kKinds{{
        {ClipKind::link, {"link", "links", "url", "urls", "website", "address"}},
        {ClipKind::image,
         {"image", "images", "picture", "pictures", "photo", "photos", "screenshot", "screenshots"}},
        {ClipKind::file, {"file", "files", "document", "documents"}},
    }};
    static const std::vector<std::string_view> kFillers{"the", "a", "an", "that", "this", "my", "some"};
    ClipQuery query;
    std::vector<std::string> words = splitWords(matchKey(phrase));
    const auto in = [](const std::vector<std::string_view>& set, const std::string& w) {
        return std::find(set.begin(), set.end(), w) != set.end();
    };
    for (const auto& entry : kKinds) {
        const auto& set =
            entry.second; // a plain reference: lambdas may not capture a structured binding in clang
        if (std::none_of(words.begin(), words.end(), [&](const std::string& w) { return in(set, w); }))
            continue;
        query.kind = entry.first;
        // Removes only the words of the chosen kind; words of a later kind stay in the text to be
        // searched for.
        std::erase_if(words, [&](const std::string& w) { return in(set, w); });
        break;
    }
    // The text may end up empty: "that screenshot" leaves just the kind image.
    std::erase_if(words, [&](const std::string& w) { return in(kFillers, w); });
    query.text = joined(words);
    return query;
}

// Returns the first usable line and does not compare the figures, so the list must already be
// sorted with the busiest first.
std::optional<TopProcess> topProcess(const std::vector<ProcessLine>& busiestFirst) {
    for (const ProcessLine& line : busiestFirst) {
        const std::string_view command = UnicodeText::trimmedSpacesAndTabs(line.command);
        if (command.empty() || !std::isfinite(line.percent)) continue;
        std::vector<std::string_view> pieces;
        std::size_t at = 0;
        while (at <= command.size()) {
            const std::size_t slash = command.find('/', at);
            const std::size_t end = slash == std::string_view::npos ? command.size() : slash;
            if (end > at) pieces.push_back(command.substr(at, end - at));
            if (slash == std::string_view::npos) break;
            at = slash + 1;
        }
        // Kept in full for a command made only of slashes, which yields no pieces.
        std::string name(command);
        if (!pieces.empty()) {
            name = std::string(pieces.back());
            // The outermost bundle names the process:
            // "/Applications/Editor.app/Contents/MacOS/helper" is reported as "Editor", not
            // "helper". A piece that is just ".app" is passed over, as it would leave an empty
            // name.
            for (const std::string_view piece : pieces)
                if (piece.size() > 4 && piece.ends_with(".app")) {
                    name = std::string(piece.substr(0, piece.size() - 4));
                    break;
                }
        }
        // A process named "ps" is passed over, and the next line answers instead.
        if (name == "ps") continue;
        return TopProcess{name, line.percent};
    }
    return std::nullopt;
}

// Reads lines of a figure, white space and a command, again with the busiest first. Each line that
// parses goes through the other overload by itself, so reading stops at the first usable process.
std::optional<TopProcess> topProcess(std::string_view listing) {
    std::vector<ProcessLine> parsed;
    for (const std::string_view line : lines(listing)) {
        std::size_t space = 0;
        while (space < line.size() && !isAsciiWhitespace(line[space]))
            ++space;
        if (space == line.size()) continue;
        std::string figure(line.substr(0, space));
        // from_chars accepts only a dot, so "12,5" from a system with decimal commas is turned
        // into "12.5".
        std::replace(figure.begin(), figure.end(), ',', '.');
        double percent = 0;
        const auto [end, ec] = std::from_chars(figure.data(), figure.data() + figure.size(), percent);
        // The whole figure has to be a number. That drops a heading line as well as "12abc", and
        // the finite check drops "inf" and "nan", which from_chars accepts.
        if (ec != std::errc() || end != figure.data() + figure.size() || !std::isfinite(percent)) continue;
        const auto command = UnicodeText::trimmedSpacesAndTabs(line.substr(space + 1));
        if (command.empty()) continue;
        parsed.push_back({percent, std::string(command)});
        if (auto top = topProcess(parsed)) return top;
        parsed.clear();
    }
    return std::nullopt;
}

// Picks the singular for exactly 1 or -1 and the plural for the rest, so 0 and 0.5 give
// "kilometres". Ids are compared with case, and an unknown id is returned as it came.
std::string unitWord(std::string_view id, double value) {
    struct Row {
        std::string_view id, singular, plural;
    };
    static constexpr std::array<Row, 33> kRows{{
        {"mm", "millimetre", "millimetres"},
        {"cm", "centimetre", "centimetres"},
        {"m", "metre", "metres"},
        {"km", "kilometre", "kilometres"},
        {"in", "inch", "inches"},
        {"ft", "foot", "feet"},
        {"yd", "yard", "yards"},
        {"mi", "mile", "miles"},
        {"nmi", "nautical mile", "nautical miles"},
        {"mg", "milligram", "milligrams"},
        {"g", "gram", "grams"},
        {"kg", "kilogram", "kilograms"},
        {"t", "tonne", "tonnes"},
        {"oz", "ounce", "ounces"},
        {"lb", "pound", "pounds"},
        {"st", "stone", "stones"},
        {"C", "degree Celsius", "degrees Celsius"},
        {"F", "degree Fahrenheit", "degrees Fahrenheit"},
        {"K", "kelvin", "kelvins"},
        {"ml", "millilitre", "millilitres"},
        {"l", "litre", "litres"},
        {"m3", "cubic metre", "cubic metres"},
        {"tsp", "teaspoon", "teaspoons"},
        {"tbsp", "tablespoon", "tablespoons"},
        {"floz", "fluid ounce", "fluid ounces"},
        {"cup", "cup", "cups"},
        {"pt", "pint", "pints"},
        {"gal", "gallon", "gallons"},
        {"igal", "imperial gallon", "imperial gallons"},
        {"mps", "metre per second", "metres per second"},
        {"kph", "kilometre per hour", "kilometres per hour"},
        {"mph", "mile per hour", "miles per hour"},
        {"kn", "knot", "knots"},
    }};
    for (const Row& row : kRows)
        if (row.id == id) return std::string(std::fabs(value) == 1.0 ? row.singular : row.plural);
    return std::string(id);
}

// Joins the lines with spaces and then keeps the result, ellipsis included, within `max`
// characters.
std::string clip(std::string_view text, std::int64_t max) {
    std::string one;
    for (const std::string_view line : lines(text)) {
        if (!one.empty()) one += ' ';
        one += line;
    }
    // A limit below 2 means no limit, as it leaves no room for a character and the ellipsis. The
    // check also keeps negative values out of the unsigned conversions.
    if (max < 2 || UnicodeText::characterCount(one) <= static_cast<std::size_t>(max)) return one;
    std::string_view head = UnicodeText::prefixCharacters(one, static_cast<std::size_t>(max - 1));
    // Cuts back to a whole word only if more than half the limit survives. For "hello wonderful
    // world", a limit of 9 gives "hello…", while 10 gives "hello won…", because 5 characters are
    // not more than 10 / 2.
    const std::size_t space = head.rfind(' ');
    if (space != std::string_view::npos &&
        UnicodeText::characterCount(head.substr(0, space)) > static_cast<std::size_t>(max / 2))
        head = head.substr(0, space);
    return std::string(head) + "…";
}

} // namespace QuorvelKit::VoiceSkillMath
