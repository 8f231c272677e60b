/*
 * Converts the X11 layer's std::string answers about a window's application into Qt strings for
 * the rest of the program.
 */
#include "Quorvel/Platform/WindowApps.h"
#include "Quorvel/Platform/X11/X11Window.h"
#include "Quorvel/Platform/X11/X11WindowApps.h"

namespace Quorvel {

namespace {

WindowApp convert(const X11::WindowApp& app) {
    WindowApp out;
    out.name = QString::fromStdString(app.name);
    for (const auto& id : app.identities)
        out.identities << QString::fromStdString(id);
    return out;
}

} // namespace

namespace WindowApps {

WindowApp active() {
    // Without an X connection the result has an empty name and no identities.
    if (!X11::available()) return {};
    return convert(X11::appOfWindow(X11::activeWindow()));
}

WindowApp clipboardOwner() {
    if (!X11::available()) return {};
    return convert(X11::appOfWindow(X11::clipboardOwner()));
}

} // namespace WindowApps

} // namespace Quorvel
