#pragma once
// The window manager's client list with each window's process id and
// WM_CLASS, for bringing a program's window forward.
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvel::X11 {

struct ClientWindow {
    std::uint32_t window = 0;
    std::int32_t pid = 0; // _NET_WM_PID, 0 when the window gives none
    std::string instance; // WM_CLASS instance name
    std::string className;
};

// Oldest first, as _NET_CLIENT_LIST orders them; empty without a window manager.
std::vector<ClientWindow> clientWindows();

} // namespace Quorvel::X11
