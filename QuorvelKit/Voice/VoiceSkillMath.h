#pragma once
// The maths and wording behind the assistant's answers: periods cut from
// the calendar and their revenue sums, counts, durations and days in words,
// and the loose matching of spoken names. Pure functions: the caller passes
// `now`, the calendar and the locale.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Clipboard/ClipEntry.h"
#include "QuorvelKit/Revenue/SalesEntry.h"
#include "QuorvelKit/System/SystemReading.h"
#include "QuorvelKit/Voice/VoiceIntent.h"

namespace QuorvelKit::VoiceSkillMath {

// ---- periods and revenue sums

// A half-open stretch of time: start ≤ moment < end.
struct Span {
    Date start;
    Date end;
    friend bool operator==(const Span&, const Span&) = default;
};

struct Revenue {
    std::string currency = "USD";         // main currency of all records passed in
    std::int64_t total = 0;               // the period in the main currency, minor units
    std::int64_t paid = 0;                // paid records in the window, every currency
    std::optional<std::int64_t> previous; // absent when the comparison period predates the history
    bool partial = false;                 // the period starts before the loaded history
    Date historyStart;
    std::map<std::string, std::int64_t> others; // non-zero sums of the other currencies

    // Change against `previous` in per cent; absent unless previous > 0.
    std::optional<double> delta() const;
    friend bool operator==(const Revenue&, const Revenue&) = default;
};

Span span(VoicePeriod period, Date now, const Calendar& calendar);
Span previousSpan(VoicePeriod period, Date now, const Calendar& calendar);
bool isOngoing(VoicePeriod period);
std::string_view label(VoicePeriod period);         // "this week"
std::string_view previousLabel(VoicePeriod period); // "last week"
std::string_view title(VoicePeriod period);         // "This week"

Revenue revenue(const std::vector<SalesEntry>& entries, VoicePeriod period, Date now,
                const Calendar& calendar, int historyDays);
// en_US currency text: cents shown only below 100 major units and only when
// there are any ("$12.50", "$12", "$1,235"), halves rounded up.
std::string money(std::int64_t minor, std::string_view currency);
// "up 12% from last week", "same as yesterday", "up from $0 yesterday".
std::optional<std::string> comparison(const Revenue& revenue, VoicePeriod period);
// "$1,240 this week, up 12% from last week." or "No sales yet today."
std::string revenueHeadline(const Revenue& revenue, VoicePeriod period);

// ---- counts, durations and days in words

struct Tokens {
    std::int64_t tokens = 0;
    std::string label;
    bool exact = true; // false when the count fell back to the last 7 days
    friend bool operator==(const Tokens&, const Tokens&) = default;
};

// `days`: per-day totals, oldest first, the last one today.
Tokens tokens(const std::vector<std::int64_t>& days, VoicePeriod period, Date now, const Calendar& calendar);
// "999,999", "1.5 million", "2 billion"; a figure that rounds to 1000 of a
// unit moves up to the next one.
std::string tokenWords(std::int64_t n);
// en_US grouping: "1,234,567", "-1,200".
std::string grouped(std::int64_t n);
// "1 minute", "0 minutes", "1,200 items".
std::string plural(std::int64_t n, std::string_view singular,
                   std::optional<std::string_view> pluralWord = std::nullopt);
// Non-finite seconds count as 0; figures past the 64-bit range saturate.
std::string durationWords(double seconds);
std::string remainingWords(double seconds);
std::string agoWords(Date date, Date now, const Calendar& calendar);
// "today at 3:30 PM", "tomorrow", "on Friday at 9:00 AM", "on Dec 14".
// The locale is the calendar's.
std::string dayText(Date date, bool hasTime, Date now, const Calendar& calendar);
std::string_view greeting(int hour);
bool isWet(std::string_view symbol);
struct ForecastHour {
    Date time;
    std::string symbol;
};
std::optional<Date> firstWet(const std::vector<ForecastHour>& hours);
std::string companyName(std::string_view symbol);
// "flat", "up 1.2%", "down 0.5%"; a non-finite change is flat.
std::string moveWords(double change);
std::optional<std::string> meetingLink(const std::vector<std::optional<std::string>>& texts);

// ---- name matching and text extraction

struct ShortcutMatch {
    std::optional<std::string> match; // the name to run, as listed
    std::vector<std::string> closest; // at most three others, best first
    friend bool operator==(const ShortcutMatch&, const ShortcutMatch&) = default;
};

// Folded (case, diacritics), every non-alphanumeric scalar a space, words
// joined by one space: "Résumé—draft #2" → "resume draft 2".
std::string matchKey(std::string_view text);
// 0...1: equal keys 1, contiguous words 0.9, else the better of word
// overlap and character closeness.
double similarity(std::string_view keyA, std::string_view keyB);
ShortcutMatch matchShortcut(std::string_view spoken, const std::vector<std::string>& names);

struct ClipQuery {
    std::optional<ClipKind> kind;
    std::string text;
    friend bool operator==(const ClipQuery&, const ClipQuery&) = default;
};
ClipQuery clipQuery(std::string_view phrase);

// One process of a CPU sample: its share in per cent and its command (a
// path or a bare name). The system sampler's busiest processes are these.
using ProcessLine = ProcessShare;
struct TopProcess {
    std::string name;
    double percent = 0;
    friend bool operator==(const TopProcess&, const TopProcess&) = default;
};
// The busiest process of a sample ordered busiest first: the first entry
// with a command, named by its application bundle or its last path piece;
// the sampling process itself ("ps") is passed over.
std::optional<TopProcess> topProcess(const std::vector<ProcessLine>& busiestFirst);
// The same from a "percent command" listing, one process a line; lines that
// do not read are skipped.
std::optional<TopProcess> topProcess(std::string_view listing);

// The spoken name of a converter unit id ("km" → "kilometre"/"kilometres").
std::string unitWord(std::string_view id, double value);
// One line, at most `max` characters (cut at a word when it can, "…" added).
std::string clip(std::string_view text, std::int64_t max);

} // namespace QuorvelKit::VoiceSkillMath
