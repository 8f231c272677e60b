#include "Quorvel/Platform/X11/X11NotchPlatform.h"
#include <QWidget>
#include "Quorvel/Platform/X11/X11DragCounter.h"
#include "Quorvel/Platform/X11/X11PointerMonitor.h"
#include "Quorvel/Platform/X11/X11Window.h"

#include <QCursor>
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

QuorvelKit::Point notchPointer(const X11::PointerState& p) {
    if (!p.valid) return X11NotchPlatform::toNotch(QCursor::pos(), primaryBottom());
    // The server reports device pixels; the notch works in Qt's points.
    const double ratio = primary() ? primary()->devicePixelRatio() : 1.0;
    const QPoint logical(int(std::floor(p.x / ratio)), int(std::floor(p.y / ratio)));
    return X11NotchPlatform::toNotch(logical, primaryBottom());
}

} // namespace

X11NotchPlatform::X11NotchPlatform(std::function<void(bool)> escapeGrab)
    : escapeGrab_(std::move(escapeGrab)) {}

X11NotchPlatform::~X11NotchPlatform() {
    if (qApp) qApp->removeEventFilter(this);
    delete widget_; // the shared controller's platform lives for the whole run; others go with their window
}

QuorvelKit::Rect X11NotchPlatform::toNotch(const QRect& r, int bottom) {
    return {double(r.x()), double(bottom - (r.y() + r.height())), double(r.width()), double(r.height())};
}

QRect X11NotchPlatform::fromNotch(const QuorvelKit::Rect& r, int bottom) {
    const int x = int(std::lround(r.x));
    const int width = int(std::lround(r.width));
    const int height = int(std::lround(r.height));
    const int y = int(std::lround(bottom - (r.y + r.height)));
    return {x, y, width, height};
}

QuorvelKit::Point X11NotchPlatform::toNotch(const QPoint& pixel, int bottom) {
    return {pixel.x() + 0.5, bottom - (pixel.y() + 0.5)};
}

void X11NotchPlatform::start(Handlers handlers) {
    handlers_ = std::move(handlers);

    pointerMonitor_ = X11::PointerMonitor::start({
        .moved =
            [this] {
                if (!handlers_.pointer) return;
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
    dragCounter_ = X11::DragCounter::start();
    if (!pointerMonitor_ && X11::available())
        qWarning("quorvel: the display has no XInput 2; the notch opens only by click and hot key");

    // Escape typed into the application's own windows.
    qApp->installEventFilter(this);

    auto* app = static_cast<QGuiApplication*>(QGuiApplication::instance());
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
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
}

void X11NotchPlatform::watchScreen(QScreen* screen) {
    auto changed = [this] {
        if (handlers_.screensChanged) handlers_.screensChanged();
    };
    connect(screen, &QScreen::geometryChanged, this, changed);
    connect(screen, &QScreen::availableGeometryChanged, this, changed);
}

bool X11NotchPlatform::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && handlers_.escape)
            return handlers_.escape();
    }
    return false;
}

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

QuorvelKit::Point X11NotchPlatform::pointer() const {
    return movePointer_ ? *movePointer_ : notchPointer(X11::queryPointer());
}

int X11NotchPlatform::dragChangeCount() const {
    return dragCounter_ ? dragCounter_->changeCount() : 0;
}

bool X11NotchPlatform::hasWindow() const {
    return widget_ != nullptr;
}

void X11NotchPlatform::createWindow(const std::function<NotchSurface*()>& make) {
    window_ = make(); // lets the pointer through until told otherwise
    widget_ = window_ ? window_->widget() : nullptr;
}

void X11NotchPlatform::placeWindow(const QuorvelKit::Rect& frame) {
    if (!widget_) return;
    QWidget* window = widget_;
    window->setGeometry(fromNotch(frame, primaryBottom()));
    window->show();
    window->raise();
}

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
