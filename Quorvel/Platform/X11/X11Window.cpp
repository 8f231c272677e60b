/*
 * Sets and reads window-manager properties, shapes, focus and pointer containment for windows
 * given by id, over the shared xcb connection. Without a connection the functions do nothing or
 * answer with false, 0 or an empty list. xcb only buffers requests, so the functions that change
 * something finish with a flush, while the reading ones wait for a reply. A failed request shows
 * up as a null reply, which is tested before use.
 */
#include "Quorvel/Platform/X11/X11Window.h"
#include "Quorvel/Platform/X11/X11Connection.h"

#include <xcb/shape.h>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Quorvel::X11 {
namespace {

// xcb allocates replies with malloc, so they are released with free. A null reply is fine here, as
// unique_ptr skips the deleter for it.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T* value) {
    return Reply<T>(value, &std::free);
}

bool hasShape(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shape_id);
    return ext && ext->present;
}

constexpr std::uint32_t kNetWmStateAdd = 1;
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// The event goes to the root window with the substructure masks, which is where a window manager
// listens; event.window names the window it concerns. Nothing is flushed here, so callers can send
// several messages and flush once.
void sendRootMessage(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, std::uint32_t d0,
                     std::uint32_t d1 = 0, std::uint32_t d2 = 0, std::uint32_t d3 = 1) {
    // Zeroed, so the fifth data word, which is not set below, goes out as 0.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3; // for window states: the request comes from an application
    xcb_send_event(c, 0, rootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

std::vector<xcb_atom_t> atomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    // The length limit counts 32-bit units, so up to 1024 atoms are read. A missing property comes
    // back with format 0 and fails the check below.
    auto r = reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!r || r->format != 32 || r->type != XCB_ATOM_ATOM) return {};
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
    // The value length is in bytes: 16 bytes are 4 atoms.
    const int count = xcb_get_property_value_length(r.get()) / 4;
    return std::vector<xcb_atom_t>(data, data + count);
}

// An empty result is ambiguous: the shape may have no rectangles, or the extension or the reply
// may be missing.
std::vector<ShapeRect> shapeOf(xcb_window_t window, xcb_shape_kind_t kind) {
    xcb_connection_t* c = connection();
    if (!c || !hasShape(c)) return {};
    auto r = reply(xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, kind), nullptr));
    if (!r) return {};
    std::vector<ShapeRect> result;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(r.get());
    const int count = xcb_shape_get_rectangles_rectangles_length(r.get());
    for (int i = 0; i < count; ++i)
        result.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
    return result;
}

} // namespace

void setupOverlayWindow(std::uint32_t window) {
    xcb_connection_t* c = connection();
    if (!c || window == XCB_WINDOW_NONE) return;
    const xcb_atom_t netWmState = atom("_NET_WM_STATE");
    const xcb_atom_t wanted[] = {atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_STICKY"),
                                 atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};

    // For a window not mapped yet: the window manager reads the property.
    std::vector<xcb_atom_t> states = atomList(c, window, netWmState);
    for (xcb_atom_t a : wanted)
        if (a != XCB_ATOM_NONE && std::find(states.begin(), states.end(), a) == states.end())
            states.push_back(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    const std::uint32_t desktop = kAllDesktops;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &desktop);

    // For a mapped window: ask the window manager.
    auto attributes =
        reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED) {
        // One state message has room for two atoms, so the four states take two messages.
        sendRootMessage(c, window, netWmState, kNetWmStateAdd, wanted[0], wanted[1]);
        sendRootMessage(c, window, netWmState, kNetWmStateAdd, wanted[2], wanted[3]);
        sendRootMessage(c, window, atom("_NET_WM_DESKTOP"), kAllDesktops);
    }
    xcb_flush(c);
}

void setInputPassThrough(std::uint32_t window, bool passThrough) {
    xcb_connection_t* c = connection();
    if (!c || window == XCB_WINDOW_NONE || !hasShape(c)) return;
    // An empty rectangle list gives the window an empty input region, and the pointer reaches
    // whatever lies below. A mask of None is different: it removes the shape, so the window takes
    // input over its full area again.
    if (passThrough)
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window, 0,
                             0, 0, nullptr);
    else
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window, 0, 0, XCB_PIXMAP_NONE);
    xcb_flush(c);
}

namespace {
// Replaces the whole shape. An empty list, or one whose rectangles are all dropped, leaves an
// empty region; it does not restore the default shape.
void setShape(std::uint32_t window, xcb_shape_kind_t kind, const std::vector<ShapeRect>& rects) {
    xcb_connection_t* c = connection();
    if (!c || window == XCB_WINDOW_NONE || !hasShape(c)) return;
    std::vector<xcb_rectangle_t> list;
    list.reserve(rects.size());
    for (const ShapeRect& r : rects) {
        // Dropped before the unsigned casts below, where a width of -1 would turn into 65535.
        if (r.width <= 0 || r.height <= 0) continue;
        // The protocol carries 16-bit values. Without the limits a width of 70000 would wrap to
        // 4464; with them it becomes 65535.
        list.push_back({static_cast<int16_t>(std::clamp(r.x, -32768, 32767)),
                        static_cast<int16_t>(std::clamp(r.y, -32768, 32767)),
                        static_cast<uint16_t>(std::min(r.width, 65535)),
                        static_cast<uint16_t>(std::min(r.height, 65535))});
    }
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                         static_cast<uint32_t>(list.size()), list.data());
    xcb_flush(c);
}
} // namespace

void setBoundingShape(std::uint32_t window, const std::vector<ShapeRect>& rects) {
    setShape(window, XCB_SHAPE_SK_BOUNDING, rects);
}

void setInputShape(std::uint32_t window, const std::vector<ShapeRect>& rects) {
    setShape(window, XCB_SHAPE_SK_INPUT, rects);
}

// Gives the window back its plain rectangle. setBoundingShape() with an empty list would instead
// leave nothing of it visible.
void resetBoundingShape(std::uint32_t window) {
    xcb_connection_t* c = connection();
    if (!c || window == XCB_WINDOW_NONE || !hasShape(c)) return;
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_PIXMAP_NONE);
    xcb_flush(c);
}

// By convention a compositing manager owns this selection while it runs, so having an owner is the
// test. The name covers screen 0.
bool compositing() {
    xcb_connection_t* c = connection();
    if (!c) return false;
    const xcb_atom_t selection = atom("_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE) return false;
    auto r = reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return r && r->owner != XCB_WINDOW_NONE;
}

std::uint32_t activeWindow() {
    xcb_connection_t* c = connection();
    if (!c) return 0;
    auto r = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, rootWindow(), atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr));
    // The length test also catches a missing property, so the value below is read only when 4
    // bytes are there.
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4) return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
}

void requestActivation(std::uint32_t window) {
    xcb_connection_t* c = connection();
    if (!c || window == XCB_WINDOW_NONE) return;
    // Source 2: a pager-like request the window manager honours at once.
    sendRootMessage(c, window, atom("_NET_ACTIVE_WINDOW"), 2, XCB_CURRENT_TIME, 0);
    xcb_flush(c);
}

void releaseFocus(std::uint32_t window) {
    xcb_connection_t* c = connection();
    if (!c || window == XCB_WINDOW_NONE) return;
    auto focus = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // Focus is given up only while this very window holds it; otherwise the call would take the
    // keyboard from whichever window has it now.
    if (!focus || focus->focus != window) return;
    // With PointerRoot the keyboard follows the pointer's window until something sets the focus
    // again.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    xcb_flush(c);
}

std::vector<ShapeRect> inputShape(std::uint32_t window) {
    return shapeOf(window, XCB_SHAPE_SK_INPUT);
}
std::vector<ShapeRect> boundingShape(std::uint32_t window) {
    return shapeOf(window, XCB_SHAPE_SK_BOUNDING);
}

std::vector<std::string> netWmState(std::uint32_t window) {
    xcb_connection_t* c = connection();
    if (!c) return {};
    std::vector<std::string> names;
    for (xcb_atom_t a : atomList(c, window, atom("_NET_WM_STATE")))
        names.push_back(atomName(a));
    return names;
}

bool onAllDesktops(std::uint32_t window) {
    xcb_connection_t* c = connection();
    if (!c) return false;
    const std::vector<std::string> states = netWmState(window);
    // Either sign is enough: the sticky state, or a desktop number of 0xFFFFFFFF, which is read
    // when the state is absent.
    if (std::find(states.begin(), states.end(), "_NET_WM_STATE_STICKY") != states.end()) return true;
    auto r = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4) return false;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(r.get())) == kAllDesktops;
}

} // namespace Quorvel::X11

namespace Quorvel::X11 {

// Asks the server afresh, so the answer does not depend on which enter or leave events have
// arrived.
bool pointerOver(std::uint32_t window) {
    xcb_connection_t* c = connection();
    if (!c || window == 0) return false;
    // Down the window tree along the pointer: the root's child under it (a
    // frame, with a reparenting window manager), its child, and so on. The
    // server picks children by their input shapes, as it does for events.
    xcb_window_t at = rootWindow();
    // Each level costs a round trip, and eight is the limit; a window nested deeper is reported as
    // not under the pointer. With a window manager's frame, the first query finds the frame and
    // the second the window inside it.
    for (int depth = 0; depth < 8; ++depth) {
        std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(c, xcb_query_pointer(c, at), nullptr), &std::free);
        // No child means the pointer is on `at` itself, for example on the frame's border and
        // outside the window sought.
        if (!reply || !reply->same_screen || reply->child == XCB_WINDOW_NONE) return false;
        if (reply->child == window) return true;
        at = reply->child;
    }
    return false;
}

} // namespace Quorvel::X11
