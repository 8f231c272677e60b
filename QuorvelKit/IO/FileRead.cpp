#include "QuorvelKit/IO/FileRead.h"

#include "QuorvelKit/IO/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace QuorvelKit {

namespace {

FileRead failed(FileRead::Status status, int error = 0) {
    FileRead r;
    r.status = status;
    r.error = error;
    return r;
}

// Opens a regular file for reading, or says why not. O_NONBLOCK keeps the
// open of a FIFO without a writer from waiting forever; it has no effect on
// reads of regular files.
FileRead openRegular(const std::string& path, UniqueFd& fd, struct stat& st, Links links = Links::follow) {
    const int noFollow = links == Links::refuse ? O_NOFOLLOW : 0;
    fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | noFollow));
    if (!fd) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return failed(FileRead::Status::missing, error);
        if (error == EISDIR || error == ENXIO || (noFollow && error == ELOOP))
            return failed(FileRead::Status::notRegular, error);
        return failed(FileRead::Status::unreadable, error);
    }
    if (::fstat(fd.get(), &st) != 0) return failed(FileRead::Status::unreadable, errno);
    if (!S_ISREG(st.st_mode)) return failed(FileRead::Status::notRegular);
    FileRead r;
    r.status = FileRead::Status::ok;
    return r;
}

// Reads from `offset` until the end of the file or until more than `cap`
// bytes came (the file may grow while it is read): then too large, or, for
// a tail, the first `cap` bytes.
FileRead readFrom(const UniqueFd& fd, std::uint64_t offset, std::size_t sizeHint, std::size_t cap,
                  bool truncate) {
    FileRead r;
    r.status = FileRead::Status::ok;
    const std::size_t limit = truncate || cap == SIZE_MAX ? cap : cap + 1;
    r.bytes.resize(std::min(sizeHint + 1, limit));
    std::size_t got = 0;
    for (;;) {
        if (got == r.bytes.size()) {
            if (got >= limit) break;
            r.bytes.resize(std::min(limit, std::max<std::size_t>(got * 2, 65536)));
        }
        const ssize_t n =
            ::pread(fd.get(), r.bytes.data() + got, r.bytes.size() - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(FileRead::Status::unreadable, errno);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > cap) return failed(FileRead::Status::tooLarge);
    r.bytes.resize(got);
    return r;
}

} // namespace

std::string FileRead::reason(const std::string& path) const {
    switch (status) {
    case Status::ok:
        return {};
    case Status::missing:
        return "There is no file at " + path + ".";
    case Status::notRegular:
        return error == ELOOP ? path + " is a symbolic link." : path + " is not a regular file.";
    case Status::tooLarge:
        return path + " is too large to read.";
    case Status::unreadable:
        return "Couldn't read " + path + ": " + std::strerror(error) + ".";
    }
    return {};
}

FileRead readFile(const std::string& path, std::size_t cap, Links links) {
    UniqueFd fd;
    struct stat st {};
    if (FileRead opened = openRegular(path, fd, st, links); !opened.ok()) return opened;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > cap) return failed(FileRead::Status::tooLarge);
    return readFrom(fd, 0, static_cast<std::size_t>(size), cap, false);
}

FileRead readTail(const std::string& path, std::size_t maxBytes) {
    UniqueFd fd;
    struct stat st {};
    if (FileRead opened = openRegular(path, fd, st); !opened.ok()) return opened;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t start = size > maxBytes ? size - maxBytes : 0;
    // Bytes appended meanwhile are left for the next read.
    return readFrom(fd, start, static_cast<std::size_t>(size - start), maxBytes, true);
}

} // namespace QuorvelKit
