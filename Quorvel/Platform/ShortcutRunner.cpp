/*
 * Lists the executable files of one folder and runs one of them, collecting its output. A run
 * begins with a fresh listing, so the folder and file checks apply to it too, then starts the
 * program with two pipes, reads both until they end and finally collects the exit status. The
 * object holds just the folder and the output cap, and neither changes after construction.
 * Failures are returned as text in the result.
 */
#include "Quorvel/Platform/ShortcutRunner.h"

#include "Quorvel/Foundation/AppSupport.h"
#include "QuorvelKit/Shortcuts/ShortcutNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace Quorvel {

namespace {

using QuorvelKit::ShortcutNames::acceptable;

// Owns one descriptor, with -1 for none. Copying is disabled because two owners would close the
// same number twice, and by then it could belong to another file.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

std::string errorText(int code) {
    return std::strerror(code);
}

// Reads what is there into `kept` up to `cap`, dropping the rest; false at
// the end of the pipe or on an error.
bool drain(int fd, std::string& kept, std::size_t cap) {
    // Reads until the pipe is empty, so `fd` must be non-blocking; otherwise the read would wait
    // here while the other pipe fills up.
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            // With a cap of 10 and 8 bytes kept, a read of 5 adds 2 and drops 3. The comparison
            // keeps the unsigned subtraction from wrapping.
            const auto room = cap > kept.size() ? cap - kept.size() : 0;
            kept.append(buffer.data(), std::min<std::size_t>(room, static_cast<std::size_t>(n)));
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

} // namespace

ShortcutRunner::ShortcutRunner(std::string folder, std::size_t outputCap)
    : folder_(std::move(folder)), cap_(outputCap) {}

std::string ShortcutRunner::defaultFolder() {
    return (appSupportDirectory() + QStringLiteral("/Shortcuts")).toStdString();
}

// Makes one level only, so a missing parent gives false. A directory that already exists is
// accepted with its mode unchanged.
bool ShortcutRunner::ensureFolder() const {
    if (::mkdir(folder_.c_str(), 0700) == 0) return true;
    struct stat st {};
    return errno == EEXIST && ::stat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

ShortcutListing ShortcutRunner::list() const {
    ShortcutListing listing;
    // The folder is opened once, and the checks and the reading use this descriptor, so they
    // concern the same directory even if the path is replaced meanwhile.
    Fd dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) {
        if (errno == ENOENT) {
            listing.ok = true; // no folder yet: no shortcuts yet
            return listing;
        }
        listing.error = errno == ENOTDIR ? "The Shortcuts folder is not a folder."
                                         : "Couldn't open the Shortcuts folder: " + errorText(errno) + ".";
        return listing;
    }
    struct stat st {};
    if (::fstat(dir.fd, &st) != 0) {
        listing.error = "Couldn't open the Shortcuts folder: " + errorText(errno) + ".";
        return listing;
    }
    // Anyone who can put a file here could have it run as this user.
    if (st.st_uid != ::getuid()) {
        listing.error = "The Shortcuts folder belongs to another user, so it is not used.";
        return listing;
    }
    // Mode 0755 passes; 0775 is refused for its group write bit.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        listing.error = "Other users can change the Shortcuts folder, so it is not used.";
        return listing;
    }
    // On success the stream takes over the descriptor and closedir() closes it, so `dir` has to
    // let go; on failure `dir` still closes it.
    DIR* stream = ::fdopendir(dir.fd);
    if (!stream) {
        listing.error = "Couldn't open the Shortcuts folder: " + errorText(errno) + ".";
        return listing;
    }
    dir.fd = -1; // owned by the stream now
    while (const dirent* entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        if (!acceptable(name)) continue;
        struct stat file {};
        // Links are followed, so a link to a regular file is listed and a dangling one is skipped.
        if (::fstatat(::dirfd(stream), name.c_str(), &file, 0) != 0 || !S_ISREG(file.st_mode)) continue;
        // Asks for the effective user, where the default would be the real one.
        if (::faccessat(::dirfd(stream), name.c_str(), X_OK, AT_EACCESS) != 0) continue;
        listing.names.push_back(name);
    }
    ::closedir(stream);
    listing.names = QuorvelKit::ShortcutNames::sorted(std::move(listing.names));
    listing.ok = true;
    return listing;
}

ShortcutExec ShortcutRunner::run(const std::string& name) const {
    ShortcutExec result;
    // Only a name the folder lists now may run: no path pieces, nothing the
    // listing would leave out, and the folder's ownership checked again.
    const ShortcutListing listing = list();
    if (!listing.ok) {
        result.error = listing.error;
        return result;
    }
    if (std::find(listing.names.begin(), listing.names.end(), name) == listing.names.end()) {
        result.error = "No shortcut is called " + name + ".";
        return result;
    }
    const std::string path = folder_ + "/" + name;

    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    // Close-on-exec keeps programs started elsewhere in the process from inheriting a write end,
    // which would hold back the end of the pipe.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        result.error = errorText(errno);
        return result;
    }
    Fd outRead(out[0]), outWrite(out[1]);
    if (::pipe2(err, O_CLOEXEC) != 0) {
        result.error = errorText(errno);
        return result;
    }
    Fd errRead(err[0]), errWrite(err[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order added: the pipes must be copied to 1 and 2, copies that survive
    // the exec, before everything from 3 up is closed.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 1);
    posix_spawn_file_actions_adddup2(&actions, errWrite.fd, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // An exec keeps blocked and ignored signals as they are, so the mask is emptied and the
    // default handling restored for the shortcut.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string argv0 = path;
    char* argv[] = {argv0.data(), nullptr};
    pid_t pid = -1;
    // Returns the error number itself instead of setting errno.
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's write ends must be closed before reading, or the pipes would never report their
    // end and the loop below would not finish.
    outWrite.reset();
    errWrite.reset();
    if (spawned != 0) {
        result.error = errorText(spawned);
        return result;
    }

    ::fcntl(outRead.fd, F_SETFL, O_NONBLOCK);
    ::fcntl(errRead.fd, F_SETFL, O_NONBLOCK);
    std::string output, error;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        // poll() skips a negative descriptor, so a finished pipe no longer wakes the loop while
        // the other is still open.
        pollfd fds[2] = {{outOpen ? outRead.fd : -1, POLLIN, 0}, {errOpen ? errRead.fd : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Any event counts, not just POLLIN: a hang-up can arrive alone, and the read is what
        // finds the end.
        if (outOpen && fds[0].revents != 0) outOpen = drain(outRead.fd, output, cap_);
        if (errOpen && fds[1].revents != 0) errOpen = drain(errRead.fd, error, cap_);
    }
    // Closed before waiting, so that if poll() failed, a program still writing gets an error
    // instead of blocking on a full pipe.
    outRead.reset();
    errRead.reset();

    int status = 0;
    // Also reaps the child, which would otherwise remain a zombie.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            status = -1;
            break;
        }
    }
    // An exit code of 3 gives 3; a program killed by signal 9 gives 137.
    if (status == -1)
        result.status = -1;
    else if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.status = 128 + WTERMSIG(status);
    else
        result.status = -1;
    // Decoded after capping, since the cut can fall inside a multi-byte character. A program that
    // succeeds may still write to standard error, so success is told by the status, not by an
    // empty error.
    result.output = QuorvelKit::ShortcutNames::decoded(output);
    result.error = QuorvelKit::ShortcutNames::decodedTrimmed(error);
    return result;
}

} // namespace Quorvel
