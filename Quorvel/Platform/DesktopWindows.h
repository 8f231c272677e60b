#pragma once
// The desktop's top-level windows as the window manager lists them, and a
// request to bring one forward. Empty and a no-op off X11.
#include <QString>

#include <cstdint>
#include <vector>

namespace Quorvel {

struct DesktopWindow {
    std::uint32_t id = 0;
    std::int32_t pid = 0;
    QString instance;  // WM_CLASS instance
    QString className; // WM_CLASS class
};

namespace DesktopWindows {
std::vector<DesktopWindow> list();
void activate(std::uint32_t id);
} // namespace DesktopWindows

} // namespace Quorvel
