#pragma once
// What the notch window needs of the window system beyond Qt: the overlay
// states (every workspace, above others, no taskbar entry), the input shape
// for pointer pass-through, the bounding shape that keeps the desktop
// visible without a compositor, and the active window for handing the
// keyboard back. The backend is chosen here; callers never name it.
#include <cstdint>
#include <vector>

namespace Quorvel::OverlayWindow {

struct ShapeRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ShapeRect&) const = default;
};

// False when the window system offers none of this (offscreen, tests):
// every call below then does nothing.
bool available();
void setup(std::uint32_t window);
void setInputPassThrough(std::uint32_t window, bool passThrough);
void setInputShape(std::uint32_t window, const std::vector<ShapeRect>& rects);
void setBoundingShape(std::uint32_t window, const std::vector<ShapeRect>& rects);
bool compositing();
std::uint32_t activeWindow();
// Asks the window manager to activate `window` as a direct user action
// (what a pager or task bar sends on a click), which focus-stealing
// prevention lets through.
void requestActivation(std::uint32_t window);
// Takes the input focus away from `window` when it has it, leaving it to
// the window under the pointer.
void releaseFocus(std::uint32_t window);

} // namespace Quorvel::OverlayWindow
