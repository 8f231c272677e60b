#pragma once
// One provider's usage figures at one moment, as the AI Usage tool, the
// Home card and the assistant show them.
#include "QuorvelKit/Base/Calendar.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QuorvelKit {

struct AIUsageSummary {
    struct Share {
        std::string name;
        std::int64_t tokens = 0;
        friend bool operator==(const Share&, const Share&) = default;
    };
    struct HeatDay {
        Date date; // the day's start
        std::int64_t tokens = 0;
        std::int64_t prompts = 0;
        std::int64_t tools = 0;
        friend bool operator==(const HeatDay&, const HeatDay&) = default;
    };

    std::int64_t todayTokens = 0;
    std::int64_t weekTokens = 0;          // the rolling seven days ending today
    std::array<std::int64_t, 7> days{};   // oldest first; the last is today
    std::array<std::int64_t, 24> hours{}; // today's tokens per hour
    std::vector<Share> models;            // families of the last seven days, most tokens first
    std::int64_t sessionsToday = 0;
    std::int64_t repliesToday = 0;
    std::int64_t promptsToday = 0;
    std::int64_t toolsToday = 0;
    std::optional<Share> topProject;
    std::optional<int> busiestHour;
    std::int64_t streak = 0;
    std::int64_t bestStreak = 0;
    std::int64_t activeDays = 0;
    std::int64_t allTimeTokens = 0;
    std::optional<Date> firstDay;
    std::int64_t thisWeekTokens = 0;
    std::int64_t dailyAverage = 0;
    std::vector<HeatDay> heat;
    std::vector<std::int64_t> heatCuts; // empty or three thresholds

    friend bool operator==(const AIUsageSummary&, const AIUsageSummary&) = default;

    static const AIUsageSummary& empty();
    bool isEmpty() const { return allTimeTokens == 0 && activeDays == 0; }
    // Colour level 0...4 of a heat day by this summary's cuts.
    int level(const HeatDay& day) const;
};

} // namespace QuorvelKit
