#pragma once
// Plan-limit reports as the coding agents write them: Claude Code's
// status-line JSON saved by the bridge script, and Codex's token-count
// events in its session logs. Pure: bytes and times in, reports out.
#include "QuorvelKit/Agents/AILimits.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

struct ClaudeLimitReport {
    std::optional<AILimitWindow> fiveHour; // kind fiveHour
    std::optional<AILimitWindow> week;     // kind week
    Date receivedAt;                       // the report file's modification time

    std::vector<AILimitWindow> windows() const;
    friend bool operator==(const ClaudeLimitReport&, const ClaudeLimitReport&) = default;

    static std::optional<ClaudeLimitReport> parse(std::string_view bytes, Date receivedAt);
    // Per kind, the current window with the highest use reported for it;
    // the latest receipt time. None for an empty list.
    static std::optional<ClaudeLimitReport> merge(const std::vector<ClaudeLimitReport>& reports);
};

struct CodexLimitReport {
    std::vector<AILimitWindow> windows; // primary, then secondary; never empty
    std::optional<std::string> plan;    // as the log wrote it
    Date observedAt;                    // the line's time, or `now` for a line without one
    bool dated = true;                  // false when the line carried no readable time
    friend bool operator==(const CodexLimitReport&, const CodexLimitReport&) = default;

    // "token_count" in quotes: a line without it is not parsed.
    static std::string_view needle();
    static std::optional<CodexLimitReport> parse(std::string_view line, Date now);
    // The newest report of a block of log text: a dated report ranks above
    // every undated one; among equals the later line wins.
    static std::optional<CodexLimitReport> latest(std::string_view block, Date now);
};

} // namespace QuorvelKit
