#pragma once
// Plan limits of the coding agents: the providers, the capped windows of a
// plan, how close a window is to its cap, what is known of one provider's
// limits, and the short texts they are shown with.
#include "QuorvelKit/Base/Calendar.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace QuorvelKit {

enum class AIProvider : std::uint8_t { claude, codex };

// Every loop over the providers uses this order; it also breaks ties.
inline constexpr std::array<AIProvider, 2> kAllAIProviders{AIProvider::claude, AIProvider::codex};
std::string_view rawValue(AIProvider provider); // "claude", "codex": the stored form
std::string_view name(AIProvider provider);     // "Claude Code", "Codex"
std::optional<AIProvider> aiProvider(std::string_view raw);

enum class AILimitLevel : std::uint8_t { normal = 0, warning = 1, critical = 2 };
// critical from 95 percent, warning from 80, else normal.
AILimitLevel limitLevel(double percent);

struct AILimitWindow {
    enum class Kind : std::uint8_t { fiveHour, day, week, month, other };
    static constexpr std::array<Kind, 5> kAllKinds{Kind::fiveHour, Kind::day, Kind::week, Kind::month,
                                                   Kind::other};
    static std::string_view rawValue(Kind kind);
    static std::optional<Kind> kindFromRaw(std::string_view raw);
    static std::string_view name(Kind kind); // "Session (5h)", "Daily", ...
    static std::optional<double> defaultLength(Kind kind);
    // The kind of a window length in whole minutes; every value outside the
    // four ranges (zero and negative ones too) is other.
    static Kind kindOf(std::int64_t minutes);

    Kind kind = Kind::other;
    double usedPercent = 0;       // 0...100
    std::optional<Date> resetsAt; // when the allowance is restored
    std::optional<double> length; // seconds; absent only for other without one

    AILimitWindow() = default;
    // Holds the used percent to 0...100 (a NaN reads as 0) and fills in the
    // kind's default length.
    AILimitWindow(Kind kind, double usedPercent, std::optional<Date> resetsAt = std::nullopt,
                  std::optional<double> length = std::nullopt);
    friend bool operator==(const AILimitWindow&, const AILimitWindow&) = default;

    bool hasReset(Date now) const { return resetsAt && now >= *resetsAt; }
    double used(Date now) const { return hasReset(now) ? 0 : usedPercent; }
    AILimitLevel level(Date now) const {
        return hasReset(now) ? AILimitLevel::normal : limitLevel(usedPercent);
    }

    // {"kind", "usedPercent", "resetsAt" (unix seconds), "length"}; decoding
    // stores the values as they come.
    nlohmann::json toJson() const;
    static std::optional<AILimitWindow> fromJson(const nlohmann::json& json);
};

struct AILimitSnapshot {
    enum class Status : std::uint8_t { connected, waiting, notInstalled, needsConnect };
    static std::string_view rawValue(Status status);

    AIProvider provider = AIProvider::claude;
    Status status = Status::waiting;
    std::vector<AILimitWindow> windows; // ordered by kind, stable
    std::optional<std::string> plan;
    std::optional<Date> updatedAt;
    std::string source;
    std::optional<std::string> message;

    AILimitSnapshot() = default;
    AILimitSnapshot(AIProvider provider, Status status, std::vector<AILimitWindow> windows = {},
                    std::optional<std::string> plan = std::nullopt,
                    std::optional<Date> updatedAt = std::nullopt, std::string source = {},
                    std::optional<std::string> message = std::nullopt);
    friend bool operator==(const AILimitSnapshot&, const AILimitSnapshot&) = default;
};

} // namespace QuorvelKit
