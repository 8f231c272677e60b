#pragma once
// The few X11 window properties the notch window needs that Qt does not
// offer: EWMH states, the input shape for pointer pass-through and the
// bounding shape that keeps the desktop visible without a compositor.
// Plain C++ on purpose: the xcb code stays in its own translation unit.
#include "Quorvel/Platform/OverlayWindow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvel::X11 {

// The rectangles are the notch window layer's own.
using ShapeRect = OverlayWindow::ShapeRect;

// True when the application runs on the xcb platform plugin.
bool available();

// On every workspace, above other windows, no taskbar or pager entry.
// Works on a window that is not mapped yet (the window manager reads the
// properties when it maps the window) and on a mapped one (client messages).
void setupOverlayWindow(std::uint32_t window);

// passThrough = true: an empty input shape, the pointer reaches the windows
// below. false: the default input shape (the whole bounding shape).
void setInputPassThrough(std::uint32_t window, bool passThrough);

// The part of the window that takes the pointer, in window pixels.
void setInputShape(std::uint32_t window, const std::vector<ShapeRect>& rects);

// The window's visible outline in window pixels; an empty list shows no
// pixel at all. resetBoundingShape() makes the whole window visible again.
void setBoundingShape(std::uint32_t window, const std::vector<ShapeRect>& rects);
void resetBoundingShape(std::uint32_t window);

// A compositing manager owns _NET_WM_CM_S<screen>: transparent pixels of an
// ARGB window are then blended and need no bounding shape.
bool compositing();

// The window the window manager reports as active (_NET_ACTIVE_WINDOW), 0
// when none; and a request to the window manager to activate a window.
std::uint32_t activeWindow();
void requestActivation(std::uint32_t window);
// When `window` has the input focus, hands it to the pointer root.
void releaseFocus(std::uint32_t window);

// The X server has the pointer over `window` (inside its input shape).
// Under Xwayland it answers no once the pointer is over a Wayland window.
bool pointerOver(std::uint32_t window);

// For tests: the window's current shapes as the server reports them.
std::vector<ShapeRect> inputShape(std::uint32_t window);
std::vector<ShapeRect> boundingShape(std::uint32_t window);
// The atoms listed in the window's _NET_WM_STATE property, by name.
std::vector<std::string> netWmState(std::uint32_t window);
// Sticky, or on desktop 0xFFFFFFFF (window managers say it either way).
bool onAllDesktops(std::uint32_t window);

} // namespace Quorvel::X11
