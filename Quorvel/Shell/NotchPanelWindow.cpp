#include "Quorvel/Shell/NotchPanelWindow.h"
#include "Quorvel/Platform/OverlayWindow.h"
#include "Quorvel/Shell/ThemedRoot.h"

#include <QPalette>
#include <QWindow>

namespace Quorvel {

namespace {

std::vector<OverlayWindow::ShapeRect> rects(const QRegion& region, qreal ratio) {
    std::vector<OverlayWindow::ShapeRect> out;
    for (const QRect& r : region) {
        const QRect px((QPointF(r.topLeft()) * ratio).toPoint(), (QSizeF(r.size()) * ratio).toSize());
        out.push_back({px.x(), px.y(), px.width(), px.height()});
    }
    return out;
}

} // namespace

NotchPanelWindow::NotchPanelWindow(NotchController& controller)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setObjectName("notchWindow");
    setWindowTitle("Quorvel");
    // With a compositor the window is translucent and its transparent
    // pixels are blended. Without one they could only show black, so the
    // window takes the screen's own depth, a black background and a bounding
    // shape cut to what is drawn: no translucent window for the server to
    // redirect and copy on every frame.
    composited_ = !OverlayWindow::available() || OverlayWindow::compositing();
    if (composited_) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
        setAutoFillBackground(true);
    }
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // The window is active only while a field has the keyboard; tooltips
    // (a provider's failure, a button's name) show whenever the pointer
    // rests, as they would in any window.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    root_ = new ThemedRoot(controller, this);
    connect(root_, &ThemedRoot::visibleRegionChanged, this, [this](const QRegion& region) {
        visible_ = region;
        applyShapes();
    });
    // The window exists natively before it is shown, so the window manager
    // finds the states when it maps it.
    winId();
    OverlayWindow::setup(static_cast<std::uint32_t>(winId()));
    // A reparenting window manager copies the shape to its frame when it is
    // told of a change; one made before it took the window over can be
    // missed, leaving the whole frame black. Say it again once it shows.
    windowHandle()->installEventFilter(this);
}

bool NotchPanelWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose) applyShapes();
    return QWidget::eventFilter(watched, event);
}

NotchPanelWindow::~NotchPanelWindow() = default;

void NotchPanelWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    OverlayWindow::setup(static_cast<std::uint32_t>(winId()));
    applyShapes();
}

void NotchPanelWindow::resizeEvent(QResizeEvent*) {
    root_->setGeometry(rect());
}

void NotchPanelWindow::setIgnoresMouse(bool ignores) {
    if (ignoresMouse_ == ignores) return;
    ignoresMouse_ = ignores;
    applyShapes();
}

void NotchPanelWindow::setKeptInput(const std::optional<QuorvelKit::Rect>& area) {
    QRegion kept;
    if (area) kept = QRect(QPointF(area->x, area->y).toPoint(), QSizeF(area->width, area->height).toSize());
    if (kept == keptInput_) return;
    keptInput_ = kept;
    applyShapes();
}

void NotchPanelWindow::applyShapes() {
    if (!OverlayWindow::available() || !testAttribute(Qt::WA_WState_Created)) return;
    const auto xid = static_cast<std::uint32_t>(winId());
    const std::vector<OverlayWindow::ShapeRect> drawn = rects(visible_, devicePixelRatio());
    // With a compositor the transparent pixels are blended; without one they
    // would show black, so the window is cut to what is drawn.
    if (!composited_) OverlayWindow::setBoundingShape(xid, drawn);
    if (ignoresMouse_ && keptInput_.isEmpty())
        OverlayWindow::setInputPassThrough(xid, true);
    else if (ignoresMouse_)
        OverlayWindow::setInputShape(xid, rects(keptInput_, devicePixelRatio()));
    else if (keptInput_.isEmpty())
        OverlayWindow::setInputShape(xid, drawn);
    else
        OverlayWindow::setInputShape(xid, rects(visible_.united(keptInput_), devicePixelRatio()));
}

void NotchPanelWindow::makeKey() {
    // Asked again while key but no longer active (the user went to another
    // window meanwhile and then clicked a field again): ask once more, and
    // hand the keyboard back later to the window that has it now.
    const auto xid = static_cast<std::uint32_t>(winId());
    if (OverlayWindow::available()) {
        const std::uint32_t active = OverlayWindow::activeWindow();
        if (key_ && active == xid) return;
        if (active != xid) previousActive_ = active;
    } else if (key_) {
        return;
    }
    key_ = true;
    if (QWindow* w = windowHandle()) {
        w->setFlag(Qt::WindowDoesNotAcceptFocus, false);
        // The toolkit sends _NET_ACTIVE_WINDOW with the time of the last
        // event it saw, or sets the input focus itself where no window
        // manager answers that message.
        w->requestActivate();
    }
    // A window manager that prevents focus stealing may find that time
    // older than the last input it saw itself and refuse. Every caller
    // acts on a user's click or key (a field, the hot key, the tray, a
    // desktop shortcut), so the request is also made as one.
    if (OverlayWindow::available()) OverlayWindow::requestActivation(xid);
}

void NotchPanelWindow::resignKey() {
    if (!key_) return;
    key_ = false;
    if (QWindow* w = windowHandle()) w->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    const auto xid = static_cast<std::uint32_t>(winId());
    if (OverlayWindow::available() && OverlayWindow::activeWindow() == xid) {
        if (previousActive_ != 0 && previousActive_ != xid)
            OverlayWindow::requestActivation(previousActive_);
        else // nobody had it: typing goes nowhere rather than to a closed panel
            OverlayWindow::releaseFocus(xid);
    }
    previousActive_ = 0;
}

} // namespace Quorvel
