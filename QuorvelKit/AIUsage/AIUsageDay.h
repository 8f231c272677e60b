#pragma once
// One provider's activity on one calendar day, as kept in the usage history.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace QuorvelKit {

struct AIUsageDay {
    std::int64_t tokens = 0;                      // tokens of the day's replies
    std::int64_t replies = 0;                     // reply records
    std::int64_t prompts = 0;                     // prompt records
    std::int64_t tools = 0;                       // tool-call records
    std::int64_t sessions = 0;                    // distinct session ids seen that day
    std::map<std::string, std::int64_t> projects; // reply tokens per project name
    std::map<std::string, std::int64_t> models;   // reply tokens per model family
    std::array<std::int64_t, 24> hours{};         // reply tokens per local hour

    bool isActive() const { return tokens > 0 || prompts > 0; }
    friend bool operator==(const AIUsageDay&, const AIUsageDay&) = default;

    // All eight members, in field order.
    nlohmann::ordered_json toJson() const;
    // Lenient: every member is optional (null counts as missing); `hours` of
    // another length than 24 reads as 24 zeros. A member of the wrong type
    // (or an integer outside 64 bits) fails the whole day.
    static std::optional<AIUsageDay> fromJson(const nlohmann::json& json);
};

// Day key ("yyyy-MM-dd" of the day in the user's calendar) to day.
using AIUsageDays = std::map<std::string, AIUsageDay>;

} // namespace QuorvelKit
