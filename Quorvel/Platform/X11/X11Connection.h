#pragma once
// Shared by the X11 layers' .cpp files only: Qt's own xcb connection and an
// atom cache. Never include this from a header that Qt code sees.
#include <xcb/xcb.h>
#include <functional>
#include <string>
#include <string_view>

namespace Quorvel::X11 {

// Qt's connection, or nullptr when the application does not run on xcb.
xcb_connection_t* connection();
xcb_window_t rootWindow();
// Interned once per name and cached; XCB_ATOM_NONE on failure.
xcb_atom_t atom(std::string_view name);
std::string atomName(xcb_atom_t atom);

// Every event Qt reads from its connection passes these listeners first, in
// the order they were added; a listener that returns true consumes the event.
using EventListener = std::function<bool(xcb_generic_event_t* event)>;
int addEventListener(EventListener listener);
void removeEventListener(int id);

} // namespace Quorvel::X11
