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

    // The same write without the backup copy, for a text the caller built
    // (Codex's config.toml): links followed, folder created, the old mode
    // kept (0600 for a new file), replaced atomically.
    static std::optional<std::string> writeText(std::string_view text, const std::string& path);

    // Reads a file of at most `cap` bytes. `missing` when there is none;
    // `failed` (with a reason) when it exists but cannot be read, is not a
    // regular file or is larger than the cap.
    enum class ReadStatus { ok, missing, failed };
    struct ReadResult {
        ReadStatus status = ReadStatus::missing;
        std::string bytes;
        std::string error;
    };
    static ReadResult read(const std::string& path, std::size_t cap = 4u << 20);

    // Writes `bytes` to `path` through a temporary file in the same folder
    // created with `mode`, synced and renamed over it.
    static std::optional<std::string> writeAtomically(const std::string& path, std::string_view bytes,
                                                      unsigned mode);
};

} // namespace QuorvelKit
