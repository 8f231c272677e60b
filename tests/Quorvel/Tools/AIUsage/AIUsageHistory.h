#pragma once
// Generated usage histories for the AI usage views' tests and tour: a
// fixed moment, and summaries of no days, a month and a full year of
// made-up but steady work.
#include "QuorvelKit/AIUsage/AIUsageAnalyzer.h"

#include <cstdint>

namespace AIUsageHistory {

// Monday 10 March 2025, 14:20 UTC.
inline const QuorvelKit::Date kNow = QuorvelKit::Date::fromUnix(1'741'616'400);

inline const QuorvelKit::Calendar& calendar() {
    static const QuorvelKit::Calendar c("UTC", 2, "en_US");
    return c;
}

// `count` days ending today; about one day in five is left idle.
inline QuorvelKit::AIUsageDays days(int count, std::uint64_t seed = 7) {
    QuorvelKit::AIUsageDays out;
    const auto& cal = calendar();
    const QuorvelKit::Date today = cal.startOfDay(kNow);
    std::uint64_t state = seed;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    };
    const char* projects[] = {"quorvel", "notes-sync", "billing"};
    for (int n = 0; n < count; ++n) {
        const QuorvelKit::Date day = cal.addingDays(today, -n);
        const auto r = next();
        if (n > 0 && r % 5 == 0) continue;
        QuorvelKit::AIUsageDay d;
        d.tokens = std::int64_t(20'000 + r % 400'000);
        d.replies = std::int64_t(10 + r % 90);
        d.prompts = std::int64_t(1 + r % 30);
        d.tools = std::int64_t(r % 120);
        d.sessions = std::int64_t(1 + r % 4);
        d.projects[projects[r % 3]] = d.tokens * 2 / 3;
        d.projects[projects[(r + 1) % 3]] = d.tokens / 3;
        d.models["Opus"] = d.tokens * 3 / 5;
        d.models["Sonnet"] = d.tokens * 2 / 5;
        const int last = n == 0 ? 14 : 18; // nothing yet after the present hour
        for (int h = 9; h <= last; ++h)
            d.hours[size_t(h)] = d.tokens / 10 * ((h * 7 + int(r % 5)) % 4);
        out[cal.dayKey(day)] = d;
    }
    return out;
}

inline QuorvelKit::AIUsageSummary summary(int count) {
    return QuorvelKit::AIUsageAnalyzer::summary(days(count), kNow, calendar());
}

} // namespace AIUsageHistory
