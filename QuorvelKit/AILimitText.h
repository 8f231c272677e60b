#pragma once
#include <string>

namespace QuorvelKit {

// Short texts about plan limits and time left.
struct AILimitText {
    // A compact duration: "<1m" under a minute, else whole minutes rounded up
    // as "45m", "2h", "2h 5m", "3d", "3d 4h" (minutes dropped from a day on).
    // Non-finite input reads as "<1m"; absurdly long spans are capped.
    static std::string duration(double seconds);
};

} // namespace QuorvelKit
