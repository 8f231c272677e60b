#pragma once
// Shared by the X11 layers' .cpp files only: Qt's own xcb connection and an
// atom cache. Never include this from a header that Qt code sees.
#include <xcb/xcb.h>
#include <string>
#include <string_view>

namespace Quorvel::X11 {

// Qt's connection, or nullptr when the application does not run on xcb.
xcb_connection_t* connection();
xcb_window_t rootWindow();
// Interned once per name and cached; XCB_ATOM_NONE on failure.
xcb_atom_t atom(std::string_view name);
std::string atomName(xcb_atom_t atom);

} // namespace Quorvel::X11
