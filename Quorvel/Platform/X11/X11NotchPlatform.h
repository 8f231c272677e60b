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
class PointerMonitor;
class DragCounter;
} // namespace X11

class X11NotchPlatform : public QObject, public NotchPlatform {
    Q_OBJECT
public:
    // `escapeGrab` asks for Escape from every application (true) or gives it
    // back (false); the hot-key service behind it is the application's.
    explicit X11NotchPlatform(std::function<void(bool)> escapeGrab = {});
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
};

} // namespace Quorvel
