#pragma once
// Bounded reads of what has no trustworthy size: files whose size the
// kernel makes up (/proc) and streams read to their end up to a cap.
#include <cstddef>
#include <optional>
#include <string>

namespace QuorvelKit {

// The whole file at `path` (also one whose size the kernel makes up, as in
// /proc). None when it cannot be read or holds more than `cap` bytes.
std::optional<std::string> readFileCapped(const std::string& path, std::size_t cap);

// Reads `fd` to its end. None when reading fails or more than `cap` bytes
// arrive (what is beyond the cap is left unread).
std::optional<std::string> readAllCapped(int fd, std::size_t cap);

} // namespace QuorvelKit
