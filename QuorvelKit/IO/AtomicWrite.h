#pragma once
// The one way files are written: whole, never patched in place. The bytes
// go to a temporary file in the same folder as the target, created with the
// final mode (so they are never readable by others), flushed to disk, and
// renamed over the target; the folder is flushed too. Killed at any moment,
// the target holds either its old or its new complete content.
//
// A target that is a symbolic link (dotfile set-ups) stays a link: the
// write goes to the file it points to. Stores that own their file refuse
// links instead: the new file then replaces the link itself, and what it
// pointed to is never touched.
#include "QuorvelKit/IO/FileRead.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit {

// Writes `bytes` to `path` with exactly `mode` (the umask does not apply).
// None on success, else one short sentence; the target is then unchanged.
// The folder must exist.
[[nodiscard]] std::optional<std::string> writeAtomically(const std::string& path, std::string_view bytes,
                                                         unsigned mode, Links links = Links::follow);

// The path that receives the content of `path`: links (chains and dangling
// ones too) followed; `path` itself when it is no link or does not exist.
// None with `error` set when a link cannot be read or loops.
[[nodiscard]] std::optional<std::string> resolveLinks(const std::string& path, std::string& error);

// Keeps the current content of `path` under the new name `aside` without
// removing it from `path` (a hard link, or a copy where the file system has
// none), so a later write over `path` never leaves the path empty. Never
// replaces an existing `aside`.
enum class KeepCopy { kept, taken, failed };
[[nodiscard]] KeepCopy keepCopy(const std::string& path, const std::string& aside);

// Removes the temporary files that writers of `path` left behind when they
// were killed: those named after a process that no longer runs. Returns
// how many went.
std::size_t removeStaleTemporaries(const std::string& path);

} // namespace QuorvelKit
