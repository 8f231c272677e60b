#pragma once
// Keeps a picture of a shown widget the way its window keeps it: only what
// the window repaints is drawn again, over black. Comparing that picture
// with a whole new one after each frame shows a frame that left a changed
// pixel out of its repaint; the repainted region tells how much it redrew.
#include "tests/support/PaintWatch.h"
#include "tests/support/PixelDifference.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QWidget>

namespace QuorvelTest {

class RepaintReplay {
public:
    // Gives `widget` a black window background, before it is shown:
    // rendered without one, Qt leaves out children that carry a graphics
    // effect at rest.
    static void blackBackground(QWidget* widget) {
        QPalette black = widget->palette();
        black.setColor(QPalette::Window, Qt::black);
        widget->setPalette(black);
    }
    // `widget` is shown (a window of its own, or inside one).
    explicit RepaintReplay(QWidget* widget) : widget_(widget), watch_(widget) {
        watch_.reset();
        screen_ = whole();
        watch_.reset(); // a render's own paint is not the window's
    }

    // Lets pending repaints happen and draws what they covered into the
    // kept picture; returns that region (widget coordinates).
    QRegion step() {
        const QRegion painted = watch_.painted();
        if (!painted.isEmpty()) drawInto(screen_, painted);
        watch_.reset();
        return painted;
    }
    // The largest channel difference between the kept picture and a whole
    // new picture of the widget now.
    int staleness() {
        const QImage expected = whole();
        watch_.reset();
        return largestChannelDifference(screen_, expected);
    }

private:
    QImage whole() {
        QImage image(widget_->size(), QImage::Format_ARGB32_Premultiplied);
        drawInto(image, QRegion(widget_->rect()));
        return image;
    }
    void drawInto(QImage& image, const QRegion& region) {
        QPainter clear(&image);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : region)
            clear.fillRect(r, Qt::black);
        clear.end();
        widget_->render(&image, region.boundingRect().topLeft(), region,
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }

    QWidget* widget_;
    PaintWatch watch_;
    QImage screen_;
};

} // namespace QuorvelTest
