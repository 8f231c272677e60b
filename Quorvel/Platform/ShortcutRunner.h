#pragma once
// The user's shortcuts are executable files in one folder of their own
// ($XDG_DATA_HOME/Quorvel/Shortcuts); a shortcut's name is its file name.
// Listing reads that folder; running starts the listed file by its absolute
// path with no arguments and no shell, standard input from /dev/null, and
// drains both output pipes together so the program can never stall on a
// full pipe; what passes the cap is read and dropped. Both calls block:
// run them off the main thread.
#include <cstddef>
#include <string>
#include <vector>

namespace Quorvel {

struct ShortcutExec {
    // The exit status; 128 + the signal for a program killed by one; -1 when
    // it could not be started.
    int status = -1;
    std::string output; // standard output as UTF-8 (invalid bytes replaced), not trimmed
    std::string error;  // standard error, trimmed; or why it could not start
};

struct ShortcutListing {
    bool ok = false;
    std::vector<std::string> names; // collated; empty when the folder does not exist
    std::string error;              // a sentence for the user when !ok
};

class ShortcutRunner {
public:
    static constexpr std::size_t kDefaultCap = 1024 * 1024;

    explicit ShortcutRunner(std::string folder, std::size_t outputCap = kDefaultCap);

    // $XDG_DATA_HOME/Quorvel/Shortcuts.
    static std::string defaultFolder();

    const std::string& folder() const { return folder_; }
    // Creates the folder (mode 0700) when it is missing; false when it
    // cannot be made.
    bool ensureFolder() const;
    // Regular files the user may execute, hidden names and names that are
    // not clean UTF-8 left out. A folder that is not the user's own, or that
    // others may write to, is refused.
    ShortcutListing list() const;
    // Runs one listed shortcut and waits for it, however long it takes.
    ShortcutExec run(const std::string& name) const;

private:
    std::string folder_;
    std::size_t cap_;
};

} // namespace Quorvel
