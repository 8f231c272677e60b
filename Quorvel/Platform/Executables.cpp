/*
 * Derives the launcher's and the application's paths from each other by swapping the file name
 * within one folder.
 */
#include "Quorvel/Platform/Executables.h"

#include <climits>

#include <unistd.h>

namespace Quorvel {

namespace {
std::string folderOf(const std::string& path) {
    // "/quorvel" gives an empty folder, so adding '/' and a name still yields a path in the root.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

std::string applicationBinaryBeside(const std::string& launcherPath) {
    return folderOf(launcherPath) + '/' + kApplicationBinaryName;
}

std::string launcherFor(const std::string& selfPath) {
    if (nameOf(selfPath) != kApplicationBinaryName) return selfPath;
    const std::string launcher = folderOf(selfPath) + '/' + kLauncherBinaryName;
    // A missing or non-executable launcher leaves the application's own path in use.
    return access(launcher.c_str(), X_OK) == 0 ? launcher : selfPath;
}

std::string runningBinary() {
    char path[PATH_MAX];
    // readlink() adds no terminator, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    return std::string(path, std::size_t(length));
}

} // namespace Quorvel
