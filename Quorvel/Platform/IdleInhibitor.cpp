/*
 * Hands out one inhibitor for the whole process: an installed one wins, otherwise the desktop's is
 * made on first use and kept.
 */
#include "Quorvel/Platform/IdleInhibitor.h"

namespace Quorvel {
namespace {
struct Slot {
    std::shared_ptr<IdleInhibitor> installed;
    std::shared_ptr<IdleInhibitor> system;
};
Slot& slot() {
    static Slot s;
    return s;
}
} // namespace

IdleInhibitor& IdleInhibitor::shared() {
    auto& s = slot();
    if (s.installed) return *s.installed;
    if (!s.system) s.system = desktop();
    return *s.system;
}

// Installing null brings the desktop's inhibitor back.
void IdleInhibitor::install(std::shared_ptr<IdleInhibitor> inhibitor) { slot().installed = std::move(inhibitor); }

} // namespace Quorvel
