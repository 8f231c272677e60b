#pragma once
#include "QuorvelKit/Agents/AILimits.h"

#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit {

// Short texts about plan limits and time left.
struct AILimitText {
    // A compact duration: "<1m" under a minute, else whole minutes rounded up
    // as "45m", "2h", "2h 5m", "3d", "3d 4h" (minutes dropped from a day on).
    // Non-finite input reads as "<1m"; absurdly long spans are capped.
    static std::string duration(double seconds);
    // "Resets in " and the duration left, "Reset" once the reset time has
    // come, none for a window without one.
    static std::optional<std::string> reset(const AILimitWindow& window, Date now);
    // How long ago: "45s ago", "1m ago", "2h ago", "2d ago", whole units cut
    // towards zero; a time in the future reads "0s ago".
    static std::string ago(Date date, Date now);

    // The provider in a sentence: "Claude", "Codex" (name() gives the
    // product's full name).
    static std::string_view providerWord(AIProvider provider);
    // A window's kind in a sentence: "session", "daily", "weekly",
    // "monthly", "plan" (AILimitWindow::name() gives its row label).
    static std::string_view windowWord(AILimitWindow::Kind kind);
};

} // namespace QuorvelKit
