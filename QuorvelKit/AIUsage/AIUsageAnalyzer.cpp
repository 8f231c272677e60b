/*
 * Turns usage entries into records per calendar day, and those records into a summary of totals,
 * streaks, averages and heat levels. Entries find their day and hour through a cache of day
 * bounds, then add up under a text key. The summary looks days up by the same kind of key, so both
 * steps need the same calendar. Merging two sets of days picks one whole record per key and never
 * adds two together.
 */
#include "QuorvelKit/AIUsage/AIUsageAnalyzer.h"
#include "QuorvelKit/Base/SaturatingMath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace QuorvelKit {

namespace {

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII text is lowered byte by byte without ICU. Other text uses the root locale, so the result
// doesn't change with the user's language.
std::string lower(std::string_view s) {
    if (isAscii(s)) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

// First character upper case; the rest lower case when `lowerRest`.
std::string capitalised(std::string_view s, bool lowerRest) {
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    if (u.isEmpty()) return {};
    // A character outside the basic plane takes two UTF-16 units; cutting between them would break
    // it.
    const int32_t firstLength = U16_IS_LEAD(u.charAt(0)) && u.length() > 1 ? 2 : 1;
    icu::UnicodeString first(u, 0, firstLength);
    icu::UnicodeString rest(u, firstLength);
    first.toUpper(icu::Locale::getRoot());
    if (lowerRest) rest.toLower(icu::Locale::getRoot());
    std::string out;
    (first + rest).toUTF8String(out);
    return out;
}

// Empty pieces are dropped, so "a--b" gives "a" and "b". The views point into `s`, which must
// outlive them.
std::vector<std::string_view> pieces(std::string_view s, char separator) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i <= s.size()) {
        const std::size_t j = s.find(separator, i);
        const std::size_t end = j == std::string_view::npos ? s.size() : j;
        if (end > i) out.push_back(s.substr(i, end - i));
        if (j == std::string_view::npos) break;
        i = j + 1;
    }
    return out;
}

std::optional<std::int64_t> base10(std::string_view s) {
    // from_chars accepts no leading plus, so one is removed here. The whole text must be a number
    // that fits: "+5" gives 5, while "5x" gives nothing.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::int64_t v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

const AIUsageDay* lookup(const AIUsageDays& days, Date day, const Calendar& calendar) {
    const auto it = days.find(calendar.dayKey(day));
    return it == days.end() ? nullptr : &it->second;
}

} // namespace

// MARK: Day finder

AIUsageAnalyzer::DayFinder::Found AIUsageAnalyzer::DayFinder::find(Date date) {
    // Tries the day of the last hit, then a binary search, and asks the calendar only when both
    // miss. The returned key points into `days_`, so a later find that inserts a day can leave it
    // dangling.
    const double t = date.unixSeconds;
    auto hourIn = [t](const Day& d) {
        // 5400 seconds after the start gives floor(1.5), hour 1.
        if (d.uniform) return std::clamp(static_cast<int>(std::floor((t - d.start) / 3600.0)), 0, 23);
        // Takes the last hour that starts at or before t; where two hours share a start, the later
        // one wins.
        int h = 0;
        for (int k = 0; k < 24; ++k)
            if (d.hours[k] <= t) h = k;
        return h;
    };
    auto contains = [t](const Day& d) { return d.start <= t && t < d.end; };
    if (!days_.empty() && contains(days_[last_])) return {&days_[last_].key, hourIn(days_[last_])};
    // This finds the first day starting after t, so only the day before it can contain t.
    auto it =
        std::upper_bound(days_.begin(), days_.end(), t, [](double v, const Day& d) { return v < d.start; });
    if (it != days_.begin() && contains(*(it - 1))) {
        last_ = static_cast<std::size_t>(it - 1 - days_.begin());
        return {&days_[last_].key, hourIn(days_[last_])};
    }

    Day d;
    const Date start = calendar_.startOfDay(date);
    const Date next = calendar_.addingDays(start, 1);
    d.start = start.unixSeconds;
    d.end = next.unixSeconds;
    d.key = calendar_.dayKey(start);
    if (!(d.start <= t && t < d.end)) {
        // A calendar that cannot frame this day: answer without caching.
        d.key = calendar_.dayKey(date);
        // An empty span contains no time, so this entry can never be taken for a cached day.
        d.start = d.end = t;
        days_.insert(it, d); // keeps the key alive until the next find
        last_ =
            static_cast<std::size_t>(std::lower_bound(days_.begin(), days_.end(), t,
                                                      [](const Day& x, double v) { return x.start < v; }) -
                                     days_.begin());
        const int hour = std::clamp(calendar_.components(date).hour, 0, 23);
        return {&days_[last_].key, hour};
    }
    // Plain division by 3600 is used only for a day of exactly 24 hours whose first and last
    // second share one UTC offset. A 23-hour day gets the table below.
    d.uniform = d.end - d.start == 86400.0 &&
                calendar_.utcOffsetSeconds(start) == calendar_.utcOffsetSeconds(Date::fromUnix(d.end - 1));
    if (!d.uniform) {
        const DateComponents c = calendar_.components(start);
        // With a clock change in the day, an hour's start is not simply the day's start plus h
        // times 3600, so the calendar gives each one.
        for (int h = 0; h < 24; ++h) {
            const auto at = calendar_.date(DateComponents{c.year, c.month, c.day, h, 0, 0, 0});
            d.hours[h] = at ? at->unixSeconds : d.start;
        }
    }
    // Inserting at the searched position keeps `days_` sorted by start, which the binary search
    // relies on.
    it = days_.insert(it, std::move(d));
    last_ = static_cast<std::size_t>(it - days_.begin());
    return {&days_[last_].key, hourIn(days_[last_])};
}

// MARK: Records to days

AIUsageDays AIUsageAnalyzer::days(const std::vector<AIUsageEntry>& entries, const Calendar& calendar) {
    AIUsageDays out;
    std::unordered_map<std::string, std::set<std::string>> sessions;
    std::unordered_map<std::string, std::string> families;
    DayFinder finder(calendar);
    for (const auto& e : entries) {
        const auto found = finder.find(e.date);
        const std::string key = *found.key;
        auto [it, created] = out.try_emplace(key);
        // The family is worked out once for each distinct model text, however many entries carry
        // it.
        auto familyIt = families.find(e.model);
        if (familyIt == families.end()) familyIt = families.emplace(e.model, family(e.model)).first;
        AIUsageDay& day = it->second;
        if (!add(day, day.models, day.projects, e.kind, e.tokens, familyIt->second,
                 e.project.empty() ? nullptr : &e.project, found.hour)) {
            // A rejected entry must not leave behind a day that was created just for it.
            if (created) out.erase(it);
            continue;
        }
        // The set counts a repeated session once per day; a session with entries on two days
        // counts on both. Only accepted entries get here, so the loop below finds its day already
        // present.
        if (!e.session.empty()) sessions[key].insert(e.session);
    }
    for (auto& [key, set] : sessions)
        out[key].sessions = static_cast<std::int64_t>(set.size());
    return out;
}

// A fresh day replaces the saved one unless it is smaller, judged by tokens, then replies, then
// prompts plus tools. Saved 500 tokens against fresh 300 keeps the saved record; a full tie takes
// the fresh one.
AIUsageDays AIUsageAnalyzer::merge(const AIUsageDays& saved, const AIUsageDays& fresh) {
    AIUsageDays out = saved;
    for (const auto& [key, day] : fresh) {
        auto it = out.find(key);
        if (it == out.end()) {
            out.emplace(key, day);
            continue;
        }
        const AIUsageDay& held = it->second;
        bool smaller;
        if (day.tokens != held.tokens)
            smaller = day.tokens < held.tokens;
        else if (day.replies != held.replies)
            smaller = day.replies < held.replies;
        else
            smaller = saturatingAdd(day.prompts, day.tools) < saturatingAdd(held.prompts, held.tools);
        if (!smaller) it->second = day;
    }
    return out;
}

// MARK: Keys, families, texts

std::string AIUsageAnalyzer::dayKey(Date date, const Calendar& calendar) {
    return calendar.dayKey(date);
}

// Reads a year-month-day key back to the start of that day. Pieces that aren't numbers are
// skipped, and exactly three numbers must remain.
std::optional<Date> AIUsageAnalyzer::date(std::string_view key, const Calendar& calendar) {
    std::vector<std::int64_t> numbers;
    for (const auto piece : pieces(key, '-'))
        if (const auto v = base10(piece)) numbers.push_back(*v);
    if (numbers.size() != 3) return std::nullopt;
    // Checked before the casts, since a value outside int's range would silently become another
    // number.
    for (const auto v : numbers)
        if (v < std::numeric_limits<int>::min() / 2 || v > std::numeric_limits<int>::max() / 2)
            return std::nullopt;
    const auto d = calendar.date(DateComponents{static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                                                static_cast<int>(numbers[2]), 0, 0, 0, 0});
    if (!d) return std::nullopt;
    return calendar.startOfDay(*d);
}

// The "gpt-" case comes before the word list, so "gpt-x-codex" becomes "GPT-x Codex" and not just
// "Codex". A listed word anywhere in the name decides next.
std::string AIUsageAnalyzer::family(std::string_view model) {
    const std::string name = lower(model);
    if (name.starts_with("gpt-")) {
        const auto parts = pieces(name, '-');
        if (parts.size() < 2) return "GPT";
        std::string out = "GPT-";
        out.append(parts[1]);
        for (std::size_t k = 2; k < parts.size(); ++k) {
            out.push_back(' ');
            out.append(capitalised(parts[k], false));
        }
        return out;
    }
    for (const char* word : {"opus", "sonnet", "haiku", "fable", "mythos", "codex"}) {
        if (name.find(word) != std::string::npos) return capitalised(word, false);
    }
    // For names without a listed word, "claude-foo-1" loses its prefix and its first piece gives
    // "Foo". If nothing is left, the model text is returned as it came.
    std::string rest = name;
    for (std::size_t at; (at = rest.find("claude-")) != std::string::npos;)
        rest.erase(at, 7);
    const auto parts = pieces(rest, '-');
    if (parts.empty()) return std::string(model);
    return capitalised(parts[0], true);
}

// Values under 1000, negative ones included, stay plain digits. Scaled values below 100 get one
// decimal: 1500 gives "1.5k", 2000000 gives "2M" and 250000 gives "250k".
std::string AIUsageAnalyzer::compact(std::int64_t value) {
    if (value < 1000) return std::to_string(value);
    double q;
    const char* suffix;
    if (value >= 1'000'000'000) {
        q = static_cast<double>(value) / 1e9;
        suffix = "B";
    } else if (value >= 1'000'000) {
        q = static_cast<double>(value) / 1e6;
        suffix = "M";
    } else {
        q = static_cast<double>(value) / 1e3;
        suffix = "k";
    }
    char buffer[64];
    const auto res =
        std::to_chars(buffer, buffer + sizeof buffer, q, std::chars_format::fixed, q < 100 ? 1 : 0);
    std::string text(buffer, res.ptr);
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return text + suffix;
}

// MARK: Summary

const AIUsageSummary& AIUsageSummary::empty() {
    static const AIUsageSummary value;
    return value;
}

// A cut belongs to the level below it: with cuts 10, 20 and 30, 20 tokens is level 2 and 31 is
// level 4. A day with prompts but no tokens gets level 1 there. Without three cuts, each day with
// tokens or prompts is level 4.
int AIUsageSummary::level(const HeatDay& day) const {
    if (day.tokens <= 0 && day.prompts <= 0) return 0;
    if (heatCuts.size() != 3) return 4;
    if (day.tokens <= heatCuts[0]) return 1;
    if (day.tokens <= heatCuts[1]) return 2;
    if (day.tokens <= heatCuts[2]) return 3;
    return 4;
}

AIUsageSummary AIUsageAnalyzer::summary(const AIUsageDays& days, Date now, const Calendar& calendar) {
    AIUsageSummary s;
    const Date today = calendar.startOfDay(now);
    // Steps back by calendar days, not by 86400 seconds, so a clock change can't skip or repeat a
    // day.
    auto daysBefore = [&](int n) { return n == 0 ? today : calendar.addingDays(today, -n); };

    std::map<std::string, std::int64_t> families;
    for (int n = 0; n < 7; ++n) {
        const AIUsageDay* day = lookup(days, daysBefore(n), calendar);
        if (!day) continue;
        // The oldest day comes first: index 0 is six days ago and index 6 is today.
        s.days[6 - n] = day->tokens;
        for (const auto& [name, tokens] : day->models)
            families[name] = saturatingAdd(families[name], tokens);
    }
    for (const auto& [name, tokens] : families)
        if (tokens > 0) s.models.push_back({name, tokens});
    // Most tokens first; equal amounts go by name, which keeps the order stable between runs.
    std::stable_sort(s.models.begin(), s.models.end(), [](const auto& a, const auto& b) {
        return a.tokens != b.tokens ? a.tokens > b.tokens : a.name < b.name;
    });
    for (const auto t : s.days)
        s.weekTokens = saturatingAdd(s.weekTokens, t);

    const AIUsageDay* todayRecord = lookup(days, today, calendar);
    if (todayRecord) {
        s.todayTokens = todayRecord->tokens;
        s.repliesToday = todayRecord->replies;
        s.promptsToday = todayRecord->prompts;
        s.toolsToday = todayRecord->tools;
        s.sessionsToday = todayRecord->sessions;
        s.hours = todayRecord->hours;
        for (const auto& [name, tokens] : todayRecord->projects) {
            if (tokens <= 0 || name.empty()) continue;
            if (!s.topProject || tokens > s.topProject->tokens)
                s.topProject = AIUsageSummary::Share{name, tokens};
            // Equal tokens keep the name that sorts first: the map is in name order.
        }
    }
    // The strict comparison keeps the earliest hour on a tie. If all hours are zero, no busiest
    // hour is set.
    int best = 0;
    for (int h = 1; h < 24; ++h)
        if (s.hours[h] > s.hours[best]) best = h;
    if (s.hours[best] > 0) s.busiestHour = best;

    // Each stored key is read back into a date once: it goes through the
    // calendar, which is the costly part of a summary.
    const Date weekStart = calendar.startOfWeek(today);
    std::vector<Date> active;
    for (const auto& [key, day] : days) {
        // Added before the date checks, so days with an unreadable key or a future date count in
        // this total but in nothing further down the loop.
        s.allTimeTokens = saturatingAdd(s.allTimeTokens, day.tokens);
        const auto d = date(key, calendar);
        if (!d || *d > today) continue;
        if (*d >= weekStart) s.thisWeekTokens = saturatingAdd(s.thisWeekTokens, day.tokens);
        if (day.isActive()) active.push_back(*d);
    }
    // The streak loop compares neighbours, so the dates must be in time order.
    std::sort(active.begin(), active.end());
    s.activeDays = static_cast<std::int64_t>(active.size());
    if (!active.empty()) s.firstDay = active.front();

    // Active days 3, 4 and 6 give runs of 1, 2 and 1, so the best streak is 2.
    std::int64_t run = 0;
    for (std::size_t i = 0; i < active.size(); ++i) {
        if (i > 0 && calendar.isSameDay(calendar.addingDays(active[i - 1], 1), active[i]))
            ++run;
        else
            run = 1;
        s.bestStreak = std::max(s.bestStreak, run);
    }

    const bool activeToday = todayRecord && todayRecord->isActive();
    // A today without activity doesn't break the streak: counting then starts at yesterday. Two
    // active days before an idle today still give 2.
    for (int n = activeToday ? 0 : 1;; ++n) {
        const AIUsageDay* day = lookup(days, daysBefore(n), calendar);
        if (!day || !day->isActive()) break;
        ++s.streak;
        if (n > 100000) break;
    }

    // Averages over the active days among the 30 before today. If only two were active, with 10
    // and 20 tokens, the result is 15; idle days don't lower it, and today is left out.
    std::int64_t averageSum = 0, averageCount = 0;
    for (int n = 1; n <= 30; ++n) {
        const AIUsageDay* day = lookup(days, daysBefore(n), calendar);
        if (!day || !day->isActive()) continue;
        averageSum = saturatingAdd(averageSum, day->tokens);
        ++averageCount;
    }
    s.dailyAverage = averageCount > 0 ? averageSum / averageCount : 0;

    // The grid begins at a week start, so it covers whole weeks up to the current one, which ends
    // at today.
    Date cursor = calendar.addingDays(weekStart, -7 * (kHeatWeeks - 1));
    std::vector<std::int64_t> lit;
    for (int guard = 0; cursor <= today && guard < 7 * kHeatWeeks + 7; ++guard) {
        AIUsageSummary::HeatDay h{cursor, 0, 0, 0};
        if (const AIUsageDay* day = lookup(days, cursor, calendar)) {
            h.tokens = day->tokens;
            h.prompts = day->prompts;
            h.tools = day->tools;
        }
        // Only days with tokens shape the cuts; idle days would pull them towards zero.
        if (h.tokens >= 1) lit.push_back(h.tokens);
        s.heat.push_back(h);
        const Date next = calendar.addingDays(cursor, 1);
        // Stops if the calendar fails to move forward, which would otherwise repeat the same day.
        if (next <= cursor) break;
        cursor = next;
    }
    if (!lit.empty()) {
        std::sort(lit.begin(), lit.end());
        // Each cut is the value at the rounded-down index. Five days of 10, 20, 30, 40 and 50 have
        // m = 4, so indices 1, 2 and 3 give cuts 20, 30 and 40. A single day supplies all three
        // cuts and so ends up at level 1.
        const std::size_t m = lit.size() - 1;
        for (const double f : {0.25, 0.5, 0.75}) {
            const auto at = static_cast<std::size_t>(static_cast<double>(m) * f);
            s.heatCuts.push_back(lit[std::min(m, at)]);
        }
    }
    return s;
}

AIUsageSummary AIUsageAnalyzer::summarize(const std::vector<AIUsageEntry>& entries, Date now,
                                          const Calendar& calendar) {
    return summary(days(entries, calendar), now, calendar);
}

} // namespace QuorvelKit
