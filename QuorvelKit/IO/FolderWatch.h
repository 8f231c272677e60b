#pragma once
// Change notices for a tree of folders (Linux inotify), so that a reader of
// many files can look only at the files that changed since it last looked
// instead of asking the kernel about every file each time.
//
// The caller adds each folder as it lists it (before reading its entries,
// so nothing written during the listing is missed) and later drains the
// notices. Whenever the notices cannot be trusted (the kernel's queue
// overflowed, a watched folder was removed or moved, a watch could not be
// set) `drain` asks for a full listing, after which the caller calls
// `restart` and lists everything again.
//
// Not thread-safe; owns one inotify descriptor.
#include <string>
#include <unordered_map>
#include <vector>

namespace QuorvelKit {

class FolderWatch {
public:
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // False when the system gives no notices (no inotify, or out of
    // instances): the caller lists everything every time.
    bool usable() const { return fd_ >= 0; }
    // Drops every watch, for a fresh full listing.
    void restart();
    // Watches one folder, `depth` levels below the root. False when the watch
    // could not be set; the tree is then incomplete until the next restart.
    bool add(const std::string& folder, int depth);
    // True while every listed folder is watched and no notice was lost.
    bool complete() const { return usable() && complete_ && !watches_.empty(); }

    struct Changes {
        // The paths of files written, created, moved in or touched, in order
        // of their first notice, each once.
        std::vector<std::string> files;
        // Folders created or moved into a watched folder, with their depth:
        // to be listed (and added) now.
        std::vector<std::pair<std::string, int>> folders;
        // The notices were incomplete: list everything after restart().
        bool relist = false;
    };
    // Everything noticed since the last call, without waiting.
    Changes drain();

private:
    int fd_ = -1;
    bool complete_ = true;
    struct Watched {
        std::string path;
        int depth = 0;
    };
    std::unordered_map<int, Watched> watches_;
};

} // namespace QuorvelKit
