/*
 * Chunks are counted as they arrive, and the size that fstat reports is not consulted; the path
 * version opens and closes its descriptor, while the stream version leaves it open for its caller.
 */
#include "QuorvelKit/IO/CappedRead.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvelKit {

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
        // Exactly `cap` bytes pass: with a cap of 10, chunks of 6 and 4 are returned, 6 and 5 give
        // none.
        if (out.size() + std::size_t(n) > cap) return std::nullopt;
        out.append(buffer, std::size_t(n));
    }
}

} // namespace QuorvelKit
