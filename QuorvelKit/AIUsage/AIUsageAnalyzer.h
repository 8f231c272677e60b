#pragma once
// Usage records to day records, the merge with the saved history, and the
// figures of a provider's summary. Pure: the caller passes `now` and the
// user's calendar; every day is a day of that calendar.
#include "QuorvelKit/AIUsage/AIUsageDay.h"
#include "QuorvelKit/AIUsage/AIUsageEntry.h"
#include "QuorvelKit/AIUsage/AIUsageSummary.h"
#include "QuorvelKit/Base/Calendar.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

struct AIUsageAnalyzer {
    static constexpr int kHeatWeeks = 53;

    static std::string dayKey(Date date, const Calendar& calendar);
    static std::optional<Date> date(std::string_view key, const Calendar& calendar);
    static std::string family(std::string_view model);
    static AIUsageDays days(const std::vector<AIUsageEntry>& entries, const Calendar& calendar);
    static AIUsageDays merge(const AIUsageDays& saved, const AIUsageDays& fresh);
    static AIUsageSummary summary(const AIUsageDays& days, Date now, const Calendar& calendar);
    static AIUsageSummary summarize(const std::vector<AIUsageEntry>& entries, Date now,
                                    const Calendar& calendar);
    static std::string compact(std::int64_t value);

    // Finds the day of an instant (its key and local hour) for many records
    // at once, asking the calendar once per distinct day.
    class DayFinder {
    public:
        explicit DayFinder(const Calendar& calendar) : calendar_(calendar) {}
        struct Found {
            const std::string* key;
            int hour; // 0...23
        };
        Found find(Date date);

    private:
        struct Day {
            double start = 0, end = 0;
            std::string key;
            bool uniform = true;            // 24 hours of 3600 s from start
            std::array<double, 24> hours{}; // hour starts, when not uniform
        };
        const Calendar& calendar_;
        std::vector<Day> days_; // sorted by start
        std::size_t last_ = 0;
    };

    // Adds one record to a day's counts and, for a reply, to the tallies of
    // its model family and of its project (none when `project` is null);
    // false, with nothing changed, when a count would overflow. The tallies
    // are the day's own maps, or a caller's maps by interned ids.
    template <class Tally>
    static bool add(AIUsageDay& day, Tally& families, Tally& projects, AIUsageEntry::Kind kind,
                    std::int64_t tokens, const typename Tally::key_type& family,
                    const typename Tally::key_type* project, int hour);
};

template <class Tally>
bool AIUsageAnalyzer::add(AIUsageDay& day, Tally& families, Tally& projects, AIUsageEntry::Kind kind,
                          std::int64_t tokens, const typename Tally::key_type& family,
                          const typename Tally::key_type* project, int hour) {
    std::int64_t sink;
    switch (kind) {
    case AIUsageEntry::Kind::reply: {
        auto countOf = [](const Tally& tally, const typename Tally::key_type& key) -> std::int64_t {
            const auto it = tally.find(key);
            return it == tally.end() ? 0 : it->second;
        };
        const std::int64_t familyNow = countOf(families, family);
        const std::int64_t projectNow = project ? countOf(projects, *project) : 0;
        hour = std::clamp(hour, 0, 23);
        if (__builtin_add_overflow(day.tokens, tokens, &sink) ||
            __builtin_add_overflow(day.replies, 1, &sink) ||
            __builtin_add_overflow(familyNow, tokens, &sink) ||
            __builtin_add_overflow(projectNow, tokens, &sink) ||
            __builtin_add_overflow(day.hours[hour], tokens, &sink))
            return false;
        day.tokens += tokens;
        day.replies += 1;
        families[family] = familyNow + tokens;
        if (project) projects[*project] = projectNow + tokens;
        day.hours[hour] += tokens;
        return true;
    }
    case AIUsageEntry::Kind::prompt:
        if (__builtin_add_overflow(day.prompts, 1, &sink)) return false;
        day.prompts += 1;
        return true;
    case AIUsageEntry::Kind::tool:
        if (__builtin_add_overflow(day.tools, 1, &sink)) return false;
        day.tools += 1;
        return true;
    }
    return false;
}

} // namespace QuorvelKit
