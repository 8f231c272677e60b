/*
 * Hands out one process-wide city lookup, preferring an installed one and otherwise creating the
 * offline database on first need.
 */
#include "Quorvel/Platform/CityLookup.h"

namespace Quorvel {
namespace {
struct Slot {
    std::shared_ptr<CityLookup> installed;
    std::shared_ptr<CityLookup> system;
};
Slot& slot() {
    static Slot s;
    return s;
}
} // namespace

CityLookup& CityLookup::shared() {
    auto& s = slot();
    if (s.installed) return *s.installed;
    if (!s.system) s.system = offlineDatabase();
    return *s.system;
}

// Installing null brings the system lookup back.
void CityLookup::install(std::shared_ptr<CityLookup> lookup) { slot().installed = std::move(lookup); }

} // namespace Quorvel
