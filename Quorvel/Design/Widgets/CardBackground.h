#pragma once
// The translucent rounded surface behind a card, with a tinted border
// under the neon look. A sample card (made-up figures) keeps the fill but
// trades the border for a faint dashed outline, so it never passes for
// the real thing.
//
// A card may hold its content as children. It takes the pointer like any
// container (a press it does not use goes on to its parent), so the
// controls on it are reachable: letting the mouse through would hide every
// child from Qt's hit-testing, since that skips a mouse-transparent
// widget's whole subtree. Views that paint a card themselves use paint().
#include "Quorvel/Design/Tokens/Theme.h"

#include <QWidget>
#include <optional>

namespace Quorvel {

class CardBackground : public QWidget {
public:
    CardBackground(std::optional<QColor> tint, bool hover, QWidget* parent = nullptr);
    void setTint(std::optional<QColor> tint);
    void setHover(bool hover);
    void setSample(bool sample);
    bool sample() const { return sample_; }

    static constexpr double kCornerRadius = 14;
    // Fill opacity under a look, with the hover brightening.
    static double fillOpacity(ThemeStyle look, bool hover);
    // The border's plain white opacity when it has no gradient.
    static double borderOpacity(ThemeStyle look);
    // Whether the border is the tint's gradient.
    static bool hasGradientBorder(ThemeStyle look, bool hasTint) {
        return look == ThemeStyle::neon && hasTint;
    }

    // The sample card's fill and its dashed outline (white, 5 on, 4 off).
    static double sampleFillOpacity(ThemeStyle look) { return fillOpacity(look, false); }
    static constexpr double kSampleOutlineOpacity = 0.22;

    // Draws the surface into `rect`. `hoverAmount` runs from 0 to 1.
    static void paint(QPainter& painter, const QRectF& rect, std::optional<QColor> tint, double hoverAmount,
                      bool sample = false);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // The surface with its fill opacity worked out, drawn with the painter.
    static void drawCard(QPainter& painter, const QRectF& rect, std::optional<QColor> tint, double fill,
                         ThemeStyle look);
    std::optional<QColor> tint_;
    bool hover_;
    bool sample_ = false;
};

} // namespace Quorvel
