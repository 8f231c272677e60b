/*
 * Asks the X server which application a window belongs to and which window owns the clipboard.
 * appOfWindow() collects names in a fixed order, WM_CLASS, then the GTK id, then the process name
 * under /proc, and skips a source that yields nothing, so a partly described window still gives a
 * usable result. Each request waits for its reply on the shared connection; without a connection
 * both queries return empty results.
 */
#include "Quorvel/Platform/X11/X11WindowApps.h"
#include "Quorvel/Platform/X11/X11Connection.h"

#include <cstdlib>
#include <fstream>
#include <memory>

namespace Quorvel::X11 {

namespace {

// xcb hands replies over as malloc'd memory, so the deleter is free(), which also covers early
// returns.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T* value) {
    return Reply<T>(value, &std::free);
}

std::string textProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    // The length 256 counts 4-byte units, so at most 1024 bytes of text arrive.
    auto r = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
    if (!r || r->format != 8) return {};
    const int length = xcb_get_property_value_length(r.get());
    return std::string(static_cast<const char*>(xcb_get_property_value(r.get())), std::size_t(length));
}

std::uint32_t cardinal(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    auto r = reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // An absent property has format 0 and one of another type comes back without data; both give 0
    // instead of a read past the reply.
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4) return 0;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
}

} // namespace

WindowApp appOfWindow(std::uint32_t window) {
    WindowApp app;
    xcb_connection_t* c = connection();
    if (!c || window == XCB_WINDOW_NONE) return app;
    // WM_CLASS: instance and class, each ending in NUL.
    const std::string wmClass = textProperty(c, window, XCB_ATOM_WM_CLASS);
    std::size_t start = 0;
    std::vector<std::string> parts;
    // "firefox\0Firefox\0" gives start 0, end 7, then start 8, end 15, and the loop stops at start
    // 16. A missing last NUL is tolerated and empty parts are dropped.
    while (start < wmClass.size()) {
        std::size_t end = wmClass.find('\0', start);
        if (end == std::string::npos) end = wmClass.size();
        if (end > start) parts.push_back(wmClass.substr(start, end - start));
        start = end + 1;
    }
    for (const auto& p : parts)
        app.identities.push_back(p);
    if (!parts.empty()) app.name = parts.back();
    const std::string gtkId = textProperty(c, window, atom("_GTK_APPLICATION_ID"));
    if (!gtkId.empty()) app.identities.push_back(gtkId);
    if (const std::uint32_t pid = cardinal(c, window, atom("_NET_WM_PID")); pid > 0) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string process;
        // The process may have ended or be unreadable; the stream then fails and the names found
        // so far stand.
        if (std::getline(comm, process) && !process.empty()) {
            app.identities.push_back(process);
            if (app.name.empty()) app.name = process;
        }
    }
    return app;
}

std::uint32_t clipboardOwner() {
    xcb_connection_t* c = connection();
    if (!c) return 0;
    auto r = reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom("CLIPBOARD")), nullptr));
    // No owner is reported as window 0, so it looks the same as a failed request.
    return r ? r->owner : 0;
}

} // namespace Quorvel::X11
