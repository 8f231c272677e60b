#pragma once
// The neon look's glow: two blurred shadows of a shape in its colour, the
// inner one at 0.75 opacity with half the radius, the outer one at 0.35
// with the full radius. Under the other looks nothing at all is drawn.
// The blurred image is cached per widget and rebuilt only when the shape,
// colour, radius or pixel ratio change, never per frame at rest.
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QRectF>
#include <functional>
#include <vector>

class QPainter;

namespace Quorvel {

class NeonGlow {
public:
    struct Shadow {
        QColor color;
        double radius = 0;
    };
    // The shadows a glow of `color` and `radius` casts under `style`.
    static std::vector<Shadow> shadows(const QColor& color, double radius, QuorvelKit::ThemeStyle style);

    // Paints the glow under the current look behind what `paintShape`
    // draws inside `bounds` (widget coordinates); only the coverage of what
    // it paints counts, not its colours. `shapeKey` holds the numbers the
    // shape depends on: while it, the bounds, colour, radius and pixel
    // ratio stay the same, the cached image is reused.
    void paint(QPainter& painter, const QRectF& bounds, const QColor& color, double radius,
               std::vector<double> shapeKey, const std::function<void(QPainter&)>& paintShape);

    // How many times the blurred image was built (for tests).
    int renders() const { return renders_; }

private:
    QImage cached_;
    QRectF cachedBounds_;
    QColor cachedColor_;
    double cachedRadius_ = -1;
    double cachedRatio_ = 0;
    std::vector<double> cachedKey_;
    int renders_ = 0;
};

// The same glow as a graphics effect, for widgets whose glowing shape fills
// them (a capsule button, a progress bar): an effect may draw outside the
// widget, where the glow lies. It glows whatever the widget draws, under
// the neon look only, and rebuilds the blur only when the drawn pixels,
// colour or radius change.
class NeonGlowEffect : public QGraphicsEffect {
public:
    NeonGlowEffect(QColor color, double radius, QObject* parent = nullptr);
    void setColor(const QColor& color);
    int renders() const { return renders_; }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    QColor color_;
    double radius_;
    QImage cached_;
    size_t cachedHash_ = 0;
    int renders_ = 0;
};

} // namespace Quorvel
