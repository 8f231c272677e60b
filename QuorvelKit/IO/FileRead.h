#pragma once
// Reading files that other programs write (agent logs and settings, report
// files, our own stores that a user may have edited). Only regular files
// are read, links are followed, and every read stops at a cap the caller
// chooses: a FIFO, a device or a runaway file never blocks or exhausts the
// reader. Opening never blocks either (a FIFO is refused before any read).
#include <cstdint>
#include <string>

namespace QuorvelKit {

struct FileRead {
    enum class Status : std::uint8_t {
        ok,
        missing,    // no file at the path (or a dangling link)
        notRegular, // a folder, FIFO, socket or device (or a link, when links are refused)
        tooLarge,   // more bytes than the cap allows
        unreadable, // any other failure; `error` holds the errno
    };
    Status status = Status::unreadable;
    std::string bytes; // the content when ok, empty otherwise
    int error = 0;

    bool ok() const { return status == Status::ok; }
    bool missing() const { return status == Status::missing; }
    // One short sentence for a log or the user.
    std::string reason(const std::string& path) const;
};

// Whether a symbolic link at the path itself is followed. A store's own
// file is never a link it made: `refuse` reports one as notRegular (with
// `error` ELOOP) without opening what it points to.
enum class Links : std::uint8_t { follow, refuse };

// The whole file when it is a regular file of at most `cap` bytes.
[[nodiscard]] FileRead readFile(const std::string& path, std::size_t cap, Links links = Links::follow);

// The last `maxBytes` bytes of a regular file (all of it when smaller).
[[nodiscard]] FileRead readTail(const std::string& path, std::size_t maxBytes);

} // namespace QuorvelKit
