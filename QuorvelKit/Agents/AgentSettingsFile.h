#pragma once
// Reading and writing a coding agent's JSON settings file (Claude Code's
// ~/.claude/settings.json) in place, keeping everything else the user has
// there. The write follows a symbolic link instead of replacing it, keeps a
// copy of the previous content beside the file, replaces the file
// atomically, and gives the copy and the new file the old file's mode from
// their first byte (0600 for a new file).
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace QuorvelKit {

struct AgentSettingsFile {
    // The backup of "x/settings.json" is "x/settings.json.quorvel-backup",
    // named after the path the caller passed (a link's name, not its target's).
    static std::string backupPath(const std::string& path);

    // Pretty-printed with sorted keys and "/" unescaped. An error text when
    // a step failed; the user's file is then unchanged (the write is
    // atomic) unless only the final rename's aftermath failed.
    static std::optional<std::string> write(const nlohmann::json& settings, const std::string& path);

    // Writes `bytes` to `path` through a temporary file in the same folder
    // created with `mode`, synced and renamed over it.
    static std::optional<std::string> writeAtomically(const std::string& path, std::string_view bytes,
                                                      unsigned mode);
};

} // namespace QuorvelKit
