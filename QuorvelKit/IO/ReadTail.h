#pragma once
// Bounded reads of outside files and streams: the end of a log that may be
// large, and a stream read to its end up to a cap.
#include <cstddef>
#include <optional>
#include <string>

namespace QuorvelKit {

// The last `maxBytes` of the file at exactly `path` (no tilde expansion),
// or the whole file when it is shorter. None when it cannot be opened, is
// not a regular file, cannot be read or is empty.
std::optional<std::string> readTail(const std::string& path, std::size_t maxBytes);

// The whole file at `path` (also one whose size the kernel makes up, as in
// /proc). None when it cannot be read or holds more than `cap` bytes.
std::optional<std::string> readFileCapped(const std::string& path, std::size_t cap);

// Reads `fd` to its end. None when reading fails or more than `cap` bytes
// arrive (what is beyond the cap is left unread).
std::optional<std::string> readAllCapped(int fd, std::size_t cap);

} // namespace QuorvelKit
