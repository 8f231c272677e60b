#pragma once
// The text-to-speech key as the command line takes it from standard input:
// one line, at most 4 KiB, trimmed of white space at both ends. A key goes
// into an HTTP header, so a line holding a control character (a line break,
// a NUL, an escape) or bytes that are not UTF-8 is refused rather than
// stored.
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit::VoiceKeyLine {

inline constexpr std::size_t kMaxBytes = 4096;

// One line of `in` without its line ending ("\n" or "\r\n"); what was read
// when the input ends first. Nothing once the line runs past `maxBytes`
// (reading stops there).
std::optional<std::string> read(std::istream& in, std::size_t maxBytes = kMaxBytes);

// The key a line holds, by the check every key and token goes through
// (KeyText::key): trimmed, and nothing when empty, not UTF-8, or holding a
// control character.
std::optional<std::string> key(std::string_view line);

} // namespace QuorvelKit::VoiceKeyLine
