#pragma once
// The desktop's list of default applications (mimeapps.list): a key file of
// "[Group]" header lines and "type=desktop-id;..." lines that other programs
// write too. It is edited as bytes, line by line: every line the edit does
// not mean to change keeps its bytes, also text that is not UTF-8 and
// carriage returns before the line feeds.
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit::MimeAppsList {

inline constexpr std::string_view kDefaultsGroup = "[Default Applications]";

// `list` with `desktopId` as the default for `mimeType`: in the last
// "[Default Applications]" group the type's lines are replaced by
// "type=id", or that line is added at the group's end; without the group,
// the group and the line are added at the end of the list. Lines added end
// as the list's lines do (CRLF when its first line does, else LF).
std::string withDefault(std::string_view list, std::string_view mimeType, std::string_view desktopId);

// The first desktop id the last "[Default Applications]" group names for
// `mimeType` (its last line for the type), or none.
std::optional<std::string> defaultFor(std::string_view list, std::string_view mimeType);

} // namespace QuorvelKit::MimeAppsList
