// Cleaning of every utterance before the sub-parsers see it: typography
// evened out, spoken numbers written as digits, the recogniser's usual
// mishearings of the agents' and the product's names repaired, and the
// assistant's name, leading fillers and one trailing politeness word
// dropped, so that the patterns can anchor at both ends of the text.
#include "QuorvelKit/Base/SaturatingMath.h"
#include "QuorvelKit/Voice/NumberWords.h"
#include "QuorvelKit/Voice/VoiceParser.h"
#include "QuorvelKit/Voice/VoiceRegex.h"
#include "QuorvelKit/Base/AsciiText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QuorvelKit {

namespace {

using VoiceRegex::Keep;

// Applied in order, each to the result of the one before. The misheard words that are also
// ordinary English are replaced only in context: "cloud" needs a following word such as "code" or
// "usage", or a preceding "is", "has", "did" or "my", and "my cloud storage" is left as spoken.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kSpeechFixes{{
    {"\\b(?:clawed|claud|clod|klaud|klod|clawd)\\b", "Claude"},
    {"\\b(?:cloud|cool)(?=\\s+(?:code|limits?|usage|tokens?|session|plan|finished|done)\\b)", "Claude"},
    {"\\b(is|has|did|my)\\s+cloud\\b(?!\\s+(?:storage|drive|backup|files?))", "$1 Claude"},
    {"\\bclaude\\s+(?:cove|coat|coal|coach|coad|codes|cold|cord)\\b", "Claude Code"},
    {"\\b(?:codecs|code x|codax|kodex)\\b", "Codex"},
    {"\\bquor vel\\b", "Quorvel"},
}};

// Each pattern is anchored at the start. The lookaheads test the following word without consuming
// it, so "let's" goes only before a listed verb, and "hey" only before the assistant's name, which
// leaves a bare "hey" for parseControl to read as a greeting.
constexpr std::array<std::string_view, 6> kLeadingFillers{
    "^(?:hey|ok|okay|yo)\\s+(?=halvo\\b)",
    "^halvo\\s+",
    "^(?:please|so|um|uh|and)\\s+",
    "^(?:can|could|would|will) you\\s+",
    "^(?:i want to|i'd like to|i would like to|let's|lets)\\s+"
    "(?=(?:start|set|add|take|make|run|open|convert|check|pause|play|stop)\\b)",
    "^(?:tell me|show me|let me know|do you know)\\s+(?=(?:how|what|when|if|whether|who|which)\\b)",
};

// After one of these words "one" is a pronoun, so "the next one" must not turn into "the next 1".
constexpr std::array<std::string_view, 7> kOneGuards{"next",  "last",     "this", "that",
                                                     "which", "previous", "the"};

// The index of the matching entry is the value. The comparison is exact, so callers pass
// lower-cased text.
std::optional<int> smallValue(std::string_view lower) {
    for (std::size_t i = 0; i < NumberWords::kBelowTwenty.size(); ++i)
        if (NumberWords::kBelowTwenty[i] == lower) return static_cast<int>(i);
    return std::nullopt;
}

// The index is the tens digit, so entry 5 gives 50. The search starts at 2, leaving anything below
// twenty to smallValue.
std::optional<int> tensValue(std::string_view lower) {
    for (std::size_t i = 2; i < NumberWords::kTens.size(); ++i)
        if (NumberWords::kTens[i] == lower) return static_cast<int>(10 * i);
    return std::nullopt;
}

// "twenty-five" (and "-twenty--five-": empty pieces do not count) as 25.
std::optional<int> hyphenatedValue(std::string_view lower) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= lower.size()) {
        // A missing dash is clamped to the end of the text, so the last piece is still taken and
        // start then moves past the end, which stops the loop.
        const std::size_t dash = std::min(lower.find('-', start), lower.size());
        if (dash > start) pieces.push_back(lower.substr(start, dash - start));
        start = dash + 1;
    }
    // Exactly two pieces are needed, a tens word and then a small one: "twenty-five" gives 20 + 5,
    // while "five-twenty" and "twenty" give nothing.
    if (pieces.size() != 2) return std::nullopt;
    const auto tens = tensValue(pieces[0]);
    const auto units = smallValue(pieces[1]);
    if (!tens || !units) return std::nullopt;
    return *tens + *units;
}

// Overflow is reported as the largest value, which is right only for input that is not negative;
// the caller passes at least 1.
std::int64_t saturatingTimesHundred(std::int64_t value) {
    std::int64_t out = 0;
    if (__builtin_mul_overflow(value, std::int64_t{100}, &out))
        return std::numeric_limits<std::int64_t>::max();
    return out;
}

// The text cut to at most `limit` code points, with invalid UTF-8 already
// replaced so that the cut never splits a sequence.
std::string capped(std::string_view text, std::size_t limit) {
    std::string clean = VoiceRegex::sanitized(text);
    std::size_t points = 0;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const auto byte = static_cast<unsigned char>(clean[i]);
        // Continuation bytes are not counted, so the cut falls on the first byte of the code point
        // after the limit and keeps the one before it whole.
        if ((byte & 0xC0) == 0x80) continue;
        if (points == limit) {
            clean.resize(i);
            break;
        }
        ++points;
    }
    return clean;
}

std::string collapsed(std::string_view text) {
    return VoiceRegex::tidy(text);
}

} // namespace

// Reads a single plain word only; "hundred" and hyphenated forms give nothing here, although
// isNumberWord accepts both.
std::optional<int> VoiceParser::numberValue(std::string_view word) {
    const std::string lower = asciiLower(word);
    if (auto v = smallValue(lower)) return v;
    return tensValue(lower);
}

bool VoiceParser::isNumberWord(std::string_view word) {
    const std::string lower = asciiLower(word);
    // The optionals are tested for presence, not value, so a word worth 0 still counts as a
    // number.
    return smallValue(lower) || tensValue(lower) || lower == "hundred" || hyphenatedValue(lower);
}

// Copies other words through in their spoken case and replaces each run of number words with one
// figure: "one hundred and twenty five" goes 1, 100, 120, 125. Only plain spaces separate words,
// and the result is joined with single spaces.
std::string VoiceParser::digitsFromWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t space = std::min(text.find(' ', start), text.size());
        if (space > start) words.push_back(text.substr(start, space - start));
        start = space + 1;
    }

    std::vector<std::string> out;
    out.reserve(words.size());
    std::size_t i = 0;
    while (i < words.size()) {
        const std::string lower = asciiLower(words[i]);
        const std::string lastOut = out.empty() ? std::string() : asciiLower(out.back());
        const bool guardedOne =
            lower == "one" && std::find(kOneGuards.begin(), kOneGuards.end(), lastOut) != kOneGuards.end();
        // A run cannot begin with "hundred", so "a hundred" keeps its word.
        if (!isNumberWord(lower) || guardedOne || lower == "hundred") {
            out.emplace_back(words[i]);
            ++i;
            continue;
        }
        // A run of number words read as one whole number. The total
        // saturates: a long chain of "hundred" cannot overflow it.
        std::int64_t total = 0;
        // True only directly after "hundred", the one place where "and" may join a number.
        bool afterHundred = false;
        std::size_t j = i;
        while (j < words.size()) {
            const std::string w = asciiLower(words[j]);
            if (w == "hundred") {
                // The floor of 1 matters when the run so far is worth 0, which would otherwise
                // stay 0 however often it was multiplied.
                total = saturatingTimesHundred(std::max<std::int64_t>(total, 1));
                afterHundred = true;
                ++j;
                continue;
            }
            // The "and" is swallowed only if a plain number word follows, as in "two hundred and
            // five". In "twenty and five" it ends the run, and the text becomes "20 and 5".
            if (w == "and") {
                if (afterHundred && j + 1 < words.size()) {
                    const std::string next = asciiLower(words[j + 1]);
                    if (smallValue(next) || tensValue(next)) {
                        ++j;
                        continue;
                    }
                }
                break;
            }
            const auto small = smallValue(w);
            const auto tens = tensValue(w);
            if (small || tens) {
                const bool first = j == i;
                // Decides whether the word continues the number or starts another. "twenty five"
                // adds up to 25 because 20 ends in zero, but "five thirty" stays "5 30", which
                // keeps a spoken clock time apart. A tens word also needs empty tens: "one hundred
                // twenty" is 120, "twenty thirty" is "20 30".
                if (!first && ((total <= 99 && total % 10 != 0) || (tens && total % 100 != 0))) break;
                total = saturatingAdd(total, small ? *small : *tens);
                afterHundred = false;
                ++j;
                continue;
            }
            if (const auto both = hyphenatedValue(w)) {
                // A hyphenated number fills both tens and units, so it joins only onto full
                // hundreds: "one hundred twenty-five" is 125, "twenty twenty-five" is "20 25".
                if (j != i && total % 100 != 0) break;
                total = saturatingAdd(total, *both);
                afterHundred = false;
                ++j;
                continue;
            }
            break;
        }
        out.push_back(std::to_string(total));
        // The first word of a run is always consumed, so j is past i here and the outer loop moves
        // on.
        i = j;
    }

    std::string joined;
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (k) joined.push_back(' ');
        joined += out[k];
    }
    return joined;
}

// The order of the steps matters: each rewrite relies on punctuation that a later one removes, or
// on spacing and names that an earlier one has put right.
std::string VoiceParser::normalize(std::string_view raw) {
    std::string text = capped(raw, kMaxUtteranceLength);

    // The recogniser's typographic apostrophe; the opening one stays.
    {
        std::string plain;
        plain.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The mark is three bytes in UTF-8, so i skips two more besides the loop's own step.
            // Later patterns such as "let's" and "o'clock" are written with the plain apostrophe.
            if (text.compare(i, 3, "\xE2\x80\x99") == 0) {
                plain.push_back('\'');
                i += 2;
            } else {
                plain.push_back(text[i]);
            }
        }
        text = std::move(plain);
    }

    // Must run before commas become spaces, or "1,250" would split into two numbers instead of
    // becoming "1250".
    text = VoiceRegex::replaceAll("(\\d),(\\d{3})\\b", text, "$1$2");
    // Gives "5 p.m.", "5pm" and "5 p m" the single form "5 pm". It has to see the full stops
    // before the next steps drop them.
    text = VoiceRegex::replaceAll("(\\d)\\s*([ap])\\.?\\s?m\\b\\.?", text, "$1 $2m");
    text = VoiceRegex::replaceAll("[!?;\"\xE2\x80\x9C\xE2\x80\x9D]", text, " ");
    // A full stop directly before a digit is kept, so "2.5" survives as a decimal.
    text = VoiceRegex::replaceAll(",|\\.(?!\\d)", text, " ");
    text = VoiceRegex::replaceAll("\\bo'?clock\\b", text, " ");
    text = collapsed(text);

    for (const auto& [pattern, replacement] : kSpeechFixes)
        text = VoiceRegex::replaceAll(pattern, text, replacement);

    text = digitsFromWords(text);

    // Fillers come off the front, pass after pass, until a pass removes
    // nothing ("can you please tell me what's ..." needs two).
    for (bool removed = true; removed;) {
        removed = false;
        for (const std::string_view filler : kLeadingFillers) {
            const auto match = VoiceRegex::firstMatchWithRange(filler, text);
            // An empty match would set removed without shortening the text, and the loop would
            // never end.
            if (!match || match->end <= match->begin) continue;
            text.erase(match->begin, match->end - match->begin);
            text = collapsed(text);
            removed = true;
        }
    }

    // The white space required in front means an utterance that is only "thanks" or "thank you" is
    // kept for parseControl.
    text = VoiceRegex::replaceAll("\\s+(?:please|for me|thanks|thank you)$", text, "");
    return collapsed(text);
}

std::optional<std::vector<std::optional<std::string>>> VoiceParser::firstMatch(std::string_view pattern,
                                                                               std::string_view text) {
    return VoiceRegex::firstMatch(pattern, text);
}

} // namespace QuorvelKit
