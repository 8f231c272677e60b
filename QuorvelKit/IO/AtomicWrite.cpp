/*
 * Replaces files so that a reader of the path finds either the old content or the complete new
 * one. writeAtomically() fills a temporary file beside the target, syncs it and renames it over
 * the target; keepCopy() can first give the present content a second name. Both go through
 * resolveLinks(), so a symbolic link stays in place and the file behind it is handled, unless the
 * writer is told not to follow. Temporary names carry the process id, by which
 * removeStaleTemporaries() recognises leftovers of processes that have ended.
 */
#include "QuorvelKit/IO/AtomicWrite.h"

#include "QuorvelKit/IO/FileRead.h"
#include "QuorvelKit/IO/UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvelKit {

namespace {

// A copy kept aside where hard links are missing is read whole first.
constexpr std::size_t kCopyCap = std::size_t{1} << 30;

std::string failure(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

// "notes" gives ".", "/notes" gives "/" and "/a/notes" gives "/a", so the result can always be
// opened as a folder.
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// write() may take only part of the bytes, so the written part is cut off and the loop goes on
// with the rest. On false, errno still holds the cause.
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

// A new or renamed entry belongs to the folder, so syncing the file alone does not secure its
// name. Failure is ignored here, as the file itself is already in place.
void syncFolder(const std::string& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

// The temporary files of a target carry the writer's process id, so that
// the ones of a writer that was killed can be told from those of a writer
// still at work: ".<name>.tmp-<pid>-<n>" (earlier versions left
// "<name>.tmp-<pid>-<n>").
std::string temporaryPrefix(const std::string& name) {
    return "." + name + ".tmp-";
}

// The process id in a temporary file's name, or 0 when the name is none of
// `name`'s temporaries.
pid_t writerOf(std::string_view entry, const std::string& name) {
    const std::string hidden = temporaryPrefix(name);
    const std::string_view plain = std::string_view(hidden).substr(1);
    if (entry.starts_with(hidden))
        entry.remove_prefix(hidden.size());
    else if (entry.starts_with(plain))
        entry.remove_prefix(plain.size());
    else
        return 0;
    long pid = 0;
    std::size_t i = 0;
    // The limit stops the number before it could exceed an int. A digit left over then stands
    // where the "-" must be, and the name is rejected. ".a.tmp-412-0" gives 412 for the name "a".
    for (; i < entry.size() && entry[i] >= '0' && entry[i] <= '9' && pid < INT_MAX / 10; ++i)
        pid = pid * 10 + (entry[i] - '0');
    if (i == 0 || i >= entry.size() || entry[i] != '-' || pid <= 0) return 0;
    return static_cast<pid_t>(pid);
}

std::size_t sweep(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    std::size_t removed = 0;
    const pid_t self = ::getpid();
    while (const dirent* e = ::readdir(dir)) {
        const pid_t writer = writerOf(e->d_name, name);
        // Files of this very process are left alone, since another thread may be writing one now.
        if (writer == 0 || writer == self) continue;
        // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone proves
        // that it is gone; a refusal for lack of permission means it is there.
        if (::kill(writer, 0) == 0 || errno != ESRCH) continue; // still running (or not ours to ask)
        const std::string path = folder + "/" + e->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace

std::optional<std::string> resolveLinks(const std::string& path, std::string& error) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            // A missing file is a valid result: it is the name to be created, also when a link
            // points to it.
            if (errno == ENOENT) return current;
            error = failure("Couldn't read", current, errno);
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) return current;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
        if (n < 0) {
            error = failure("Couldn't read the link", current, errno);
            return std::nullopt;
        }
        const std::string next(target, static_cast<std::size_t>(n));
        // A relative target counts from the folder of the link, not from the working directory: a
        // link /a/b to "c" leads to /a/c.
        current = !next.empty() && next[0] == '/' ? next : folderOf(current) + "/" + next;
    }
    error = "Too many symbolic links at " + path;
    return std::nullopt;
}

std::optional<std::string> writeAtomically(const std::string& path, std::string_view bytes, unsigned mode,
                                           Links links) {
    std::string error;
    const auto target = links == Links::follow ? resolveLinks(path, error) : std::optional<std::string>(path);
    if (!target) return error;
    const std::string folder = folderOf(*target);
    // The temporary file lies in the target's own folder because rename() cannot move a file
    // between file systems.
    const std::string prefix =
        folder + "/" + temporaryPrefix(nameOf(*target)) + std::to_string(::getpid()) + "-";
    static std::atomic<unsigned> counter{0};

    std::string temp;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        temp = prefix + std::to_string(counter++);
        // O_EXCL makes open() fail when the name exists, so no other file is overwritten. Only
        // that case tries the next number; any other error ends the write at once.
        fd.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode & 07777));
        if (!fd && errno != EEXIST) return failure("Couldn't create", temp, errno);
    }
    if (!fd) return "Couldn't create a temporary file in " + folder;
    // The creation mode passes through the umask: set the exact bits before
    // any byte is written.
    if (::fchmod(fd.get(), mode & 07777) != 0 || !writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 ||
        !fd.close()) {
        // Saved before the cleanup, whose own calls may change errno.
        const int e = errno;
        fd.reset();
        ::unlink(temp.c_str());
        return failure("Couldn't write", temp, e);
    }
    // Comes only after the bytes are synced and the descriptor is closed; renamed earlier, the
    // target could be left incomplete by a crash.
    if (::rename(temp.c_str(), target->c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return failure("Couldn't replace", *target, e);
    }
    syncFolder(folder);
    return std::nullopt;
}

KeepCopy keepCopy(const std::string& path, const std::string& aside) {
    std::string error;
    const auto source = resolveLinks(path, error);
    if (!source) return KeepCopy::failed;
    // A hard link copies no bytes and fails if `aside` exists. A later writeAtomically() puts a
    // new file under the old name, so `aside` keeps the old content; writing into the file in
    // place would change both.
    if (::link(source->c_str(), aside.c_str()) == 0) {
        syncFolder(folderOf(aside));
        return KeepCopy::kept;
    }
    if (errno == EEXIST) return KeepCopy::taken;
    // These errors mean that a link cannot be made here, for example across file systems, and lead
    // to the copy below. All others are final.
    if (errno != EXDEV && errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return KeepCopy::failed;
    // No hard link possible here: a copy of the bytes with the same mode.
    struct stat st {};
    if (::stat(source->c_str(), &st) != 0) return KeepCopy::failed;
    const FileRead read = readFile(*source, kCopyCap);
    if (!read.ok()) return KeepCopy::failed;
    UniqueFd fd(
        ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, st.st_mode & 07777));
    if (!fd) return errno == EEXIST ? KeepCopy::taken : KeepCopy::failed;
    if (::fchmod(fd.get(), st.st_mode & 07777) != 0 || !writeAll(fd.get(), read.bytes) ||
        ::fsync(fd.get()) != 0 || !fd.close()) {
        // Removes the partial copy, which would otherwise pass for a kept one and make the next
        // call report `taken`.
        fd.reset();
        ::unlink(aside.c_str());
        return KeepCopy::failed;
    }
    syncFolder(folderOf(aside));
    return KeepCopy::kept;
}

std::size_t removeStaleTemporaries(const std::string& path) {
    std::size_t removed = sweep(folderOf(path), nameOf(path));
    std::string error;
    // A write that follows links leaves its temporaries beside the link's target, so a target in
    // another folder is swept too. If the link cannot be resolved, the first sweep's count still
    // stands.
    if (const auto target = resolveLinks(path, error); target && folderOf(*target) != folderOf(path))
        removed += sweep(folderOf(*target), nameOf(*target));
    return removed;
}

} // namespace QuorvelKit
