#pragma once
// Quorvel ships two binaries side by side: `quorvel`, the small launcher
// that people, autostart and agent hooks run (it relays agent events itself
// and becomes the application for everything else), and `quorvel-app`,
// the application. Free of Qt, so the launcher can use it.
#include <string>

namespace Quorvel {

inline constexpr const char* kLauncherBinaryName = "quorvel";
inline constexpr const char* kApplicationBinaryName = "quorvel-app";

// The application binary in the folder of `launcherPath`.
std::string applicationBinaryBeside(const std::string& launcherPath);

// What to write into autostart entries and agent hooks for the running
// binary `selfPath` (as /proc/self/exe names it): the launcher beside it
// when the application runs, else `selfPath` itself.
std::string launcherFor(const std::string& selfPath);

// /proc/self/exe resolved; empty when it cannot be read.
std::string runningBinary();

} // namespace Quorvel
