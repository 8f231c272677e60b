#pragma once
// The Claude Code status-line bridge: a small shell script that Claude Code
// runs as its status line. It saves the plan-limit figures of the JSON it is
// given into report files, then runs the user's previous status-line
// command with the same input (or prints a short line of its own).
#include "QuorvelKit/Agents/AILimitReports.h"
#include "QuorvelKit/Base/Calendar.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace QuorvelKit {

struct ClaudeBridge {
    static constexpr std::string_view kMarker = "quorvel-claude-bridge";
    static constexpr std::string_view kUnreadableSettingsText =
        "~/.claude/settings.json is not valid JSON, so Quorvel left it untouched.";

    enum class Installation { none, quorvel, otherBridge, otherCommand };

    // A failed installation: one sentence for the user.
    struct Failure {
        std::string description;
        bool unreadableSettings = false;
        friend bool operator==(const Failure&, const Failure&) = default;
    };

    // The folders whose reports are read, in order: the support folder's
    // "claude", then the bridge folders of three earlier versions beside the
    // support folder (the same data folder).
    static std::vector<std::string> reportDirectories(const std::string& support);
    static std::string settingsPath(const std::string& home);    // home/.claude/settings.json
    static std::string scriptPath(const std::string& directory); // directory/bin/quorvel-claude-bridge

    static std::string shellQuoted(std::string_view text);
    static std::string script(const std::string& directory);
    static std::string command(const std::string& scriptPath, const std::optional<std::string>& fallback);

    // The status line's command classified; an unreadable file is none.
    static Installation installation(const std::string& settingsPath);
    static Installation classify(const nlohmann::json& settings);

    // The settings file as an object: an empty object when there is none,
    // none (unreadable settings) for anything that cannot be read or is not
    // one JSON object.
    static std::optional<nlohmann::json> readSettings(const std::string& path);

    // The new "statusLine" object: `base` (or {"padding": 0} without one)
    // with "type" "command" and the bridge command.
    static nlohmann::json statusLine(const std::optional<nlohmann::json>& base, const std::string& scriptPath,
                                     const std::optional<std::string>& fallback);

    // Installs (or repairs) the bridge for a bridge folder; none on success.
    static std::optional<Failure> install(const std::string& settingsPath, const std::string& directory);

    // The newest Claude Code report of the folders (files changed within the
    // last seven days), merged; none without any.
    static std::optional<ClaudeLimitReport> readReports(const std::vector<std::string>& directories,
                                                        Date now);
};

} // namespace QuorvelKit
