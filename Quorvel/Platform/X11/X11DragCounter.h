#pragma once
// Counts drags that start anywhere on the display: every new owner of the
// XdndSelection (a drag source taking the drag-and-drop selection) bumps the
// count, like a drag pasteboard's change count. Plain C++ interface.
#include <functional>
#include <memory>

namespace Quorvel::X11 {

class EventHub;

class DragCounter {
public:
    // Reads the owner changes through `events`, which outlives the counter.
    // nullptr when the display has no XFixes extension.
    static std::unique_ptr<DragCounter> start(EventHub& events, std::function<void()> changed = {});
    virtual ~DragCounter() = default;
    virtual int changeCount() const = 0;

protected:
    DragCounter() = default;
};

} // namespace Quorvel::X11
