#pragma once
// The coding agents' hooks start the executable with "--agent-event" and the
// words below; this reads those words.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

struct AgentHooks {
    // Separates the hook's own words from an earlier notify program that
    // runs after it.
    static constexpr std::string_view chainFlag = "--then";

    struct HookArguments {
        std::string agent;               // first word, or empty
        std::string event;               // second word, or empty
        std::vector<std::string> chain;  // the words after the first "--then"
        std::optional<std::string> json; // the JSON a notify hook appends, untrimmed
        friend bool operator==(const HookArguments&, const HookArguments&) = default;
    };

    // The words after "--agent-event". Of the words after the first two, the
    // last is the JSON word when it begins with "{" once spaces and tabs
    // (not line breaks) are trimmed; it is taken off before the chain is cut
    // out of what is left.
    static HookArguments parseHookArguments(std::span<const std::string> words);
};

} // namespace QuorvelKit
