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
    // The part of the window, in its own coordinates (logical pixels, y
    // down, origin at its top left), that keeps taking the pointer while
    // the window otherwise lets it through; none: all of it lets it
    // through. Only a desktop that reports the pointer nowhere but over the
    // application's own windows asks for this.
    virtual void setKeptInput(const std::optional<QuorvelKit::Rect>& area) { (void)area; }
};

struct ScreenDescription {
    QuorvelKit::Rect frame;
    QuorvelKit::Rect visibleFrame; // the frame without panels and docks
    double safeAreaTop = 0;        // camera housing height; 0 on every Linux screen
    std::optional<double> auxiliaryLeftWidth;
    std::optional<double> auxiliaryRightWidth;
    bool operator==(const ScreenDescription&) const = default;
};

enum class PointerEvent {
    moved,
    leftDragged,
    leftDown,
    leftUp,
    // Only from a desktop that shows the application the pointer nowhere
    // but over its own windows (Xwayland). The pointer left the notch
    // window for a place the desktop does not report; pointer() now lies
    // outside every part of the notch.
    leftWindow,
    // The notch window lost the keyboard to another window: the user
    // pressed somewhere the desktop does not report.
    pressedElsewhere,
};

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
    // The area where the pointer matters to the notch (the closed notch's
    // hover zone, a hanging card, the open panel), in global points. Where
    // the pointer is seen only over the application's own windows, the
    // window keeps this area in its input shape even while it lets the
    // pointer through, so it can tell when the pointer arrives; elsewhere
    // this is ignored. Called often; acts only on a change.
    virtual void setTrackedArea(const QuorvelKit::Rect& area) { (void)area; }
};

} // namespace Quorvel
