/*
 * Reads timed lyrics into a sorted list of lines, answers which line is current at a given time,
 * and helps a lyrics search by simplifying titles and picking a result. `LRC::parse` splits the
 * text into lines, reads the stamps at the start of each, cleans the remaining words and hands
 * everything to the `SyncedLyrics` constructor, whose sorting the time queries depend on. The
 * compiled patterns are the only shared state; they are built on first use and not changed
 * afterwards. A pattern or matcher failure leads to unchanged text or empty lyrics, not to an
 * error.
 */
#include "QuorvelKit/Media/SyncedLyrics.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace QuorvelKit {

namespace {

// Null stands for a pattern that did not compile. `parse` and `replaceAll` both test for it, and a
// new user of these patterns has to do the same.
std::unique_ptr<icu::RegexPattern> compile(const char* pattern, uint32_t flags = 0) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse;
    std::unique_ptr<icu::RegexPattern> p(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), flags, parse, status));
    if (U_FAILURE(status)) return nullptr;
    return p;
}

// The patterns are built once per process; a matcher is made per use, so
// the functions stay safe to call from any thread.
const icu::RegexPattern* timeTag() {
    // Groups 1 to 3 are minutes, seconds and the optional fraction, and `parse` relies on that
    // numbering. Seconds are not limited to 59, so "[00:75]" is read as 75 s.
    static const auto p = compile(R"(\[(\d{1,3}):(\d{1,2})(?:[.:](\d{1,3}))?\])");
    return p.get();
}
const icu::RegexPattern* offsetLine() {
    static const auto p = compile(R"(^\[offset:\s*([+-]?\d+)\])", UREGEX_CASE_INSENSITIVE);
    return p.get();
}
const icu::RegexPattern* wordTag() {
    static const auto p = compile(R"(<\d{1,3}:\d{1,2}(?:[.:]\d{1,3})?>)");
    return p.get();
}
const icu::RegexPattern* whitespaceRun() {
    static const auto p = compile(R"(\s+)");
    return p.get();
}
const icu::RegexPattern* editionNote() {
    static const auto p = compile(
        R"(\s*[\(\[][^\)\]]*(remaster|live|version|edit|mono|stereo|feat\.?|ft\.|with |from |deluxe|bonus)[^\)\]]*[\)\]])",
        UREGEX_CASE_INSENSITIVE);
    return p.get();
}
const icu::RegexPattern* editionSuffix() {
    // The hyphen needs white space on both sides, so hyphenated words survive. The cut starts at
    // the first such hyphen with one of the words somewhere after it and runs to the end: "Song -
    // 2011 Remaster" becomes "Song".
    static const auto p =
        compile(R"(\s+-\s+(.*)(remaster|live|version|edit|mono|stereo).*$)", UREGEX_CASE_INSENSITIVE);
    return p.get();
}

bool isLineBreak(UChar32 c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}
bool isSpaceOrTab(UChar32 c) {
    return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR;
}

icu::UnicodeString trimmedSpacesAndTabs(const icu::UnicodeString& s) {
    int32_t start = 0, end = s.length();
    while (start < end) {
        const UChar32 c = s.char32At(start);
        if (!isSpaceOrTab(c)) break;
        start += U16_LENGTH(c);
    }
    while (end > start) {
        // For an index on the second half of a surrogate pair, `char32At` gives the whole
        // character, so the step back by its length lands on a character boundary.
        const UChar32 c = s.char32At(end - 1);
        if (!isSpaceOrTab(c)) break;
        end -= U16_LENGTH(c);
    }
    // The result shares the buffer of `s` instead of copying it, so the underlying text must
    // outlive the result and stay unchanged.
    return s.tempSubStringBetween(start, end);
}

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// On a missing pattern or a failure the input comes back unchanged, so cleaning can be incomplete
// but loses no words.
icu::UnicodeString replaceAll(const icu::RegexPattern* pattern, const icu::UnicodeString& input,
                              const icu::UnicodeString& with) {
    if (!pattern) return input;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(input, status));
    if (U_FAILURE(status)) return input;
    icu::UnicodeString out = m->replaceAll(with, status);
    return U_FAILURE(status) ? input : out;
}

// Decimal digits of ASCII only; anything else reads as no number.
std::optional<long long> asciiNumber(const icu::UnicodeString& digits) {
    // Up to 18 digits fit in a `long long`, so the loop below cannot overflow.
    if (digits.isEmpty() || digits.length() > 18) return std::nullopt;
    long long value = 0;
    for (int32_t i = 0; i < digits.length(); ++i) {
        const UChar c = digits.charAt(i);
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Takes the whole matched line: "[offset:+500]" is reduced to "+500" and gives 0.5. Digits outside
// ASCII are kept by the filter but then refused by `asciiNumber`, which makes the offset 0.
double offsetSeconds(const icu::UnicodeString& matched) {
    // Keep the numeric characters and signs, then read them as one number.
    icu::UnicodeString kept;
    for (int32_t i = 0; i < matched.length();) {
        const UChar32 c = matched.char32At(i);
        if (c == '-' || c == '+' || u_getNumericValue(c) != U_NO_NUMERIC_VALUE) kept.append(c);
        i += U16_LENGTH(c);
    }
    bool negative = false;
    int32_t at = 0;
    if (at < kept.length() && (kept.charAt(at) == '+' || kept.charAt(at) == '-')) {
        negative = kept.charAt(at) == '-';
        ++at;
    }
    const auto n = asciiNumber(kept.tempSubString(at));
    if (!n) return 0;
    return double(negative ? -*n : *n) / 1000.0;
}

} // namespace

SyncedLyrics::SyncedLyrics(std::vector<LyricLine> ls) : lines(std::move(ls)) {
    // One text with several stamps yields lines out of time order, so sorting is needed. `index`
    // searches by halves and `duration` looks at the next neighbour; code that changes `lines`
    // directly must keep the order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LyricLine& a, const LyricLine& b) { return a.time < b.time; });
}

bool SyncedLyrics::isEmpty() const {
    return std::all_of(lines.begin(), lines.end(), [](const LyricLine& l) { return l.text.empty(); });
}

std::optional<int> SyncedLyrics::index(double t) const {
    if (lines.empty() || std::isnan(t) || t < lines.front().time) return std::nullopt;
    // The first line whose time is greater than t; the current one is before it.
    const auto after = std::upper_bound(lines.begin(), lines.end(), t,
                                        [](double v, const LyricLine& l) { return v < l.time; });
    // With lines at 5 and 10 and t = 10, `after` is the end, so the result is 2 - 1 = 1. The test
    // above ensures at least one line is not later than t, so the result is never -1.
    return int(after - lines.begin()) - 1;
}

std::optional<double> SyncedLyrics::nextChange(double t) const {
    for (const auto& l : lines)
        if (l.time > t) return l.time;
    return std::nullopt;
}

double SyncedLyrics::duration(int i, double songEnd) const {
    if (i < 0 || size_t(i) >= lines.size()) return 0;
    const double start = lines[size_t(i)].time;
    // A last line at 200 s in a song of 205 s lasts min(210, 205) - 200 = 5 s.
    const double end =
        size_t(i) + 1 < lines.size() ? lines[size_t(i) + 1].time : std::min(start + 10, songEnd);
    const double d = end - start;
    // Lines with equal times, or a `songEnd` before the last line, would give zero or less; the
    // minimum covers both.
    return d >= 0.1 ? d : 0.1;
}

std::string LRC::cleanText(std::string_view text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    // Stamps go before the white space is joined, since removing one can leave two spaces side by
    // side: "one <00:02.00> two" ends as "one two".
    s = replaceAll(wordTag(), s, icu::UnicodeString());
    s = replaceAll(whitespaceRun(), s, icu::UnicodeString(u" "));
    return utf8(trimmedSpacesAndTabs(s));
}

SyncedLyrics LRC::parse(std::string_view text) {
    const icu::RegexPattern* tag = timeTag();
    const icu::RegexPattern* offsetPattern = offsetLine();
    if (!tag || !offsetPattern) return {};
    const icu::UnicodeString all =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    std::vector<LyricLine> out;
    double offset = 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> tags(tag->matcher(status));
    std::unique_ptr<icu::RegexMatcher> offsets(offsetPattern->matcher(status));
    if (U_FAILURE(status)) return {};

    int32_t lineStart = 0;
    const int32_t length = all.length();
    // The bound is inclusive so that text without a final line break still has its last line read;
    // the step past `length` then ends the loop. A CR LF pair yields an extra empty line, which is
    // skipped.
    while (lineStart <= length) {
        int32_t lineEnd = lineStart;
        while (lineEnd < length && !isLineBreak(all.char32At(lineEnd)))
            lineEnd += U16_LENGTH(all.char32At(lineEnd));
        const icu::UnicodeString line = trimmedSpacesAndTabs(all.tempSubStringBetween(lineStart, lineEnd));
        lineStart = lineEnd + (lineEnd < length ? U16_LENGTH(all.char32At(lineEnd)) : 1);
        if (line.isEmpty()) continue;

        status = U_ZERO_ERROR;
        // The matcher refers to `line` without copying it, so it has to be reset for each new line
        // before `find` is called.
        offsets->reset(line);
        if (offsets->find(status) && U_SUCCESS(status)) {
            // Replaces an earlier offset instead of adding to it, and leaves lines already read
            // alone.
            offset = offsetSeconds(offsets->group(status));
            continue;
        }

        status = U_ZERO_ERROR;
        tags->reset(line);
        struct Stamp {
            icu::UnicodeString minutes, seconds, fraction;
            bool hasFraction = false;
        };
        std::vector<Stamp> stamps;
        int32_t end = 0;
        while (tags->find(status) && U_SUCCESS(status)) {
            const int32_t s = tags->start(status);
            // After a gap `end` no longer moves, so later tags fail this test as well and stay in
            // the words.
            if (s != end) continue; // only tags that follow each other from the start
            end = tags->end(status);
            Stamp st;
            st.minutes = tags->group(1, status);
            st.seconds = tags->group(2, status);
            // A group that took no part in the match has start -1.
            st.hasFraction = tags->start(3, status) >= 0;
            if (st.hasFraction) st.fraction = tags->group(3, status);
            stamps.push_back(std::move(st));
        }
        // No stamp at the very start: a title tag or plain text, for example, is dropped.
        if (end == 0 || U_FAILURE(status)) continue;

        const std::string words = cleanText(utf8(line.tempSubString(end)));
        for (const Stamp& st : stamps) {
            const double minutes = double(asciiNumber(st.minutes).value_or(0));
            const double seconds = double(asciiNumber(st.seconds).value_or(0));
            double fraction = 0;
            // The digit count sets the scale: "5", "50" and "500" all give 0.5.
            if (st.hasFraction)
                fraction =
                    double(asciiNumber(st.fraction).value_or(0)) / std::pow(10.0, st.fraction.length());
            // A positive offset makes lines earlier: "[01:02.50]" with 500 ms gives 60 + 2 + 0.5 -
            // 0.5 = 62 s.
            double t = minutes * 60 + seconds + fraction - offset;
            // An offset larger than the stamp would give a negative time, so the line moves to the
            // start.
            if (!(t >= 0)) t = 0;
            out.push_back({t, words});
        }
    }
    return SyncedLyrics(std::move(out));
}

std::optional<std::string> LRC::bestMatch(const std::vector<Candidate>& candidates, double songDuration) {
    const std::string* best = nullptr;
    double bestDistance = 0;
    for (const auto& c : candidates) {
        if (!c.synced || c.synced->empty()) continue;
        const double distance = std::fabs(c.duration - songDuration);
        // Written as a negation so that a distance that is not a number is refused too. An unknown
        // song length switches the limit off.
        if (songDuration > 0 && !(distance <= 4)) continue;
        // For a song of 200 s, candidates of 203, 199 and 201 s have distances 3, 1 and 1. The
        // second replaces the first, and the third does not replace the second.
        if (!best || distance < bestDistance) {
            best = &*c.synced;
            bestDistance = distance;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

std::string LRC::searchTitle(std::string_view title) {
    icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(title.data(), int32_t(title.size())));
    // Bracketed notes go first, then a suffix after a hyphen; the final trim removes spaces left
    // at the ends.
    s = replaceAll(editionNote(), s, icu::UnicodeString());
    s = replaceAll(editionSuffix(), s, icu::UnicodeString());
    return utf8(trimmedSpacesAndTabs(s));
}

} // namespace QuorvelKit
