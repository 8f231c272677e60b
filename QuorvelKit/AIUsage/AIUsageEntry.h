#pragma once
// One usage event of a coding agent: a reply of the model with its token
// count, a prompt typed by the user, or a tool call made by the agent.
#include "QuorvelKit/Base/Calendar.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit {

struct AIUsageEntry {
    enum class Kind : std::uint8_t { reply, prompt, tool };

    Date date;               // the line's timestamp
    std::string model;       // model name of a reply; empty for prompts and tools
    std::int64_t tokens = 0; // tokens of a reply; 0 for prompts and tools
    std::string session;     // conversation id, empty when the line names none
    std::string key;         // identity of the event: later records with the same key replace earlier ones
    Kind kind = Kind::reply;
    std::string project; // project name from the working folder, may be empty

    friend bool operator==(const AIUsageEntry&, const AIUsageEntry&) = default;

    static std::string_view rawValue(Kind kind);
    static std::optional<Kind> kindFromRaw(std::string_view raw);
};

} // namespace QuorvelKit

template <> struct std::hash<QuorvelKit::AIUsageEntry> {
    std::size_t operator()(const QuorvelKit::AIUsageEntry& e) const noexcept;
};
