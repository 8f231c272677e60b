/*
 * Reads file or stream content into memory within a bound set by the caller. The tail reader takes
 * its start and length from the size fstat reports, whereas the capped readers count bytes until
 * the input ends. The functions given a path close their descriptor on each return; the one given
 * a descriptor leaves it open.
 */
#include "QuorvelKit/IO/ReadTail.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvelKit {

std::optional<std::string> readTail(const std::string& path, std::size_t maxBytes) {
    // Non-blocking open: a named pipe in the transcript's place must not hang the hook.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    const off_t size = st.st_size;
    // With `maxBytes` 300, a 1000-byte file is read from offset 700 and a 200-byte file from 0;
    // the tail can begin in the middle of a line.
    const off_t from = size >= off_t(maxBytes) ? size - off_t(maxBytes) : 0;
    if (lseek(fd, from, SEEK_SET) < 0) {
        close(fd);
        return std::nullopt;
    }
    std::string out;
    out.resize(std::size_t(size - from));
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return std::nullopt;
        }
        if (n == 0) break; // the file shrank meanwhile
        got += std::size_t(n);
    }
    close(fd);
    // Drops the zero bytes `resize` put in for whatever was not read. A file that reports size 0
    // ends as none here, not as an empty string.
    out.resize(got);
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> readFileCapped(const std::string& path, std::size_t cap) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    auto out = readAllCapped(fd, cap);
    close(fd);
    return out;
}

std::optional<std::string> readAllCapped(int fd, std::size_t cap) {
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) return out;
        if (out.size() + std::size_t(n) > cap) return std::nullopt;
        out.append(buffer, std::size_t(n));
    }
}

} // namespace QuorvelKit
