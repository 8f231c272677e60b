/*
 * Copies the X11 client list into records with Qt strings and forwards activation requests,
 * checking first that X11 is available.
 */
#include "Quorvel/Platform/DesktopWindows.h"

#include "Quorvel/Platform/X11/X11ClientList.h"
#include "Quorvel/Platform/X11/X11Window.h"

namespace Quorvel::DesktopWindows {

std::vector<DesktopWindow> list() {
    std::vector<DesktopWindow> out;
    // Callers cannot tell this from a desktop with no windows.
    if (!X11::available()) return out;
    for (const X11::ClientWindow& c : X11::clientWindows())
        out.push_back(
            {c.window, c.pid, QString::fromStdString(c.instance), QString::fromStdString(c.className)});
    return out;
}

void activate(std::uint32_t id) {
    if (X11::available()) X11::requestActivation(id);
}

} // namespace Quorvel::DesktopWindows
