#pragma once
// Visitor and search figures: the reporting periods they are read for and
// one period's search figures.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace QuorvelKit {

enum class VisitorPeriod { today, yesterday, last7, previous7, month, lastMonthSoFar };

struct VisitorPeriods {
    static constexpr std::array<VisitorPeriod, 6> allCases{
        VisitorPeriod::today,     VisitorPeriod::yesterday, VisitorPeriod::last7,
        VisitorPeriod::previous7, VisitorPeriod::month,     VisitorPeriod::lastMonthSoFar};
    // The case name: "today", "last7", "lastMonthSoFar", ...
    static std::string_view rawValue(VisitorPeriod period);
    static std::optional<VisitorPeriod> fromRaw(std::string_view raw);
};

struct SearchStats {
    std::int64_t clicks = 0;
    std::int64_t impressions = 0;
    std::optional<double> position; // average position; none when the reply gives none

    // Click-through rate in percent; none without impressions.
    std::optional<double> ctr() const {
        if (impressions <= 0) return std::nullopt;
        return 100.0 * static_cast<double>(clicks) / static_cast<double>(impressions);
    }

    friend bool operator==(const SearchStats&, const SearchStats&) = default;
};

} // namespace QuorvelKit
