#pragma once
// Which application a window belongs to, as X11 tells it: the window's
// WM_CLASS parts, its GTK application id and the name of its process.
// Plain C++: the xcb code stays in its own translation unit.
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvel::X11 {

struct WindowApp {
    std::string name;                    // the WM_CLASS class ("Firefox"), else the process name
    std::vector<std::string> identities; // every name the application goes by
};

WindowApp appOfWindow(std::uint32_t window);
// The window that owns the CLIPBOARD selection, 0 when none.
std::uint32_t clipboardOwner();

} // namespace Quorvel::X11
