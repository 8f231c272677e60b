#pragma once
// The matching primitives of the request parser, on ICU regular expressions.
// Every match runs under a time limit, so a crafted utterance cannot hold the
// caller; a pattern that does not compile, or a match that runs out of time,
// counts as no match. Fixed patterns are compiled once and kept (the cache
// can be switched off to measure what it saves); patterns built from outside
// text are compiled for the one call and dropped.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit::VoiceRegex {

enum class Keep : bool { no, yes };

// One entry per range of the first match: [0] the whole match, [k] group k,
// nullopt for a group that did not take part.
using Groups = std::vector<std::optional<std::string>>;

struct Match {
    Groups groups;
    std::size_t begin = 0; // UTF-8 byte offsets of the whole match in the text
    std::size_t end = 0;
};

// Case-insensitive unless said otherwise.
std::optional<Groups> firstMatch(std::string_view pattern, std::string_view text, Keep keep = Keep::yes);
std::optional<Match> firstMatchWithRange(std::string_view pattern, std::string_view text,
                                         Keep keep = Keep::yes);
bool contains(std::string_view pattern, std::string_view text, Keep keep = Keep::yes);
// Every non-overlapping match, left to right, replaced by the template
// ("$1" is group 1). On a pattern that does not compile or a match that
// runs out of time the text comes back unchanged.
std::string replaceAll(std::string_view pattern, std::string_view text, std::string_view replacement,
                       bool caseInsensitive = true);

// Every non-overlapping match, left to right in the text as it stands,
// replaced by what `make` computes from its groups (a group that did not
// take part reads as empty). Case-sensitive unless said otherwise. On a
// pattern that does not compile or a match that runs out of time the text
// comes back unchanged.
std::string replaceEach(std::string_view pattern, std::string_view text,
                        const std::function<std::string(const std::vector<std::string>&)>& make,
                        bool caseInsensitive = false);

// A literal made safe to splice into a pattern: every ASCII character that
// is not a letter or a digit gets a backslash (letters and digits never do:
// "\d" or "\b" would change meaning). Non-ASCII characters stay as they are.
std::string escape(std::string_view literal);

// The text as UTF-8 after one trip through UTF-16: invalid sequences become
// U+FFFD, so byte offsets of matches line up with the text.
std::string sanitized(std::string_view text);
// Locale-independent Unicode case mappings.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
// The first code point upper-cased (which may give more than one), the rest kept.
std::string capitalized(std::string_view text);
// Runs of white space to one space, then spaces and tabs trimmed at both ends.
std::string tidy(std::string_view text);
// Spaces and tabs trimmed at both ends (line breaks stay).
std::string_view trimmed(std::string_view text);

// For measurements: whether fixed patterns are kept between calls (on by
// default). Switching it off also empties the cache.
void setPatternCacheEnabled(bool enabled);
bool patternCacheEnabled();

// The limit on one match, in ICU's time-limit units (about ten thousand
// engine steps each).
inline constexpr int kMatchTimeLimit = 500;

} // namespace QuorvelKit::VoiceRegex
