#pragma once
// The coding agents' hooks: Claude Code's "Stop" and "Notification" hooks in
// ~/.claude/settings.json and Codex's notify line in ~/.codex/config.toml
// start this executable with "--agent-event" and the words below. This
// installs, checks, repairs and removes them, and reads those words.
#include "QuorvelKit/Agents/AgentEvent.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

// The word that starts this executable in its hook mode.
inline constexpr std::string_view kAgentEventFlag = "--agent-event";

class AgentHooks {
public:
    struct HookError {
        enum class Kind { unreadable, codexNotifyTaken, file };
        Kind kind = Kind::file;
        std::string detail; // the path (unreadable) or the file error's text
        // The sentence shown to the user.
        std::string description() const;
        friend bool operator==(const HookError&, const HookError&) = default;
    };
    using Result = std::optional<HookError>; // none on success

    AgentHooks(std::string home, std::string executable);

    std::string claudeSettings() const { return home_ + "/.claude/settings.json"; }
    std::string codexConfig() const { return home_ + "/.codex/config.toml"; }
    const std::string& executable() const { return executable_; }

    // The command a Claude Code hook runs: the executable's path quoted for
    // the POSIX shell that runs it, then the mode's words.
    std::string hookCommand(AgentKind agent, AgentEventKind kind) const;
    // `text` in single quotes, each single quote written '\''.
    static std::string shellQuoted(std::string_view text);

    bool isClaudeInstalled() const;
    // Installed, and some hook of ours starts another program than this one.
    bool claudeNeedsRepair() const;
    [[nodiscard]] Result installClaude() const;
    [[nodiscard]] Result uninstallClaude() const;
    // Points every hook of ours that is there at this executable, keeping
    // its words; adds no hook the user removed and touches nothing else.
    [[nodiscard]] Result repairClaude() const;

    // The elements of a new notify line of ours, before any kept program.
    std::vector<std::string> codexElements() const;

    // Codex's notify array may be written on one line or spread over
    // several; every operation reads, repairs and removes both shapes. One
    // whose brackets never close cannot be removed safely and is reported.
    bool isCodexInstalled() const;
    bool codexNeedsRepair() const;
    [[nodiscard]] Result installCodex() const;
    [[nodiscard]] Result uninstallCodex() const;

    // Codex's TOML notify line: the array read from a line ("notify = [...]"),
    // none when it cannot be read; and the line written for a list.
    static std::optional<std::vector<std::string>> readNotifyArray(std::string_view line);
    static std::string writeNotifyLine(const std::vector<std::string>& elements);

    // Separates the hook's own words from an earlier notify program that
    // runs after it.
    static constexpr std::string_view kChainFlag = "--then";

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

private:
    std::string home_;
    std::string executable_;
};

} // namespace QuorvelKit
