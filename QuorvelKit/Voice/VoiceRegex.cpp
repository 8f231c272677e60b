/*
 * Runs ICU regular expressions and case mappings over UTF-8 text. A matching call turns its text
 * into UTF-16, fetches or compiles the pattern, builds a matcher of its own with a time limit, and
 * turns the result back into UTF-8 strings or byte offsets. Failures surface as no match or as the
 * original text rather than as errors. Threads share only the pattern cache, whose map is guarded
 * by a mutex, and its on/off flag.
 */
#include "QuorvelKit/Voice/VoiceRegex.h"

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace QuorvelKit::VoiceRegex {

namespace {

// Relaxed ordering is enough, as the flag publishes no other data; the map has its own mutex.
std::atomic<bool> cacheEnabled{true};

// Holds the few hundred fixed patterns of the parser; anything past the
// bound is compiled per call instead of growing the map.
constexpr std::size_t kCacheBound = 1024;

struct Cache {
    std::mutex mutex;
    // Shared pointers let the map be emptied while another thread still matches with one of its
    // patterns.
    std::unordered_map<std::string, std::shared_ptr<const icu::RegexPattern>> patterns;
};

Cache& cache() {
    static Cache* instance = new Cache; // never destroyed: callers may run during exit
    return *instance;
}

// Returns null for a pattern that does not compile. The error position in `parse` is required by
// the ICU call and dropped.
std::shared_ptr<const icu::RegexPattern> compileNow(std::string_view pattern, uint32_t flags) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse{};
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
        flags, parse, status));
    if (U_FAILURE(status)) return nullptr;
    return std::shared_ptr<const icu::RegexPattern>(std::move(compiled));
}

// Looks up under the lock, compiles outside it and stores under it again. With Keep::no, or with
// the cache off, the map is neither read nor filled.
std::shared_ptr<const icu::RegexPattern> compiled(std::string_view pattern, uint32_t flags, Keep keep) {
    if (keep == Keep::no || !cacheEnabled.load(std::memory_order_relaxed)) return compileNow(pattern, flags);
    std::string key;
    key.reserve(pattern.size() + 1);
    // The flag is part of the key, since the same pattern compiled with and without case folding
    // gives two different objects: `\bram\b` is kept as `i\bram\b` or `s\bram\b`.
    key.push_back(flags & UREGEX_CASE_INSENSITIVE ? 'i' : 's');
    key.append(pattern);
    Cache& c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.patterns.find(key); it != c.patterns.end()) return it->second;
    }
    // Compiled without the lock so that a slow pattern does not hold up other threads. Two threads
    // may compile the same one; emplace keeps the first, and the second caller works with its own
    // copy.
    auto fresh = compileNow(pattern, flags);
    // A failure is not remembered, so a broken pattern is compiled again on each call.
    if (!fresh) return nullptr;
    std::lock_guard lock(c.mutex);
    if (c.patterns.size() < kCacheBound) c.patterns.emplace(std::move(key), fresh);
    return fresh;
}

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Counts the UTF-8 bytes of a range given in UTF-16 units; both ends must lie on code point
// boundaries. For "aé" followed by an emoji outside the basic plane, the 4 units give 1 + 2 + 4 =
// 7 bytes.
std::size_t utf8Length(const icu::UnicodeString& text, int32_t start, int32_t end) {
    std::size_t bytes = 0;
    for (int32_t i = start; i < end;) {
        const UChar32 c = text.char32At(i);
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        i += U16_LENGTH(c);
    }
    return bytes;
}

// A matcher of the pattern over `input` (which must outlive it) under the
// time limit, with the pattern it runs on; none when the pattern does not
// compile.
struct Running {
    std::shared_ptr<const icu::RegexPattern> pattern; // outlives the matcher
    // Declared after the pattern so that it is destroyed before it.
    std::unique_ptr<icu::RegexMatcher> matcher;
};

std::optional<Running> runMatcher(std::string_view pattern, bool caseInsensitive, Keep keep,
                                  const icu::UnicodeString& input) {
    Running r;
    r.pattern = compiled(pattern, caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, keep);
    if (!r.pattern) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    r.matcher.reset(r.pattern->matcher(input, status));
    if (U_FAILURE(status) || !r.matcher) return std::nullopt;
    // ICU sets no limit by default, and a backtracking pattern could then run for a very long time
    // on an unlucky text.
    r.matcher->setTimeLimit(kMatchTimeLimit, status);
    if (U_FAILURE(status)) return std::nullopt;
    return r;
}

struct Found {
    Groups groups;
    // Both offsets count UTF-16 units, not bytes; firstMatchWithRange converts them.
    int32_t begin = 0;
    int32_t end = 0;
};

std::optional<Found> search(std::string_view pattern, const icu::UnicodeString& input, Keep keep,
                            bool wantGroups) {
    auto running = runMatcher(pattern, true, keep, input);
    if (!running) return std::nullopt;
    icu::RegexMatcher* m = running->matcher.get();
    UErrorCode status = U_ZERO_ERROR;
    // Running out of time makes find return false with a failed status, so it ends here just like
    // a plain miss.
    if (!m->find(status) || U_FAILURE(status)) return std::nullopt;
    Found found;
    found.begin = m->start(status);
    found.end = m->end(status);
    if (wantGroups) {
        const int32_t count = m->groupCount();
        found.groups.reserve(static_cast<std::size_t>(count) + 1);
        // Group 0 is the whole match, hence the inclusive bound and the count + 1 entries.
        for (int32_t g = 0; g <= count; ++g) {
            UErrorCode gs = U_ZERO_ERROR;
            const int32_t s = m->start(g, gs);
            // ICU reports -1 for a group that took no part. Storing nullopt keeps it apart from a
            // group that matched an empty string.
            if (U_FAILURE(gs) || s < 0) {
                found.groups.emplace_back(std::nullopt);
                continue;
            }
            found.groups.emplace_back(utf8(m->group(g, gs)));
        }
    }
    if (U_FAILURE(status)) return std::nullopt;
    return found;
}

bool isSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::optional<Groups> firstMatch(std::string_view pattern, std::string_view text, Keep keep) {
    // The temporary UTF-16 text lives until the end of this statement, which is long enough
    // because Found holds its own strings.
    auto found = search(pattern, unicode(text), keep, true);
    if (!found) return std::nullopt;
    return std::move(found->groups);
}

std::optional<Match> firstMatchWithRange(std::string_view pattern, std::string_view text, Keep keep) {
    const icu::UnicodeString input = unicode(text);
    auto found = search(pattern, input, keep, true);
    if (!found) return std::nullopt;
    Match match;
    match.groups = std::move(found->groups);
    match.begin = utf8Length(input, 0, found->begin);
    // Adds the length of the match to `begin` instead of counting from the start again. For "ram"
    // in "é ram" the units 2 to 5 become the bytes 3 to 6.
    match.end = match.begin + utf8Length(input, found->begin, found->end);
    return match;
}

bool contains(std::string_view pattern, std::string_view text, Keep keep) {
    // Skips the copying of groups, which makes this the cheapest of the searches.
    return search(pattern, unicode(text), keep, false).has_value();
}

std::string replaceAll(std::string_view pattern, std::string_view text, std::string_view replacement,
                       bool caseInsensitive) {
    const icu::UnicodeString input = unicode(text);
    // The pattern goes into the cache, so callers should pass fixed patterns here rather than ones
    // built from outside text. The same holds for replaceEach.
    auto running = runMatcher(pattern, caseInsensitive, Keep::yes, input);
    if (!running) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    // ICU reads "$" and "\" in the replacement as special, so a literal one must be escaped by the
    // caller.
    const icu::UnicodeString out = running->matcher->replaceAll(unicode(replacement), status);
    if (U_FAILURE(status)) return std::string(text);
    return utf8(out);
}

std::string replaceEach(std::string_view pattern, std::string_view text,
                        const std::function<std::string(const std::vector<std::string>&)>& make,
                        bool caseInsensitive) {
    const icu::UnicodeString input = unicode(text);
    auto running = runMatcher(pattern, caseInsensitive, Keep::yes, input);
    if (!running) return std::string(text);
    icu::RegexMatcher* m = running->matcher.get();
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out;
    // End of the last match already written out. Each round copies the gap before the match and
    // then the new text: doubling the numbers in "a12b3" appends "a", "24", "b", "6".
    int32_t copied = 0;
    std::vector<std::string> groups;
    while (m->find(status)) {
        if (U_FAILURE(status)) return std::string(text);
        const int32_t start = m->start(status);
        const int32_t end = m->end(status);
        // The vector is reused for the next match, so `make` must not keep references into it.
        groups.clear();
        for (int32_t g = 0; g <= m->groupCount(); ++g) {
            UErrorCode gs = U_ZERO_ERROR;
            const int32_t s = m->start(g, gs);
            groups.push_back(U_FAILURE(gs) || s < 0 ? std::string() : utf8(m->group(g, gs)));
        }
        out.append(input, copied, start - copied);
        // Appended as it is: "$" has no meaning here, and the new text is not searched again.
        out.append(unicode(make(groups)));
        copied = end;
    }
    // The loop ends both at the last match and on a failure. Without this check a timeout would
    // return a half-replaced text.
    if (U_FAILURE(status)) return std::string(text);
    out.append(input, copied, input.length() - copied);
    return utf8(out);
}

std::string escape(std::string_view literal) {
    std::string out;
    out.reserve(literal.size() * 2);
    for (const char c : literal) {
        const auto u = static_cast<unsigned char>(c);
        const bool alnum = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        // Bytes of 0x80 and above pass untouched, which keeps multi-byte characters whole: "c++"
        // becomes `c\+\+`, and "é" stays "é".
        if (u < 0x80 && !alnum) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string sanitized(std::string_view text) {
    return utf8(unicode(text));
}

std::string lowercased(std::string_view text) {
    icu::UnicodeString u = unicode(text);
    // The root locale keeps "I" mapping to "i" even where the system language is Turkish.
    u.toLower(icu::Locale::getRoot());
    return utf8(u);
}

std::string uppercased(std::string_view text) {
    icu::UnicodeString u = unicode(text);
    u.toUpper(icu::Locale::getRoot());
    return utf8(u);
}

std::string capitalized(std::string_view text) {
    if (text.empty()) return {};
    const icu::UnicodeString u = unicode(text);
    // The first code point may be a surrogate pair of two units. Only this head is mapped, and it
    // may grow: "ßa" becomes "SSa".
    const int32_t firstLength = U16_LENGTH(u.char32At(0));
    icu::UnicodeString head(u, 0, firstLength);
    head.toUpper(icu::Locale::getRoot());
    head.append(u, firstLength, u.length() - firstLength);
    return utf8(head);
}

// The result points into the caller's text and is valid only as long as that is.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpaceOrTab(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpaceOrTab(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string tidy(std::string_view text) {
    // Line breaks turn into spaces before the trimming, which by itself would leave them. The copy
    // is made while the temporary string under the view still exists.
    return std::string(trimmed(replaceAll("\\s+", text, " ")));
}

void setPatternCacheEnabled(bool enabled) {
    // The flag goes down before the map is emptied, so that calls which see it no longer add
    // patterns.
    cacheEnabled.store(enabled, std::memory_order_relaxed);
    if (!enabled) {
        Cache& c = cache();
        std::lock_guard lock(c.mutex);
        c.patterns.clear();
    }
}

bool patternCacheEnabled() {
    return cacheEnabled.load(std::memory_order_relaxed);
}

} // namespace QuorvelKit::VoiceRegex
