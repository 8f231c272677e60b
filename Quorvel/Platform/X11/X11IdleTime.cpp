/*
 * Reads the idle counter of the screen-saver extension through a private Xlib connection, which
 * the first reading opens and the destructor closes.
 */
#include "Quorvel/Platform/X11/X11IdleTime.h"

// Xlib last: its macros (None, Bool, Status) break headers after them.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace Quorvel {

struct X11IdleTime::Impl {
    std::string displayName;
    Display* display = nullptr;
    XScreenSaverInfo* info = nullptr;
    bool tried = false;

    // The first attempt settles the outcome: `tried` is set before anything can fail, so later
    // calls merely test the two pointers. A display without the extension stays open but leaves
    // `info` null, which still counts as failure.
    bool open() {
        if (tried) return display && info;
        tried = true;
        display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
        if (!display) return false;
        int eventBase = 0, errorBase = 0;
        if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) return false;
        info = XScreenSaverAllocInfo();
        return info != nullptr;
    }

    ~Impl() {
        if (info) XFree(info);
        if (display) XCloseDisplay(display);
    }
};

X11IdleTime::X11IdleTime(std::string displayName) : d(std::make_unique<Impl>()) {
    d->displayName = std::move(displayName);
}

X11IdleTime::~X11IdleTime() = default;

std::optional<double> X11IdleTime::seconds() {
    if (!d->open()) return std::nullopt;
    if (!XScreenSaverQueryInfo(d->display, DefaultRootWindow(d->display), d->info)) return std::nullopt;
    // The server counts milliseconds: 2500 becomes 2.5.
    return static_cast<double>(d->info->idle) / 1000.0;
}

} // namespace Quorvel
