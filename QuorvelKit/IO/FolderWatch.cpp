/*
 * Turns raw inotify records into full file paths and a list of new folders. `add` maps each watch
 * descriptor to its path and depth, and `drain` looks records up in that map to rebuild the paths.
 * A shared flag drops on a failed `add`, a queue overflow or a watched folder that vanished. Only
 * `restart` raises it again, so each `drain` until then asks for a relist.
 */
#include "QuorvelKit/IO/FolderWatch.h"

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include <sys/inotify.h>
#include <unistd.h>

namespace QuorvelKit {

namespace {

// IN_ONLYDIR and IN_DONT_FOLLOW make `add` fail on a plain file or a symbolic link; IN_EXCL_UNLINK
// stops notices for files already unlinked but still held open.
constexpr std::uint32_t kFolderEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_MOVED_TO |
                                        IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF |
                                        IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

} // namespace

FolderWatch::FolderWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0) close(fd_);
}

void FolderWatch::restart() {
    // A new descriptor drops every watch and every queued notice at once.
    if (fd_ >= 0) close(fd_);
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    watches_.clear();
    complete_ = true;
}

bool FolderWatch::add(const std::string& folder, int depth) {
    if (fd_ < 0) return false;
    const int wd = inotify_add_watch(fd_, folder.c_str(), kFolderEvents);
    if (wd < 0) {
        complete_ = false;
        return false;
    }
    // Adding the same folder again yields the same descriptor, so its entry is overwritten, not
    // doubled.
    watches_[wd] = Watched{folder, depth};
    return true;
}

FolderWatch::Changes FolderWatch::drain() {
    Changes changes;
    if (fd_ < 0) {
        changes.relist = true;
        return changes;
    }
    std::unordered_set<std::string> seen;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break; // EAGAIN: nothing more queued
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof(inotify_event);
            // Records vary in length, since `len` counts the name with its padding NULs; `at` has
            // to move on before any `continue` below, or the loop would see the same record
            // forever.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                complete_ = false;
                continue;
            }
            const auto it = watches_.find(event.wd);
            if (it == watches_.end()) continue; // a watch dropped by restart()
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                // The folder is gone or elsewhere: paths under it are stale.
                complete_ = false;
                continue;
            }
            if (event.len == 0) continue;
            const std::string path = it->second.path + "/" + std::string(name, strnlen(name, event.len));
            if (event.mask & IN_ISDIR) {
                if (event.mask & (IN_CREATE | IN_MOVED_TO))
                    changes.folders.emplace_back(path, it->second.depth + 1);
                else if (event.mask & IN_MOVED_FROM)
                    complete_ = false; // its watches now name old paths
                continue;
            }
            if (event.mask & (IN_DELETE | IN_MOVED_FROM)) continue; // what was read stays read
            if (seen.insert(path).second) changes.files.push_back(path);
        }
    }
    // `complete()` is also false while nothing is watched, so a drain before the first `add` asks
    // for a listing.
    changes.relist = !complete();
    return changes;
}

} // namespace QuorvelKit
