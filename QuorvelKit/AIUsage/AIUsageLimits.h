#pragma once
// The plan-limits card of the AI usage board: which two windows it shows,
// what each row says at a moment, and what stands in their place when there
// are none.
#include "QuorvelKit/Agents/AILimits.h"
#include "QuorvelKit/Base/Calendar.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit {

// The plan-limits card.
struct AIUsageLimits {
    static constexpr std::string_view kConnectPrompt = "Connect once to see session and weekly limits.";
    static constexpr std::string_view kWaiting = "Waiting for the first report.";

    // The window shown first: the first five-hour window, else the first
    // window; none without windows.
    static std::optional<AILimitWindow> primary(const AILimitSnapshot& snapshot);
    // The window shown second: a week window when the first is none, else
    // the first window of another kind; never the first row's kind.
    static std::optional<AILimitWindow> secondary(const AILimitSnapshot& snapshot);

    enum class Content { connect, windows, message };
    static Content content(const AILimitSnapshot& snapshot);
    // The text shown when there are no windows to show.
    static std::string message(const AILimitSnapshot& snapshot);

    // The short name of a window in the card.
    static std::string_view name(AILimitWindow::Kind kind);

    // One window's row at `now`.
    struct Row {
        std::string name; // "5-hour"
        double used = 0;  // percent, 0 once the window has reset
        AILimitLevel level = AILimitLevel::normal;
        std::int64_t percent = 0;
        std::string percentText; // "42%"
        std::string resetText;   // "2h 14m", "Reset" or "—"
        std::string accessibilityLabel;
        std::string accessibilityValue;
        friend bool operator==(const Row&, const Row&) = default;
    };
    static Row row(const AILimitWindow& window, Date now);
};

} // namespace QuorvelKit
