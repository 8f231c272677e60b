/*
 * Gives the X11 layers access to the xcb connection that Qt opened and still owns, so callers must
 * not close it. The other functions fetch it through connection() on each use and return an empty
 * value when there is none.
 */
#include "Quorvel/Platform/X11/X11Connection.h"
#include "Quorvel/Platform/X11/X11Window.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <map>
#include <memory>

namespace Quorvel::X11 {

xcb_connection_t* connection() {
    if (!qGuiApp) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool available() {
    return connection() != nullptr;
}

xcb_window_t rootWindow() {
    xcb_connection_t* c = connection();
    if (!c) return XCB_WINDOW_NONE;
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // The first screen's root is used; rem is 0 when the setup lists no screens.
    if (!it.rem) return XCB_WINDOW_NONE;
    return it.data->root;
}

xcb_atom_t atom(std::string_view name) {
    // The transparent comparator lets a string_view be looked up without building a string. A
    // cached name is answered without a connection or a round trip.
    static std::map<std::string, xcb_atom_t, std::less<>> cache;
    if (auto found = cache.find(name); found != cache.end()) return found->second;
    xcb_connection_t* c = connection();
    if (!c) return XCB_ATOM_NONE;
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.data());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    // Failures stay out of the cache, so a later call asks the server again.
    if (result != XCB_ATOM_NONE) cache.emplace(std::string(name), result);
    return result;
}

std::string atomName(xcb_atom_t value) {
    xcb_connection_t* c = connection();
    if (!c) return {};
    std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, value), nullptr), &std::free);
    if (!reply) return {};
    // The name in the reply has no terminating NUL, so its length must be passed along.
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

} // namespace Quorvel::X11
