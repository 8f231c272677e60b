/*
 * Reads the root window's client list, then asks for two properties of each listed window in one
 * batch. The replies are collected in the same order as the requests, so index i ties a window to
 * its pair of cookies. A window that closes meanwhile stays in the result with pid 0 and empty
 * names.
 */
#include "Quorvel/Platform/X11/X11ClientList.h"
#include "Quorvel/Platform/X11/X11Connection.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::X11 {

namespace {

// xcb replies are allocated with malloc, so they need free() and not delete.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

PropertyReply property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                       std::uint32_t length) {
    // The length counts 32-bit units, not bytes: 4096 allows that many window ids, and a longer
    // list is cut there.
    return PropertyReply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, length), nullptr));
}

} // namespace

std::vector<ClientWindow> clientWindows() {
    std::vector<ClientWindow> out;
    xcb_connection_t* c = connection();
    if (!c) return out;
    const auto list = property(c, rootWindow(), atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4096);
    if (!list || list->format != 32) return out;
    // The value length is in bytes, so 12 bytes are 3 windows. The windows pointer looks into the
    // reply, which list must keep alive through both loops.
    const int count = xcb_get_property_value_length(list.get()) / 4;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    // Every question goes out before the first answer is read: one round
    // trip to the server for the whole list instead of two a window (the
    // alert card asks while it animates).
    struct Asked {
        xcb_get_property_cookie_t pid, cls;
    };
    std::vector<Asked> asked;
    asked.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        asked.push_back({xcb_get_property(c, 0, windows[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                         xcb_get_property(c, 0, windows[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256)});
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        ClientWindow client;
        client.window = windows[i];
        // A missing or mistyped property comes back with another format or no value, and pid keeps
        // its 0.
        if (const PropertyReply pid(xcb_get_property_reply(c, asked[std::size_t(i)].pid, nullptr));
            pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
            client.pid = std::int32_t(*static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get())));
        if (const PropertyReply cls(xcb_get_property_reply(c, asked[std::size_t(i)].cls, nullptr));
            cls && cls->format == 8) {
            const char* data = static_cast<const char*>(xcb_get_property_value(cls.get()));
            const std::string both(data, std::size_t(xcb_get_property_value_length(cls.get())));
            // WM_CLASS holds two NUL-terminated strings. For term, NUL, Term, NUL the first NUL is
            // at 4: instance is "term", and the rest is cut at its own NUL to "Term". Without any
            // NUL the whole value becomes the instance.
            const auto zero = both.find('\0');
            client.instance = both.substr(0, zero);
            if (zero != std::string::npos) {
                std::string rest = both.substr(zero + 1);
                if (const auto end = rest.find('\0'); end != std::string::npos) rest.resize(end);
                client.className = rest;
            }
        }
        out.push_back(std::move(client));
    }
    return out;
}

} // namespace Quorvel::X11
