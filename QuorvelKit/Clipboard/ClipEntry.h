#pragma once
// One recorded copy of the clipboard history and its stored JSON form.
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Base/RawValue.h"
#include "QuorvelKit/Base/UuidText.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace QuorvelKit {

enum class ClipKind : std::uint8_t { text, link, image, file };

inline constexpr std::array<ClipKind, 4> kClipKinds{ClipKind::text, ClipKind::link, ClipKind::image,
                                                    ClipKind::file};
template <> constexpr std::span<const ClipKind> allCases<ClipKind>() {
    return kClipKinds;
}
std::string_view raw(ClipKind kind);
// "Text", "Links", "Images", "Files".
std::string_view title(ClipKind kind);
// The symbol name the views draw for the kind.
std::string_view symbol(ClipKind kind);

struct ClipEntry {
    std::string id; // canonical upper-case UUID text
    ClipKind kind = ClipKind::text;
    // Text and links: the copied string as it came. Files: absolute paths,
    // one a line. Images: "Image <w>×<h>".
    std::string text;
    Date date;
    std::optional<std::string> app; // the active application's name when the copy was seen
    std::string signature;          // entries with equal signatures are one copy

    // The default signature is "<kind>:<text>".
    static ClipEntry make(std::string id, ClipKind kind, std::string text, Date date,
                          std::optional<std::string> app,
                          std::optional<std::string> signature = std::nullopt);

    // File entries: the paths, empty lines dropped. Other kinds: none.
    std::vector<std::string> filePaths() const;

    friend bool operator==(const ClipEntry&, const ClipEntry&) = default;

    nlohmann::json toJson() const;
    static std::optional<ClipEntry> fromJson(const nlohmann::json& value);
};

// The whole history file: one JSON array of entries. Any entry that fails
// fails the whole list.
struct ClipHistoryFile {
    static std::optional<std::vector<ClipEntry>> decode(std::string_view bytes);
    static std::string encode(const std::vector<ClipEntry>& entries);
};

} // namespace QuorvelKit
