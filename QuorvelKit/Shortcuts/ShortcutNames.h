#pragma once
// The user's shortcuts by name: which folder entries count as shortcuts,
// their order, the search over them, the grid's sections and columns, and
// each tile's symbol and hue. Pure functions; the folder is read elsewhere.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit::ShortcutNames {

// A file name that may stand for a shortcut: not empty, not hidden (no
// leading "."), valid UTF-8 without control characters, no "/".
bool acceptable(std::string_view fileName);
// ICU collation in the given locale ("en_US"): "apple" < "Banana" < "cherry".
std::vector<std::string> sorted(std::vector<std::string> names, std::string_view locale = "en_US");

// The names that contain the query (trimmed of spaces and tabs), ignoring
// case; every name when the trimmed query is empty. Order kept.
std::vector<std::string> filtered(const std::vector<std::string>& names, std::string_view query);

struct Sections {
    std::vector<std::string> pinned; // in the order of pinning
    std::vector<std::string> others; // in the list's order
    friend bool operator==(const Sections&, const Sections&) = default;
};
Sections sections(const std::vector<std::string>& shown, const std::vector<std::string>& pins);

// Grid columns for a tool area `width` points wide: (width + 8) / 178,
// truncated, kept within 2...4.
int columns(double width);

// The symbol name of the first keyword that begins a word of the name;
// none when no keyword does.
std::optional<std::string_view> symbol(std::string_view name);
// The name's first character in upper case, "?" for an empty name.
std::string initial(std::string_view name);
// The hue of a name's tile, 0...359, the same on every run.
int hue(std::string_view name);

// The text shown when listing failed: the error, or the exit status.
std::string failureText(int status, std::string_view error);

// Output bytes as text: invalid UTF-8 becomes U+FFFD.
std::string decoded(std::string_view bytes);
// Trimmed of white space and line breaks at both ends.
std::string decodedTrimmed(std::string_view bytes);

} // namespace QuorvelKit::ShortcutNames
