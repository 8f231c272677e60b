/*
 * Supplies the notch controller with pointer, Escape and screen-change callbacks and passes its
 * window requests on to one surface, converting between Qt's y-down and the notch's y-up
 * coordinates on the way. start() stores the handlers and connects the sources. Depending on
 * source_, pointer events come from the display-wide monitor or from the window's own events,
 * which eventFilter() hands to windowEvent(). In the second mode placed_ ties window positions to
 * the desktop, so placeWindow() has to run before those positions mean anything. Window requests
 * made before createWindow() has no effect to show for them: they are dropped while widget_ is
 * null.
 */
#include "Quorvel/Platform/X11/X11NotchPlatform.h"
#include <QWidget>
#include "Quorvel/Platform/X11/X11DragCounter.h"
#include "Quorvel/Platform/X11/X11PointerMonitor.h"
#include "Quorvel/Platform/X11/X11Window.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace Quorvel {

namespace {

QScreen* primary() {
    return QGuiApplication::primaryScreen();
}

int primaryBottom() {
    QScreen* p = primary();
    return p ? p->geometry().y() + p->geometry().height() : 0;
}

// Floor, not truncation, keeps pixels left of or above the origin in their own point: at ratio 2,
// device x -1 gives -0.5 and then -1, where truncation would give 0. Device pixel (301, 101)
// becomes point (150, 50) and, with a primary bottom of 1080, (150.5, 1029.5). Without a valid
// reading QCursor answers, already in Qt's points.
QuorvelKit::Point notchPointer(const X11::PointerState& p) {
    if (!p.valid) return X11NotchPlatform::toNotch(QCursor::pos(), primaryBottom());
    // The server reports device pixels; the notch works in Qt's points.
    const double ratio = primary() ? primary()->devicePixelRatio() : 1.0;
    const QPoint logical(int(std::floor(p.x / ratio)), int(std::floor(p.y / ratio)));
    return X11NotchPlatform::toNotch(logical, primaryBottom());
}

} // namespace

X11NotchPlatform::X11NotchPlatform(X11::EventHub& events, std::function<void(bool)> escapeGrab,
                                   PointerSource source)
    : events_(events), escapeGrab_(std::move(escapeGrab)), source_(source) {}

X11NotchPlatform::~X11NotchPlatform() {
    // qApp is null once the application object is gone, which can happen before a platform that
    // lives for the whole run is destroyed.
    if (qApp) qApp->removeEventFilter(this);
    delete widget_; // the shared controller's platform lives for the whole run; others go with their window
}

// The lower edge of the Qt rectangle becomes the notch's y. With bottom 1080, a 40-high strip at
// the top of the screen (y 0) gets y 1040.
QuorvelKit::Rect X11NotchPlatform::toNotch(const QRect& r, int bottom) {
    return {double(r.x()), double(bottom - (r.y() + r.height())), double(r.width()), double(r.height())};
}

// Inverse of toNotch() for whole numbers: y 1040 and height 40 under bottom 1080 give 0 again. For
// fractions, y is rounded from the unrounded top edge, so the rounding of the height cannot shift
// the top.
QRect X11NotchPlatform::fromNotch(const QuorvelKit::Rect& r, int bottom) {
    const int x = int(std::lround(r.x));
    const int width = int(std::lround(r.width));
    const int height = int(std::lround(r.height));
    const int y = int(std::lround(bottom - (r.y + r.height)));
    return {x, y, width, height};
}

// The half keeps a pointer position off the edges of whole-numbered rectangles: pixel (0, 0) under
// bottom 1080 is (0.5, 1079.5).
QuorvelKit::Point X11NotchPlatform::toNotch(const QPoint& pixel, int bottom) {
    return {pixel.x() + 0.5, bottom - (pixel.y() + 0.5)};
}

void X11NotchPlatform::start(Handlers handlers) {
    handlers_ = std::move(handlers);

    if (source_ == PointerSource::wholeDisplay)
        pointerMonitor_ = X11::PointerMonitor::start(
            events_,
            {
                .moved =
                    [this] {
                        if (!handlers_.pointer) return;
                        // One query serves both the button state and the position. movePointer_
                        // holds the position just while the handler runs; the reset afterwards
                        // makes later pointer() calls ask the server again.
                        const X11::PointerState p = X11::queryPointer();
                        movePointer_ = notchPointer(p);
                        handlers_.pointer(p.leftDown ? PointerEvent::leftDragged : PointerEvent::moved);
                        movePointer_.reset();
                    },
                .leftButton =
                    [this](bool down) {
                        if (handlers_.pointer)
                            handlers_.pointer(down ? PointerEvent::leftDown : PointerEvent::leftUp);
                    },
            });
    dragCounter_ = X11::DragCounter::start(events_);
    if (source_ == PointerSource::notchWindow)
        qInfo("quorvel: on Xwayland; the notch follows the pointer over its own window");
    else if (!pointerMonitor_ && X11::available())
        qWarning("quorvel: the display has no XInput 2; the notch opens only by click and hot key");

    // Escape typed into the application's own windows.
    qApp->installEventFilter(this);

    auto* app = static_cast<QGuiApplication*>(QGuiApplication::instance());
    // `this` as the context object ends these connections with the platform, so the lambdas cannot
    // run on a destroyed one. A new screen has to be watched here, or its later geometry changes
    // would go unnoticed.
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        if (handlers_.screensChanged) handlers_.screensChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this] {
        if (handlers_.screensChanged) handlers_.screensChanged();
    });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this] {
        if (handlers_.screensChanged) handlers_.screensChanged();
    });
    // Screens present before start() raise no screenAdded, so they are connected here.
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
}

void X11NotchPlatform::watchScreen(QScreen* screen) {
    auto changed = [this] {
        if (handlers_.screensChanged) handlers_.screensChanged();
    };
    // The available area can change while the geometry stays, for instance when a desktop panel
    // reserves space, so both signals are needed.
    connect(screen, &QScreen::geometryChanged, this, changed);
    connect(screen, &QScreen::availableGeometryChanged, this, changed);
}

// Installed on the application, so it sees events for all its objects in this thread. Pointer
// events are taken from the QWindow, not the widget, because Qt delivers them to the window first
// and then again to widgets. A reported event still returns false, which lets the window itself
// handle it.
bool X11NotchPlatform::eventFilter(QObject* watched, QEvent* event) {
    if (source_ == PointerSource::notchWindow && widget_ && watched == widget_->windowHandle() &&
        windowEvent(event))
        return false;
    // isWindowType() is true for a QWindow and false for widgets, so one key press is not reported
    // again on its way down to the focus widget. The escape handler's answer decides whether the
    // key stops here (true) or travels on.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && handlers_.escape)
            return handlers_.escape();
    }
    return false;
}

// The primary screen comes first and the rest follow in Qt's order. Its rectangle has y 0 in notch
// coordinates, since its own bottom edge is the reference for all of them.
std::vector<ScreenDescription> X11NotchPlatform::screens() const {
    std::vector<ScreenDescription> result;
    const int bottom = primaryBottom();
    auto add = [&](QScreen* s) {
        // No screen on Linux reports a camera housing.
        result.push_back({toNotch(s->geometry(), bottom), toNotch(s->availableGeometry(), bottom), 0,
                          std::nullopt, std::nullopt});
    };
    if (QScreen* p = primary()) add(p);
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary()) add(s);
    return result;
}

// In notchWindow mode the answer comes from the last window event, and is kAway until one has
// arrived. Otherwise a move being handled supplies its stored position, and any other call costs a
// server query.
QuorvelKit::Point X11NotchPlatform::pointer() const {
    if (source_ == PointerSource::notchWindow) return seen_.value_or(kAway);
    return movePointer_ ? *movePointer_ : notchPointer(X11::queryPointer());
}

// Only the window's own events: the toolkit has selected them already, and
// they arrive whether or not the pointer is over any other X window.
bool X11NotchPlatform::windowEvent(QEvent* event) {
    if (!handlers_.pointer) return false;
    switch (event->type()) {
    case QEvent::Enter:
        // seen_ is updated before the handler is called, here and in the cases below, because the
        // handler may ask pointer() for the position.
        pointerAt(static_cast<QEnterEvent*>(event)->position());
        handlers_.pointer(PointerEvent::moved);
        return true;
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        pointerAt(move->position());
        handlers_.pointer((move->buttons() & Qt::LeftButton) ? PointerEvent::leftDragged
                                                             : PointerEvent::moved);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton) return false;
        pointerAt(press->position());
        handlers_.pointer(event->type() == QEvent::MouseButtonPress ? PointerEvent::leftDown
                                                                    : PointerEvent::leftUp);
        return true;
    }
    case QEvent::Leave:
        // A window manager's grab around a click reports a leave while the
        // pointer stays; the server still has it over the window then.
        if (X11::pointerOver(static_cast<std::uint32_t>(widget_->winId()))) return false;
        // Gone to a window the X server may not see at all; its last
        // position there is no position at all.
        seen_ = kAway;
        handlers_.pointer(PointerEvent::leftWindow);
        return true;
    case QEvent::FocusOut: {
        // Our own menus take the keyboard for a moment; that is no press.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) return false;
        handlers_.pointer(PointerEvent::pressedElsewhere);
        return true;
    }
    default:
        return false;
    }
}

// Built from placed_ rather than the event's global position. With placed_ at (860, 0), a window
// position of (10.7, 5.2) is pixel (870, 5), and with bottom 1080 seen_ becomes (870.5, 1074.5).
void X11NotchPlatform::pointerAt(const QPointF& windowPosition) {
    const QPoint global =
        placed_.topLeft() + QPoint(int(std::floor(windowPosition.x())), int(std::floor(windowPosition.y())));
    seen_ = toNotch(global, primaryBottom());
}

void X11NotchPlatform::setTrackedArea(const QuorvelKit::Rect& area) {
    if (source_ != PointerSource::notchWindow) return;
    if (trackedArea_ && *trackedArea_ == area) return;
    // Stored even when there is no window yet; placeWindow() applies it later.
    trackedArea_ = area;
    applyKeptInput();
}

// Runs after a change of either the area or the frame, since the result depends on both. In
// wholeDisplay mode trackedArea_ stays empty and nothing happens.
void X11NotchPlatform::applyKeptInput() {
    if (!widget_ || !trackedArea_) return;
    const QRect global = fromNotch(*trackedArea_, primaryBottom());
    // Shifts the area into window coordinates (y down) and clips it to the window. With placed_ at
    // (860, 0) sized 200x100, a 50x40 area at (850, 0) moves to (-10, 0) and is cut to 40x40 at
    // (0, 0). An area wholly outside clears the kept input.
    const QRect local =
        global.translated(-placed_.topLeft()).intersected(QRect(QPoint(0, 0), placed_.size()));
    if (local.isEmpty())
        window_->setKeptInput(std::nullopt);
    else
        window_->setKeptInput(QuorvelKit::Rect{double(local.x()), double(local.y()), double(local.width()),
                                               double(local.height())});
}

// Stays 0 before start() and when no drag counter could be started.
int X11NotchPlatform::dragChangeCount() const {
    return dragCounter_ ? dragCounter_->changeCount() : 0;
}

bool X11NotchPlatform::hasWindow() const {
    return widget_ != nullptr;
}

void X11NotchPlatform::createWindow(const std::function<NotchSurface*()>& make) {
    window_ = make(); // lets the pointer through until told otherwise
    // window_ is a plain pointer and would dangle after the window is destroyed, while widget_
    // turns null by itself. That is why uses of window_ test widget_ first.
    widget_ = window_ ? window_->widget() : nullptr;
}

void X11NotchPlatform::placeWindow(const QuorvelKit::Rect& frame) {
    if (!widget_) return;
    QWidget* window = widget_;
    // Set before the window is shown, so that pointer events caused by showing or moving it are
    // already measured from the new frame.
    placed_ = fromNotch(frame, primaryBottom());
    window->setGeometry(placed_);
    window->show();
    window->raise();
    applyKeptInput();
}

// Without a window there is nothing to catch the mouse, so the answer is true.
bool X11NotchPlatform::ignoresMouse() const {
    return !widget_ || window_->ignoresMouse();
}

void X11NotchPlatform::setIgnoresMouse(bool ignores) {
    if (widget_) window_->setIgnoresMouse(ignores);
}

void X11NotchPlatform::makeKey() {
    if (widget_) window_->makeKey();
}

void X11NotchPlatform::resignKey() {
    if (widget_) window_->resignKey();
}

void X11NotchPlatform::setEscapeWanted(bool wanted) {
    if (escapeGrab_) escapeGrab_(wanted);
}

} // namespace Quorvel
