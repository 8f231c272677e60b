#pragma once
// Global pointer moves and left-button presses anywhere on the display,
// whichever application they go to. Plain C++: the xcb code stays in the .cpp.
#include <functional>
#include <memory>

namespace Quorvel::X11 {

class EventHub;

// The pointer as XQueryPointer reports it on the root window, in the
// display's pixels.
struct PointerState {
    int x = 0;
    int y = 0;
    bool leftDown = false;
    bool valid = false;
};
PointerState queryPointer();

class PointerMonitor {
public:
    struct Handlers {
        // Called at most once per event-loop turn however many moves arrived.
        std::function<void()> moved;
        // The left button went down (true) or up (false).
        std::function<void(bool down)> leftButton;
    };

    // Listens to XInput2 raw motion and button events on the root window,
    // read through `events`, which outlives the monitor. nullptr when the
    // display has no XInput 2.
    static std::unique_ptr<PointerMonitor> start(EventHub& events, Handlers handlers);
    virtual ~PointerMonitor() = default;

protected:
    PointerMonitor() = default;
};

} // namespace Quorvel::X11
