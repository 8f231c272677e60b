#pragma once
// Reading and writing a coding agent's JSON settings file (Claude Code's
// ~/.claude/settings.json) in place, keeping everything else the user has
// there. The write follows a symbolic link instead of replacing it, keeps a
// copy of the previous content beside the file, replaces the file
// atomically, and gives the copy and the new file the old file's mode from
// their first byte (0600 for a new file).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace QuorvelKit {

struct AgentSettingsFile {
    // A settings file is a few kilobytes; anything beyond this is not one.
    static constexpr std::size_t kSizeCap = std::size_t{16} << 20;
    // Settings nested deeper than this are refused as unreadable: writing
    // them back out would take memory and stack in proportion to the depth.
    static constexpr std::size_t kDepthLimit = 256;

    // The backup of "x/settings.json" is "x/settings.json.quorvel-backup",
    // named after the path the caller passed (a link's name, not its target's).
    static std::string backupPath(const std::string& path);

    // The settings as an object: an empty object when there is no file, none
    // for anything that cannot be read (not a regular file, too large, too
    // deep, not one JSON object). A number beyond a double's range reads as
    // an infinity of its sign, and a write keeps its bytes.
    static std::optional<nlohmann::json> read(const std::string& path);
    // The same rules on the file's bytes.
    static std::optional<nlohmann::json> decode(std::string_view bytes);

    // A new file is pretty-printed with sorted keys and "/" unescaped; an
    // existing one is edited (see `render`), so what the caller did not
    // change keeps its bytes. The first backup is kept: a later write never
    // replaces it, so the user's own file survives any number of switches.
    // An error text when a step failed; the user's file is then unchanged
    // (the write is atomic) unless only the final rename's aftermath failed.
    [[nodiscard]] static std::optional<std::string> write(const nlohmann::json& settings,
                                                          const std::string& path);

    // The text of `settings` written over `old`, the file's current text:
    // every value equal to the one at the same place in `old` keeps its
    // original bytes (a 23-digit integer stays as written, never a double's
    // rounding), members keep their order and layout, and only what changed
    // is written anew, pretty-printed at its place's indentation. Without a
    // readable object in `old`, the plain pretty-printed text. Throws what
    // the JSON writer throws for a value it cannot encode.
    static std::string render(const nlohmann::json& settings, std::string_view old);

    // Whether a decoded document nests deeper than `limit` (an array or
    // object inside another counts one level each).
    static bool nestsDeeperThan(const nlohmann::json& value, std::size_t limit);

    // The same write without the backup copy, for a text the caller built
    // (Codex's config.toml): links followed, folder created, the old mode
    // kept (0600 for a new file), replaced atomically.
    [[nodiscard]] static std::optional<std::string> writeText(std::string_view text, const std::string& path);

    // Reads a file of at most `cap` bytes. `missing` when there is none;
    // `failed` (with a reason) when it exists but cannot be read, is not a
    // regular file or is larger than the cap.
    enum class ReadStatus { ok, missing, failed };
    struct ReadResult {
        ReadStatus status = ReadStatus::missing;
        std::string bytes;
        std::string error;
    };
    static ReadResult readBytes(const std::string& path, std::size_t cap = 4u << 20);
};

} // namespace QuorvelKit
