#pragma once
// The notch controller's desktop: QScreen for the screens, the X11 layers
// for the pointer, drags, window states and shapes, the hot-key grab for
// Escape, and the one NotchPanelWindow.
#include "Quorvel/Platform/NotchPlatform.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace Quorvel {

namespace X11 {
class EventHub;
class PointerMonitor;
class DragCounter;
} // namespace X11

class X11NotchPlatform : public QObject, public NotchPlatform {
    Q_OBJECT
public:
    // How the pointer is followed.
    enum class PointerSource {
        // The X server sees the whole desktop: raw motion and button events
        // on the root window, the position read with XQueryPointer.
        wholeDisplay,
        // An X server inside a Wayland compositor (Xwayland) sees the
        // pointer only while it is over an X window, and keeps reporting the
        // last such place once it has left. The notch window's own enter,
        // motion, leave, button and focus events are then the only truth:
        // the area where the pointer matters stays in the window's input
        // shape, leaving the window means the pointer is somewhere else, and
        // losing the keyboard to another window means a press there.
        notchWindow,
    };

    // `events` carries the display's events to the pointer monitor and the
    // drag counter and outlives the platform. `escapeGrab` asks for Escape
    // from every application (true) or gives it back (false); the hot-key
    // service behind it is the application's.
    explicit X11NotchPlatform(X11::EventHub& events, std::function<void(bool)> escapeGrab = {},
                              PointerSource source = PointerSource::wholeDisplay);
    ~X11NotchPlatform() override;

    void start(Handlers handlers) override;
    std::vector<ScreenDescription> screens() const override;
    QuorvelKit::Point pointer() const override;
    int dragChangeCount() const override;
    bool hasWindow() const override;
    void createWindow(const std::function<NotchSurface*()>& make) override;
    void placeWindow(const QuorvelKit::Rect& frame) override;
    bool ignoresMouse() const override;
    void setIgnoresMouse(bool ignores) override;
    void makeKey() override;
    void resignKey() override;
    void setEscapeWanted(bool wanted) override;
    void setTrackedArea(const QuorvelKit::Rect& area) override;

    PointerSource pointerSource() const { return source_; }
    // Where pointer() points while the pointer is somewhere the notch
    // window cannot see: outside every screen and every part of the notch.
    static constexpr QuorvelKit::Point kAway{-1.0e6, -1.0e6};

    NotchSurface* window() const { return widget_ ? window_ : nullptr; }

    // Between Qt's global coordinates (y down, origin at the top left of the
    // virtual desktop) and the notch's (y up, origin at the bottom left of
    // the primary screen). `primaryBottom` is the primary screen's bottom
    // edge in Qt's coordinates.
    static QuorvelKit::Rect toNotch(const QRect& rect, int primaryBottom);
    static QRect fromNotch(const QuorvelKit::Rect& rect, int primaryBottom);
    // A pixel, taken at its centre.
    static QuorvelKit::Point toNotch(const QPoint& pixel, int primaryBottom);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchScreen(QScreen* screen);
    bool windowEvent(QEvent* event);
    void pointerAt(const QPointF& windowPosition);
    void applyKeptInput();

    X11::EventHub& events_;
    Handlers handlers_;
    NotchSurface* window_ = nullptr;
    QPointer<QWidget> widget_; // the same window; null once it is gone
    std::function<void(bool)> escapeGrab_;
    std::unique_ptr<X11::PointerMonitor> pointerMonitor_;
    std::unique_ptr<X11::DragCounter> dragCounter_;
    // The pointer read for the move being handled: the controller asks for
    // it again while it handles the move, and gets it without a second
    // round trip to the server.
    std::optional<QuorvelKit::Point> movePointer_;

    PointerSource source_;
    // Following the notch window: the frame asked for (a compositor may put
    // the window elsewhere; positions inside it are taken relative to where
    // the notch believes it is), the last position seen inside it, and the
    // area kept in its input shape.
    QRect placed_;
    std::optional<QuorvelKit::Point> seen_;
    std::optional<QuorvelKit::Rect> trackedArea_;
};

} // namespace Quorvel
