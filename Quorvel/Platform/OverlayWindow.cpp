/*
 * Passes overlay window requests straight on to the X11 backend, arguments and results unchanged.
 * No state is kept here, so anything remembered between calls lives in the backend.
 */
#include "Quorvel/Platform/OverlayWindow.h"
#include "Quorvel/Platform/X11/X11Window.h"

namespace Quorvel::OverlayWindow {

// Asked of the backend afresh on each call; nothing is cached here.
bool available() {
    return X11::available();
}
void setup(std::uint32_t window) {
    X11::setupOverlayWindow(window);
}
void setInputPassThrough(std::uint32_t window, bool passThrough) {
    X11::setInputPassThrough(window, passThrough);
}
void setInputShape(std::uint32_t window, const std::vector<ShapeRect>& rects) {
    X11::setInputShape(window, rects);
}
void setBoundingShape(std::uint32_t window, const std::vector<ShapeRect>& rects) {
    X11::setBoundingShape(window, rects);
}
bool compositing() {
    return X11::compositing();
}
std::uint32_t activeWindow() {
    return X11::activeWindow();
}
void requestActivation(std::uint32_t window) {
    X11::requestActivation(window);
}
void releaseFocus(std::uint32_t window) {
    X11::releaseFocus(window);
}

} // namespace Quorvel::OverlayWindow
