#pragma once
// Usage records to day records, the merge with the saved history, and the
// figures of a provider's summary. Pure: the caller passes `now` and the
// user's calendar; every day is a day of that calendar.
#include "QuorvelKit/AIUsageDay.h"
#include "QuorvelKit/AIUsageEntry.h"
#include "QuorvelKit/AIUsageSummary.h"
#include "QuorvelKit/Calendar.h"

#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

struct AIUsageAnalyzer {
    static constexpr int heatWeeks = 53;

    static std::string dayKey(Date date, const Calendar& calendar);
    static std::optional<Date> date(std::string_view key, const Calendar& calendar);
    static std::string family(std::string_view model);
    static AIUsageDays days(const std::vector<AIUsageEntry>& entries, const Calendar& calendar);
    static AIUsageDays merge(const AIUsageDays& saved, const AIUsageDays& fresh);
    static AIUsageSummary summary(const AIUsageDays& days, Date now, const Calendar& calendar);
    static AIUsageSummary summarize(const std::vector<AIUsageEntry>& entries, Date now, const Calendar& calendar);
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
            bool uniform = true;             // 24 hours of 3600 s from start
            std::array<double, 24> hours{}; // hour starts, when not uniform
        };
        const Calendar& calendar_;
        std::vector<Day> days_; // sorted by start
        std::size_t last_ = 0;
    };

    // Adds one record to a day; false (and the day unchanged) when a count
    // would overflow. `family` is the record's model family.
    static bool add(AIUsageDay& day, AIUsageEntry::Kind kind, std::int64_t tokens, std::string_view family,
                    std::string_view project, int hour);
};

} // namespace QuorvelKit
