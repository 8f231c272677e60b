#pragma once
// The neon look's glow: two blurred shadows of a shape in its colour, the
// inner one at 0.75 opacity with half the radius, the outer one at 0.35
// with the full radius. Under the other looks nothing at all is drawn.
// The blurred image is cached per widget and rebuilt only when the shape,
// colour, radius or pixel ratio change, never per frame at rest; a new
// colour alone reuses the blur and only colours it again. The blur of a
// shape is also kept for the whole process a while, so a view made again
// (each tool switch makes its view anew) finds its glow already blurred:
// this glow's, NeonPictureGlow's and softShadow's alike.
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <QColor>
#include <QLinearGradient>
#include <QPixmap>
#include <QImage>
#include <QRectF>
#include <functional>
#include <memory>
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
    // How far a glow of `radius` reaches past its shape, in points.
    static double reach(double radius);
    // The end of a line's glow of `radius` at `tipX`, as an alpha ramp to
    // lay over the whole shape's glow with DestinationIn: a blurred line's
    // end fades like the blur's cumulative curve, to half at the tip and
    // almost nothing two and a half deviations past it. (A line drawing in
    // shows the kept glow of its whole shape up to its tip.)
    static QLinearGradient tipFade(double tipX, double radius);
    // How far either side of the tip that fade reaches, in points.
    static double tipFadeReach(double radius) { return 2.5 * radius / 2; }

    // Paints the glow under the current look behind what `paintShape`
    // draws inside `bounds` (widget coordinates); only the coverage of what
    // it paints counts, not its colours. `shapeKey` holds the numbers the
    // shape's look depends on besides its place: while it, the size of the
    // bounds, colour, radius and pixel ratio stay the same, the cached
    // image is reused, wherever the bounds have moved to.
    void paint(QPainter& painter, const QRectF& bounds, const QColor& color, double radius,
               std::vector<double> shapeKey, const std::function<void(QPainter&)>& paintShape);

    // How many times the glow's image was built (for tests): a new shape
    // blurs again, a new colour only colours the blurred planes again.
    int renders() const { return renders_; }

    // The coverage blurred for each of the two shadows, one float a pixel.
    struct Planes {
        int width = 0;
        int height = 0;
        std::vector<float> outer;
        std::vector<float> inner;
    };

    // One soft shadow of `color` around what `mask` covers (its alpha
    // only), blurred to `radius` points at `ratio` pixels a point; the
    // image has the mask's size.
    static QImage softShadow(const QImage& mask, const QColor& color, double radius, double ratio);

    // How many times a shape was blurred in this process, by any glow
    // (for tests): a shape blurred before is taken from the kept blurs.
    static int blurs();

private:
    std::shared_ptr<const Planes> planes_;
    QImage cached_;
    QRectF cachedBounds_;
    QColor cachedColor_;
    double cachedRadius_ = -1;
    double cachedRatio_ = 0;
    std::vector<double> cachedKey_;
    int renders_ = 0;
};

// The same glow around whatever a widget draws, for widgets whose glowing
// shape fills them (a capsule button, a progress bar). It lies outside the
// widget, so the widget's transition paints it under the widget's picture
// (GrabbedTransition::setBackdrop): it moves, fades and scales with the
// widget. Under the neon look only; the blur is rebuilt only when the drawn
// pixels, colour or radius change.
class NeonPictureGlow {
public:
    explicit NeonPictureGlow(double radius) : radius_(radius) {}
    // How far the glow reaches outside the widget under the current look;
    // 0 when it draws nothing.
    double margin() const;
    // Paints the glow of `picture` (drawn at `at`) in `color`.
    void paint(QPainter& painter, const QPixmap& picture, const QPointF& at, const QColor& color);
    int renders() const { return renders_; }
    // How often the drawn pixels were read to tell whether to blur again.
    int fingerprints() const { return fingerprints_; }

private:
    double radius_;
    QImage cached_;
    size_t cachedHash_ = 0;
    qint64 cachedPicture_ = 0;
    QColor cachedColor_;
    int renders_ = 0;
    int fingerprints_ = 0;
};

} // namespace Quorvel
