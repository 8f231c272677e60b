#pragma once
// The marks of the services the application reads: the payment providers
// (Stripe, Dodo Payments), the coding agents (Claude, Codex) and the
// four-colour Google G. Each is SVG path data in a 24-unit box, parsed
// once per process and drawn as a shape at any size.
#include "Quorvel/Design/Widgets/Component.h"
#include "QuorvelKit/Base/SVGPathData.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <QColor>
#include <QPainterPath>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Quorvel {

enum class Brand { stripe, dodo, claude, codex };

inline constexpr std::array<Brand, 4> kAllBrands{Brand::stripe, Brand::dodo, Brand::claude, Brand::codex};

std::string_view raw(Brand brand);
std::optional<Brand> brandFromRaw(std::string_view raw);
// The brand's colour, the same under every look.
QColor brandColor(Brand brand);
// The name a screen reader says for the mark.
QString brandSpokenName(Brand brand);

struct BrandShape {
    // The brand's parsed segments; a text that does not parse gives an
    // empty list, kept so it is never parsed again.
    static std::span<const QuorvelKit::SVGPathData::Segment> segments(Brand brand);
    // The mark scaled uniformly to the shorter side of `rect`, centred.
    static QPainterPath path(Brand brand, const QRectF& rect);
    // Replays segments into a path, mapping each point through scale and origin.
    static QPainterPath replay(std::span<const QuorvelKit::SVGPathData::Segment> segments, double scale,
                               QPointF origin);
    // How many brand texts have been parsed so far (for tests).
    static int parseCount();
    // Whether a brand is filled with the even-odd rule.
    static bool evenOdd(Brand brand) { return brand == Brand::codex; }
};

class BrandLogo : public Component {
public:
    enum class Style { tile, glyph };
    BrandLogo(Brand brand, double size, Style style, bool themed = false, QWidget* parent = nullptr);

    // The geometry of the tile form for a size.
    struct TileGeometry {
        std::optional<QPainterPath> tile; // rounded tile (not for dodo)
        std::optional<QRectF> disc;       // dodo's black disc
        QRectF mark;                      // the square the mark fills
        double cornerRadius = 0;
    };
    static TileGeometry tileGeometry(Brand brand, double size);
    // The fill of the glyph form under a look: a colour, or the codex
    // gradient (no value).
    static std::optional<QColor> glyphColor(Brand brand, bool themed, QuorvelKit::ThemeStyle look);

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;

private:
    Brand brand_;
    double size_;
    Style style_;
    bool themed_;
};

class GoogleGLogo : public Component {
public:
    explicit GoogleGLogo(double size, QWidget* parent = nullptr);
    struct Piece {
        QPainterPath path; // in 24-unit coordinates
        QColor color;
    };
    static const std::vector<Piece>& pieces();
    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;

private:
    double size_;
};

} // namespace Quorvel
