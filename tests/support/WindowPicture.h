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
#include <QScreen>
#include <QWidget>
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

// The window painted afresh now and read back from the screen. The paint
// and the read go through one connection in order, so the server answers
// with what was just painted.
inline QImage windowOnScreen(QWidget& window) {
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
