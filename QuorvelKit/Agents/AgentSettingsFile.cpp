#include "QuorvelKit/Agents/AgentSettingsFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvelKit {

namespace {

std::string failure(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links (also dangling ones and chains of them) to the
// path that receives the content.
std::optional<std::string> resolveLinks(const std::string& path, std::string& error) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0) {
            if (errno == ENOENT) return current;
            error = failure("Couldn't read", current, errno);
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) return current;
        char target[PATH_MAX];
        const ssize_t n = readlink(current.c_str(), target, sizeof target - 1);
        if (n < 0) {
            error = failure("Couldn't read the link", current, errno);
            return std::nullopt;
        }
        const std::string next(target, static_cast<std::size_t>(n));
        current = !next.empty() && next[0] == '/' ? next : parentOf(current) + "/" + next;
    }
    error = "Too many symbolic links at " + path;
    return std::nullopt;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

enum class FileRead { ok, missing, failed };

FileRead readFile(const std::string& path, std::string& out, int& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return errno == ENOENT ? FileRead::missing : FileRead::failed;
    }
    out.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            close(fd);
            return FileRead::failed;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return FileRead::ok;
}

} // namespace

std::string AgentSettingsFile::backupPath(const std::string& path) {
    return path + ".quorvel-backup";
}

std::optional<std::string> AgentSettingsFile::writeAtomically(const std::string& path, std::string_view bytes,
                                                              unsigned mode) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string folder = parentOf(path);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = folder + "/." + path.substr(path.rfind('/') + 1) + ".tmp-" +
               std::to_string(random() % 1000000000);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return failure("Couldn't create", temp, errno);
    }
    if (fd < 0) return "Couldn't create a temporary file in " + folder;
    // The creation mode passes through the umask: set the exact bits before
    // any byte is written.
    if (fchmod(fd, mode) != 0 || !writeAll(fd, bytes) || fsync(fd) != 0) {
        const int error = errno;
        close(fd);
        unlink(temp.c_str());
        return failure("Couldn't write", temp, error);
    }
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        return failure("Couldn't write", temp, error);
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        return failure("Couldn't replace", path, error);
    }
    return std::nullopt;
}

std::optional<std::string> AgentSettingsFile::writeText(std::string_view text, const std::string& path) {
    std::string error;
    const auto target = resolveLinks(path, error);
    if (!target) return error;
    std::error_code ec;
    std::filesystem::create_directories(parentOf(*target), ec);
    if (ec) return "Couldn't create the folder " + parentOf(*target) + ": " + ec.message();
    unsigned mode = 0600;
    struct stat st;
    if (stat(target->c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    else if (errno != ENOENT)
        return failure("Couldn't read", *target, errno);
    return writeAtomically(*target, text, mode);
}

AgentSettingsFile::ReadResult AgentSettingsFile::read(const std::string& path, std::size_t cap) {
    ReadResult result;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return result;
        result.status = ReadStatus::failed;
        result.error = failure("Couldn't read", path, errno);
        return result;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > cap) {
        close(fd);
        result.status = ReadStatus::failed;
        result.error = "Couldn't read " + path + ": not a regular file of a sensible size";
        return result;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.status = ReadStatus::failed;
            result.error = failure("Couldn't read", path, errno);
            close(fd);
            return result;
        }
        if (n == 0) break;
        result.bytes.append(buffer, std::size_t(n));
        if (result.bytes.size() > cap) {
            close(fd);
            result.status = ReadStatus::failed;
            result.bytes.clear();
            result.error = "Couldn't read " + path + ": the file is too large";
            return result;
        }
    }
    close(fd);
    result.status = ReadStatus::ok;
    return result;
}

std::optional<std::string> AgentSettingsFile::write(const nlohmann::json& settings, const std::string& path) {
    std::string error;
    const auto target = resolveLinks(path, error);
    if (!target) return error;
    std::error_code ec;
    std::filesystem::create_directories(parentOf(*target), ec);
    if (ec) return "Couldn't create the folder " + parentOf(*target) + ": " + ec.message();

    unsigned mode = 0600;
    std::string old;
    int readError = 0;
    switch (readFile(*target, old, readError)) {
    case FileRead::ok: {
        struct stat st;
        if (stat(target->c_str(), &st) != 0) return failure("Couldn't read", *target, errno);
        mode = st.st_mode & 07777;
        // The copy of what was there, with the same mode from its first byte.
        if (auto e = writeAtomically(backupPath(path), old, mode)) return e;
        break;
    }
    case FileRead::missing:
        break; // nothing to keep a copy of
    case FileRead::failed:
        return failure("Couldn't read", *target, readError);
    }

    std::string text;
    try {
        text = settings.dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        return std::string("Couldn't encode the settings: ") + e.what();
    }
    return writeAtomically(*target, text, mode);
}

} // namespace QuorvelKit
