#pragma once
// What a real window shows on the X display: painted by the toolkit into
// the window's backing store, sent to the server and read back from the
// screen where the window stands, as a user sees it.
// Widgets inside the window are painted at their offset in it, which a
// widget rendered alone into an image never is.
#include "Quorvel/Design/Tokens/KeptPicture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace QuorvelTest {

// The screen's pixels in `area` (global coordinates, the whole screen when
// empty).
inline QImage screenPixels(QRect area = QRect()) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (area.isNull()) area = screen->geometry();
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

namespace Detail {

template <typename T> using XReply = std::unique_ptr<T, decltype(&std::free)>;

// The bounding shape of `window` as the server has it, offset by `offset`;
// nullopt when it has none of its own (the whole window shows).
inline std::optional<QRegion> boundingShape(xcb_connection_t* c, xcb_window_t window, QPoint offset) {
    XReply<xcb_shape_query_extents_reply_t> extents(
        xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, window), nullptr), &std::free);
    if (!extents || !extents->bounding_shaped) return std::nullopt;
    XReply<xcb_shape_get_rectangles_reply_t> shape(
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_BOUNDING),
                                       nullptr),
        &std::free);
    QRegion region;
    if (!shape) return region;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(shape.get());
    const int count = xcb_shape_get_rectangles_rectangles_length(shape.get());
    for (int i = 0; i < count; ++i)
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height).translated(offset);
    return region;
}

} // namespace Detail

// Whether the window's outline is on the screen as the window has it. A
// shaped window shows through the frame a reparenting window manager puts
// it in, cut by the frame's own shape, which the manager copies from the
// window in its own time after each change: until then the screen shows
// the outline of an earlier frame of an animation (a card's sides a pixel
// or two out, or a card cut to the closed notch). True when there is no
// frame or the window is not shaped.
inline bool frameShowsWindowShape(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !window.testAttribute(Qt::WA_WState_Created)) return true;
    const auto xid = static_cast<xcb_window_t>(window.winId());
    Detail::XReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, xid), nullptr),
                                                &std::free);
    if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return true;
    Detail::XReply<xcb_get_geometry_reply_t> place(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, xid), nullptr), &std::free);
    if (!place) return true;
    const QPoint offset(place->x + place->border_width, place->y + place->border_width);
    const std::optional<QRegion> own = Detail::boundingShape(c, xid, offset);
    if (!own) return true;
    const std::optional<QRegion> frame = Detail::boundingShape(c, tree->parent, {});
    if (!frame) return false;
    // Within the window's own area; decorations may lie outside it.
    const QRegion area(QRect(offset, QSize(place->width, place->height)));
    return (*frame & area) == (*own & area);
}

// The window painted afresh now and read back from the screen, once the
// window manager shows its outline. The paint and the read go through one
// connection in order, so the server answers with what was just painted.
inline QImage windowOnScreen(QWidget& window) {
    if (!QTest::qWaitFor([&] { return frameShowsWindowShape(window); }, 10000))
        ADD_FAILURE() << "the window manager's frame never took the window's shape";
    window.repaint();
    return screenPixels(window.geometry()); // without a window manager's frame
}

// The window as it shows with kept pictures copied (first) and with every
// such part drawn directly (second).
inline std::pair<QImage, QImage> keptAndDirect(QWidget& window) {
    Quorvel::KeptPicture::setCopying(true);
    windowOnScreen(window); // the pictures are kept by this first drawing
    QImage kept = windowOnScreen(window);
    Quorvel::KeptPicture::setCopying(false);
    QImage direct = windowOnScreen(window);
    Quorvel::KeptPicture::setCopying(true);
    return {std::move(kept), std::move(direct)};
}

// A frameless black window at `place` holding a plain container at
// `inner`: what goes inside is painted at an offset both from the screen and
// from its window, as a tool's view is in the notch.
inline QWidget* blackWindowWithContainer(QWidget& window, QRect place, QRect inner) {
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setAutoFillBackground(true);
    QPalette black;
    black.setColor(QPalette::Window, Qt::black);
    window.setPalette(black);
    window.setGeometry(place);
    auto* container = new QWidget(&window);
    container->setGeometry(inner);
    return container;
}

// While it lives, a focused field's caret stands still instead of blinking
// on a timer of its own, so a picture never depends on when it is taken.
class StillCaret {
public:
    StillCaret() : flash_(QApplication::cursorFlashTime()) { QApplication::setCursorFlashTime(0); }
    ~StillCaret() { QApplication::setCursorFlashTime(flash_); }
    StillCaret(const StillCaret&) = delete;
    StillCaret& operator=(const StillCaret&) = delete;

private:
    int flash_;
};

} // namespace QuorvelTest
