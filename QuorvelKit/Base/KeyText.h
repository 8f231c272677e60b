#pragma once
// Keys and tokens that go into HTTP headers: service keys the user pastes,
// sign-in tokens a server hands over. A header value ends at the first line
// break, so a value holding one would add a header line of its own; every
// such value is checked here, when it is saved and again when it is sent.
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit::KeyText {

// The key a pasted text holds: the text trimmed of Unicode white space at
// both ends; nothing when that is empty, is not UTF-8, or holds a control
// character (a line break, a tab, a NUL, an escape, a C1 control) inside.
std::optional<std::string> key(std::string_view text);

// Whether the bytes may stand in an HTTP header value: no byte below 0x20
// (CR, LF, NUL, tab, escape, ...) and no DEL. Says nothing else about them.
bool fitsHeader(std::string_view value);

} // namespace QuorvelKit::KeyText
