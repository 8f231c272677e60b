/*
 * Rewrites written text as words that a speech voice can read out: amounts, times, units, ordinals
 * and plain numbers. normalize runs a fixed series of replacements over one string, each working
 * on the result of the one before. Specific forms such as money and clock times go first, because
 * they need their digits and symbols intact; bare digits go last. The number helpers (readInteger,
 * words, numberWords, ordinalWord, clockWords) supply the wording and keep no state between calls.
 */
#include "QuorvelKit/Voice/SpokenText.h"

#include "QuorvelKit/Voice/NumberWords.h"

#include "QuorvelKit/Voice/VoiceRegex.h"

#include <array>
#include <limits>
#include <vector>

namespace QuorvelKit::SpokenText {

namespace {

constexpr const auto& kOnes = NumberWords::kBelowTwenty;
constexpr const auto& kTens = NumberWords::kTens;

struct Scale {
    std::uint64_t value;
    std::string_view name;
};
// Must stay in descending order, since wordsOf takes the first scale that fits.
constexpr std::array<Scale, 3> kScales{
    {{1'000'000'000ULL, "billion"}, {1'000'000ULL, "million"}, {1'000ULL, "thousand"}}};

struct Money {
    std::string_view symbol, unit, units, sub, subs;
};
constexpr std::array<Money, 3> kMoney{{{"$", "dollar", "dollars", "cent", "cents"},
                                       {"€", "euro", "euros", "cent", "cents"},
                                       {"£", "pound", "pounds", "penny", "pence"}}};

// A bare m counts as minutes, not metres, and °C is spoken as plain degrees while °F names its
// scale.
struct UnitName {
    std::string_view symbol, singular, plural;
};
// In matching order: a longer symbol before the shorter one it starts with.
constexpr std::array<UnitName, 23> kUnits{{
    {"km/h", "kilometre per hour", "kilometres per hour"},
    {"mph", "mile per hour", "miles per hour"},
    {"km", "kilometre", "kilometres"},
    {"mi", "mile", "miles"},
    {"kg", "kilogram", "kilograms"},
    {"lbs", "pound", "pounds"},
    {"lb", "pound", "pounds"},
    {"GB", "gigabyte", "gigabytes"},
    {"MB", "megabyte", "megabytes"},
    {"TB", "terabyte", "terabytes"},
    {"°C", "degree", "degrees"},
    {"°F", "degree Fahrenheit", "degrees Fahrenheit"},
    {"°", "degree", "degrees"},
    {"min", "minute", "minutes"},
    {"hrs", "hour", "hours"},
    {"hr", "hour", "hours"},
    {"h", "hour", "hours"},
    {"m", "minute", "minutes"},
    {"s", "second", "seconds"},
    {"ml", "millilitre", "millilitres"},
    {"cm", "centimetre", "centimetres"},
    {"mm", "millimetre", "millimetres"},
    {"oz", "ounce", "ounces"},
}};

constexpr std::string_view kAM = "A.M.";
constexpr std::string_view kPM = "P.M.";

// Splits off the largest scale and recurses on both parts. 1,234,005 gives "one million", then
// 234,005 gives "two hundred and thirty-four thousand", and the rest of 5, being below 100, is
// joined with "and".
std::string wordsOf(std::uint64_t n) {
    if (n < 20) return std::string(kOnes[n]);
    if (n < 100) {
        std::string out(kTens[n / 10]);
        if (n % 10 != 0) {
            out += '-';
            out += kOnes[n % 10];
        }
        return out;
    }
    if (n < 1000) {
        std::string out = std::string(kOnes[n / 100]) + " hundred";
        if (n % 100 != 0) out += " and " + wordsOf(n % 100);
        return out;
    }
    for (const Scale& scale : kScales) {
        if (n < scale.value) continue;
        std::string out = wordsOf(n / scale.value) + " " + std::string(scale.name);
        const std::uint64_t rest = n % scale.value;
        if (rest != 0) out += (rest < 100 ? " and " : " ") + wordsOf(rest);
        return out;
    }
    return {};
}

// The search resumes behind each match in the source text, so inserted text is not searched again.
// `from` must not be empty, or the position would never advance.
void replaceText(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, copied)) {
        out.append(text, copied, at - copied);
        out.append(to);
        copied = at + from.size();
    }
    out.append(text, copied, std::string::npos);
    text = std::move(out);
}

// 12 for 0, the hour from 1 to 12, the hour less 12 above.
std::int64_t spokenHour(std::int64_t h) {
    if (h == 0) return 12;
    if (h > 12) return h - 12;
    return h;
}

std::string_view suffixFor(std::string_view letter) {
    return letter == "p" || letter == "P" ? kPM : kAM;
}

// Group 1 is the number. The lookahead refuses a following letter or digit, so the symbol "m" does
// not match in "5 men".
std::string unitPattern(std::string_view symbol) {
    return "(\\d+(?:\\.\\d+)?)\\s?" + VoiceRegex::escape(symbol) + "(?![\\p{L}\\d])";
}

} // namespace

// Empty input or a character that is not a digit gives 0, and a figure too large for the type
// gives its maximum. At 922337203685477580 a next digit of 7 still fits exactly, while an 8
// saturates.
std::int64_t readInteger(std::string_view digits) {
    if (digits.empty()) return 0;
    std::uint64_t value = 0;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        // Checked before the step: past 2^64 the product would wrap and a
        // huge figure would read as a small one.
        if (value > (kMax - static_cast<std::uint64_t>(c - '0')) / 10)
            return std::numeric_limits<std::int64_t>::max();
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return static_cast<std::int64_t>(value);
}

std::string words(std::int64_t n) {
    // Adding one before negating keeps the smallest 64-bit value from overflowing: -5 becomes 4,
    // then 5 once unsigned.
    if (n < 0) return "minus " + wordsOf(static_cast<std::uint64_t>(-(n + 1)) + 1);
    return wordsOf(static_cast<std::uint64_t>(n));
}

// The part before the dot is read as one number and the part after it digit by digit, so "3.25"
// becomes "three point two five".
std::string numberWords(std::string_view digits) {
    std::vector<std::string_view> pieces;
    const auto dot = digits.find('.');
    if (dot == std::string_view::npos) {
        pieces.push_back(digits);
    } else {
        pieces.push_back(digits.substr(0, dot));
        pieces.push_back(digits.substr(dot + 1));
    }
    std::erase_if(pieces, [](std::string_view p) { return p.empty(); });
    if (pieces.empty()) return words(0);
    std::string out = words(readInteger(pieces[0]));
    if (pieces.size() > 1) {
        out += " point";
        for (const char c : pieces[1]) {
            out += ' ';
            out += c >= '0' && c <= '9' ? kOnes[static_cast<std::size_t>(c - '0')] : kOnes[0];
        }
    }
    return out;
}

std::string ordinalWord(std::int64_t n) {
    switch (n) {
    case 1:
        return "first";
    case 2:
        return "second";
    case 3:
        return "third";
    case 5:
        return "fifth";
    case 8:
        return "eighth";
    case 9:
        return "ninth";
    case 12:
        return "twelfth";
    default:
        break;
    }
    if (n >= 20 && n <= 99) {
        if (n % 10 == 0) {
            // The tens words end in "y", which gives way to "ieth": "twenty" becomes "twentieth".
            std::string w = words(n);
            w.pop_back();
            return w + "ieth";
        }
        return std::string(kTens[static_cast<std::size_t>(n / 10)]) + "-" + ordinalWord(n % 10);
    }
    // Past a hundred the last spoken part carries the ordinal: "one hundred
    // and fifth", "two thousand and twenty-first".
    if (n > 100 && n % 100 != 0) {
        const std::int64_t rest = n % 100;
        return words(n - rest) + " and " + ordinalWord(rest);
    }
    return words(n) + "th";
}

// Hour 14 with minute 5 and the P.M. suffix gives "two oh five P.M."; a minute of zero is left
// unspoken. The suffix is not derived from the hour, so the caller must choose it.
std::string clockWords(std::int64_t hour, std::int64_t minute, std::string_view suffix) {
    std::string out = words(spokenHour(hour));
    if (minute != 0) {
        out += minute >= 1 && minute <= 9 ? " oh " : " ";
        out += words(minute);
    }
    out += ' ';
    out += suffix;
    return out;
}

std::string normalize(std::string_view input) {
    using VoiceRegex::replaceEach;
    std::string text(input);
    replaceText(text, "\u2019", "'");
    const auto fixed = [&](std::string_view pattern, std::string_view replacement) {
        text = replaceEach(pattern, text,
                           [&](const std::vector<std::string>&) { return std::string(replacement); });
    };
    fixed("\\s*[·•|—–]\\s*", ", ");
    fixed("\\s*→\\s*", " to ");
    // Whitespace is required on both sides, so "R&D" keeps its ampersand.
    fixed("\\s&\\s", " and ");
    fixed("\\bvs\\.?(?=\\s)", "versus");
    // One pass turns "1,234,567" into "1234,567", because the match uses up the 4 that the next
    // comma needs in front of it; the second pass joins the rest. This precedes the money step,
    // whose pattern would stop at the comma in "$1,200".
    for (int pass = 0; pass < 2; ++pass)
        text = replaceEach("(\\d),(\\d{3})(?!\\d)", text, [](const auto& g) { return g[1] + g[2]; });

    // Groups are symbol, whole part, decimals and scale letter; an absent group is tested as
    // empty. "$3.5M" becomes "three point five million dollars". It has to run before the units,
    // which would read the m of "£3m" as minutes.
    text = replaceEach("([$€£])\\s?(\\d+)(?:\\.(\\d{1,2}))?(?:\\s?([kKmM])\\b)?", text, [](const auto& g) {
        const Money* money = &kMoney[0];
        for (const Money& m : kMoney)
            if (g[1] == m.symbol) money = &m;
        const std::int64_t amount = readInteger(g[2]);
        if (!g[4].empty()) {
            const std::string number = g[3].empty() ? words(amount) : numberWords(g[2] + "." + g[3]);
            const std::string_view scale = g[4] == "k" || g[4] == "K" ? "thousand" : "million";
            return number + " " + std::string(scale) + " " + std::string(money->units);
        }
        std::string out = words(amount) + " " + std::string(amount == 1 ? money->unit : money->units);
        if (!g[3].empty()) {
            // A single decimal is tenths, so "$2.5" has fifty cents, not five.
            const std::string cents = g[3].size() == 1 ? g[3] + "0" : g[3];
            const std::int64_t c = readInteger(cents);
            if (c > 0) out += " and " + words(c) + " " + std::string(c == 1 ? money->sub : money->subs);
        }
        return out;
    });
    // The lookbehind leaves the hyphen in "5-3" alone, while a free-standing "-3" becomes "minus
    // 3". The digits stay for the later steps.
    text = replaceEach("(?<![\\w.])([+−-])(?=\\d)", text,
                       [](const auto& g) { return std::string(g[1] == "+" ? "plus " : "minus "); });
    text = replaceEach("(\\d+(?:\\.\\d+)?)\\s?%", text,
                       [](const auto& g) { return numberWords(g[1]) + " percent"; });
    // Has to come before the 24-hour step, which would take "2:05" out of "2:05 pm" as a morning
    // time and leave the "pm" behind.
    text = replaceEach("\\b(\\d{1,2}):(\\d{2})\\s?([aApP])\\.?\\s?[mM]\\b\\.?", text, [](const auto& g) {
        return clockWords(readInteger(g[1]), readInteger(g[2]), suffixFor(g[3]));
    });
    text = replaceEach("\\b(\\d{1,2}):(\\d{2})\\b", text, [](const auto& g) {
        // Hours 0 and 12 are both spoken as twelve and differ only in the suffix: 0:30 is A.M.,
        // 12:30 is P.M.
        const std::int64_t h = readInteger(g[1]);
        return clockWords(h % 12 == 0 ? 12 : h % 12, readInteger(g[2]), h < 12 ? kAM : kPM);
    });
    // Runs after the times with minutes, or it would take "05 pm" out of "2:05 pm".
    text = replaceEach("\\b(\\d{1,2})\\s?([aApP])\\.?\\s?[mM]\\b\\.?", text, [](const auto& g) {
        return words(spokenHour(readInteger(g[1]))) + " " + std::string(suffixFor(g[2]));
    });
    // The number stays in digits for the steps below. Only the exact text "1" takes the singular,
    // so "1.0 km" is plural.
    for (const UnitName& unit : kUnits)
        text = replaceEach(unitPattern(unit.symbol), text, [&](const auto& g) {
            return g[1] + " " + std::string(g[1] == "1" ? unit.singular : unit.plural);
        });
    // Decimals go before whole numbers, or "3.25" would be read as two separate numbers around a
    // dot.
    text = replaceEach("\\d+\\.\\d+", text, [](const auto& g) { return numberWords(g[0]); });
    // Also before the plain digits, which would otherwise turn "23rd" into "twenty-three" with a
    // stray "rd".
    text = replaceEach("\\b\\d+(?:st|nd|rd|th)\\b", text, [](const auto& g) {
        return ordinalWord(readInteger(g[0].substr(0, g[0].size() - 2)));
    });
    text = replaceEach("\\d+", text, [](const auto& g) { return words(readInteger(g[0])); });
    // A 24-hour time at the end of a sentence, as in "at 14:30.", leaves the suffix's own dot
    // followed by the full stop.
    replaceText(text, "M..", "M.");
    fixed("\\s{2,}", " ");
    return std::string(VoiceRegex::trimmed(text));
}

} // namespace QuorvelKit::SpokenText
