#pragma once
// Counts drags that start anywhere on the display: every new owner of the
// XdndSelection (a drag source taking the drag-and-drop selection) bumps the
// count, like a drag pasteboard's change count. Plain C++ interface.
#include <functional>
#include <memory>

namespace Quorvel::X11 {

class DragCounter {
public:
    // nullptr when the display has no XFixes extension.
    static std::unique_ptr<DragCounter> start(std::function<void()> changed = {});
    virtual ~DragCounter() = default;
    virtual int changeCount() const = 0;

protected:
    DragCounter() = default;
};

} // namespace Quorvel::X11
