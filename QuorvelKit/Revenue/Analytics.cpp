#include "QuorvelKit/Revenue/Analytics.h"

namespace QuorvelKit {

std::string_view VisitorPeriods::rawValue(VisitorPeriod period) {
    switch (period) {
    case VisitorPeriod::today:
        return "today";
    case VisitorPeriod::yesterday:
        return "yesterday";
    case VisitorPeriod::last7:
        return "last7";
    case VisitorPeriod::previous7:
        return "previous7";
    case VisitorPeriod::month:
        return "month";
    case VisitorPeriod::lastMonthSoFar:
        return "lastMonthSoFar";
    }
    return "today";
}

std::optional<VisitorPeriod> VisitorPeriods::fromRaw(std::string_view raw) {
    for (auto p : allCases)
        if (rawValue(p) == raw) return p;
    return std::nullopt;
}

} // namespace QuorvelKit
