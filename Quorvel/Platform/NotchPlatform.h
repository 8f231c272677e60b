#pragma once
// What the notch controller needs of the desktop: the screens, the pointer,
// the drag counter, the one notch window and global event monitors. The
// controller's decisions are plain logic over this interface; the desktop
// backend is X11NotchPlatform, tests use a fake.
//
// All geometry is in the window system's global coordinates as the notch
// logic speaks them: points, origin at the bottom left of the primary
// screen, y growing upwards (a screen's top edge is its frame's maxY).
#include "QuorvelKit/Base/Geometry.h"

class QWidget;

#include <functional>
#include <optional>
#include <vector>

namespace Quorvel {

// The one notch window as the platform places it. The shell makes it (the
// platform never names the shell's types) and the platform moves it.
class NotchSurface {
public:
    virtual ~NotchSurface() = default;
    virtual QWidget* widget() = 0;
    // Pointer pass-through: true lets every event through.
    virtual bool ignoresMouse() const = 0;
    virtual void setIgnoresMouse(bool ignores) = 0;
    // Takes the keyboard focus, remembering who had it; resignKey() hands
    // it back.
    virtual void makeKey() = 0;
    virtual void resignKey() = 0;
};

struct ScreenDescription {
    QuorvelKit::Rect frame;
    QuorvelKit::Rect visibleFrame; // the frame without panels and docks
    double safeAreaTop = 0;        // camera housing height; 0 on every Linux screen
    std::optional<double> auxiliaryLeftWidth;
    std::optional<double> auxiliaryRightWidth;
    bool operator==(const ScreenDescription&) const = default;
};

enum class PointerEvent { moved, leftDragged, leftDown, leftUp };

class NotchPlatform {
public:
    struct Handlers {
        // Pointer moves (coalesced) and left-button changes anywhere on screen.
        std::function<void(PointerEvent)> pointer;
        // Escape pressed while the notch asked for it, or typed into one of
        // the application's own windows; answers whether it was used.
        std::function<bool()> escape;
        // Screens added, removed, moved or resized.
        std::function<void()> screensChanged;
    };

    virtual ~NotchPlatform() = default;

    // Installs the monitors; they stay for the whole run.
    virtual void start(Handlers handlers) = 0;

    // The screens in the system's order; the primary ("main") screen first.
    virtual std::vector<ScreenDescription> screens() const = 0;
    virtual QuorvelKit::Point pointer() const = 0;
    // Bumped every time a drag starts anywhere on the display.
    virtual int dragChangeCount() const = 0;

    // The notch window: created once through `make`, then only moved.
    virtual bool hasWindow() const = 0;
    virtual void createWindow(const std::function<NotchSurface*()>& make) = 0;
    // Sets the frame and brings the window to the front.
    virtual void placeWindow(const QuorvelKit::Rect& frame) = 0;
    virtual bool ignoresMouse() const = 0;
    virtual void setIgnoresMouse(bool ignores) = 0;
    // The window takes the keyboard focus, or gives it back.
    virtual void makeKey() = 0;
    virtual void resignKey() = 0;
    // Escape reaches `Handlers::escape` from any application while true.
    virtual void setEscapeWanted(bool wanted) = 0;
};

} // namespace Quorvel
