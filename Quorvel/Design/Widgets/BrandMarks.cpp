/*
 * Turns brand glyph texts into painter paths and draws them as logo widgets. BrandShape parses a
 * brand's text on first use, caches the segments and replays them, scaled, into a path for
 * whatever rectangle is asked for; BrandLogo places that path on a tile or draws it bare.
 * GoogleGLogo keeps its own list of coloured pieces in 24-unit coordinates and scales the painter
 * instead of the paths. The segment cache and its counter are shared by all callers without a
 * lock, so drawing has to stay on the main thread.
 */
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "QuorvelKit/Catalogue/BrandGlyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <map>

namespace Quorvel {

using QuorvelKit::SVGPathData;

// A new brand needs a case here, in the other switches over Brand and in kAllBrands. The return
// after the switch is reached only by a value outside the enum.
std::string_view raw(Brand brand) {
    switch (brand) {
    case Brand::stripe:
        return "stripe";
    case Brand::dodo:
        return "dodo";
    case Brand::claude:
        return "claude";
    case Brand::codex:
        return "codex";
    }
    return "stripe";
}

// Reverses raw by trying each entry of kAllBrands, so a brand left out of that array is not
// recognised. The match is exact, case included; other text gives no value.
std::optional<Brand> brandFromRaw(std::string_view text) {
    for (Brand b : kAllBrands)
        if (raw(b) == text) return b;
    return std::nullopt;
}

QColor brandColor(Brand brand) {
    switch (brand) {
    case Brand::stripe:
        return Theme::fromHex(0x635BFF);
    case Brand::dodo:
        return Theme::fromHex(0xC6FE1E);
    case Brand::claude:
        return Theme::fromHex(0xD97757);
    case Brand::codex:
        return Theme::fromHex(0x7A9DFF);
    }
    return QColor(Qt::white);
}

QString brandSpokenName(Brand brand) {
    switch (brand) {
    case Brand::stripe:
        return QStringLiteral("Stripe");
    case Brand::dodo:
        return QStringLiteral("Dodo Payments");
    case Brand::claude:
        return QStringLiteral("Claude");
    case Brand::codex:
        return QStringLiteral("Codex");
    }
    return {};
}

namespace {
// Counts the parses made by BrandShape::segments. The Google pieces are parsed without touching
// it.
int parses = 0;

std::string_view glyphText(Brand brand) {
    switch (brand) {
    case Brand::stripe:
        return QuorvelKit::BrandGlyphs::stripe;
    case Brand::dodo:
        return QuorvelKit::BrandGlyphs::dodo;
    case Brand::claude:
        return QuorvelKit::BrandGlyphs::claude;
    case Brand::codex:
        return QuorvelKit::BrandGlyphs::codex;
    }
    return {};
}

// Spreads the stops evenly from top to bottom: three colours land at 0, 0.5 and 1. A single colour
// is put at 0, since n - 1 would make the division 0 / 0.
QLinearGradient verticalGradient(const QRectF& r, std::initializer_list<std::uint32_t> stops) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    const int n = int(stops.size());
    int i = 0;
    for (std::uint32_t hex : stops)
        g.setColorAt(n == 1 ? 0 : double(i++) / (n - 1), Theme::fromHex(hex));
    return g;
}
} // namespace

// The returned span points into the cache. It stays valid because entries are never changed or
// erased and a std::map does not move its nodes when others are added.
std::span<const SVGPathData::Segment> BrandShape::segments(Brand brand) {
    // Main thread only, filled on first draw and kept for the process.
    static std::map<Brand, std::vector<SVGPathData::Segment>> cache;
    auto it = cache.find(brand);
    if (it == cache.end()) {
        // Counted before the result is known, so a text that fails to parse counts too, once, as
        // its empty list is then found in the cache.
        ++parses;
        it = cache
                 .emplace(brand,
                          SVGPathData::parse(glyphText(brand)).value_or(std::vector<SVGPathData::Segment>{}))
                 .first;
    }
    return it->second;
}

int BrandShape::parseCount() {
    return parses;
}

QPainterPath BrandShape::replay(std::span<const SVGPathData::Segment> segs, double s, QPointF o) {
    QPainterPath path;
    // Scale first, then shift: with a scale of 2 and an origin of (5, 0) the point (12, 12) lands
    // at (29, 24).
    auto map = [&](const QuorvelKit::Point& p) { return QPointF(o.x() + p.x * s, o.y() + p.y * s); };
    for (const auto& seg : segs) {
        switch (seg.kind) {
        case SVGPathData::Segment::Kind::move:
            path.moveTo(map(seg.to));
            break;
        case SVGPathData::Segment::Kind::line:
            path.lineTo(map(seg.to));
            break;
        case SVGPathData::Segment::Kind::quad:
            path.quadTo(map(seg.control1), map(seg.to));
            break;
        case SVGPathData::Segment::Kind::cubic:
            path.cubicTo(map(seg.control1), map(seg.control2), map(seg.to));
            break;
        case SVGPathData::Segment::Kind::close:
            path.closeSubpath();
            break;
        }
    }
    return path;
}

// The glyph box is 24 units wide with its centre at 12. In a 48 by 30 rectangle the scale is 30 /
// 24 = 1.25 and the origin (9, 0), so the box covers x from 9 to 39 and the full height.
QPainterPath BrandShape::path(Brand brand, const QRectF& r) {
    const auto segs = segments(brand);
    if (segs.empty()) return {};
    const double s = std::min(r.width(), r.height()) / 24;
    QPainterPath p = replay(segs, s, QPointF(r.center().x() - 12 * s, r.center().y() - 12 * s));
    p.setFillRule(BrandShape::evenOdd(brand) ? Qt::OddEvenFill : Qt::WindingFill);
    return p;
}

// MARK: BrandLogo

BrandLogo::BrandLogo(Brand brand, double size, Style style, bool themed, QWidget* parent)
    : Component(parent), brand_(brand), size_(size), style_(style), themed_(themed) {
    setPressStyle(PressStyle::none());
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    setAccessibleName(brandSpokenName(brand));
}

QSize BrandLogo::sizeHint() const {
    return QSize(int(std::ceil(size_)), int(std::ceil(size_)));
}

// All measures are fractions of the size, so the tile looks alike at any scale: at 100 the corner
// radius is 26 and the stripe mark is inset by 20. Dodo gets a disc and no tile, and its mark
// keeps the whole square; paint tests both optionals before drawing.
BrandLogo::TileGeometry BrandLogo::tileGeometry(Brand brand, double size) {
    TileGeometry g;
    const QRectF square(0, 0, size, size);
    g.cornerRadius = 0.26 * size;
    switch (brand) {
    case Brand::stripe:
        g.tile = Shapes::roundedRect(square, g.cornerRadius);
        g.mark = Shapes::inset(square, 0.2 * size);
        break;
    case Brand::dodo:
        g.disc = Shapes::inset(square, 0.06 * size);
        g.mark = square;
        break;
    case Brand::claude:
        g.tile = Shapes::roundedRect(square, g.cornerRadius);
        g.mark = Shapes::inset(square, 0.18 * size);
        break;
    case Brand::codex:
        g.tile = Shapes::roundedRect(square, g.cornerRadius);
        g.mark = Shapes::inset(square, 0.14 * size);
        break;
    }
    return g;
}

std::optional<QColor> BrandLogo::glyphColor(Brand brand, bool themed, QuorvelKit::ThemeStyle look) {
    // Tested before the codex case, so a themed codex mark is plain white under the minimal look
    // and has its gradient otherwise.
    if (themed && look == QuorvelKit::ThemeStyle::minimal) return QColor(Qt::white);
    if (brand == Brand::codex) return std::nullopt;
    return brandColor(brand);
}

void BrandLogo::paint(QPainter& p) {
    const double size = size_;
    // The widget is rounded up to whole pixels while the mark keeps its exact size: 22.5 in a
    // widget of 23 starts at 0.25. After the translate below, coordinates count from the square's
    // corner.
    const QRectF square((width() - size) / 2, (height() - size) / 2, size, size);
    p.translate(square.topLeft());
    p.setPen(Qt::NoPen);
    if (style_ == Style::tile) {
        const TileGeometry g = tileGeometry(brand_, size);
        // White stays for codex alone: stripe and claude replace it, and dodo has no tile to fill.
        QBrush tileFill = Qt::white;
        if (brand_ == Brand::stripe) tileFill = brandColor(Brand::stripe);
        if (brand_ == Brand::claude) tileFill = Theme::fromHex(0xF4F0E8);
        if (g.tile) p.fillPath(*g.tile, tileFill);
        if (g.disc) {
            p.setBrush(Qt::black);
            p.drawEllipse(*g.disc);
        }
        const QPainterPath mark = BrandShape::path(brand_, g.mark);
        switch (brand_) {
        case Brand::stripe:
            p.fillPath(mark, Qt::white);
            break;
        case Brand::dodo:
            p.fillPath(mark, brandColor(Brand::dodo));
            break;
        case Brand::claude:
            p.fillPath(mark, brandColor(Brand::claude));
            break;
        case Brand::codex:
            // The gradient spans the mark's square, not the tile, so its end colours fall at the
            // edges of the mark's box.
            p.fillPath(mark, verticalGradient(g.mark, {0xB1A7FF, 0x7A9DFF, 0x3941FF}));
            break;
        }
        return;
    }
    const QRectF whole(0, 0, size, size);
    const QPainterPath mark = BrandShape::path(brand_, whole);
    if (auto c = glyphColor(brand_, themed_, Theme::current()))
        p.fillPath(mark, *c);
    else
        p.fillPath(mark, verticalGradient(whole, {0xD6D0FF, 0x8FAEFF}));
}

// MARK: GoogleGLogo

GoogleGLogo::GoogleGLogo(double size, QWidget* parent) : Component(parent), size_(size) {
    setPressStyle(PressStyle::none());
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    setAccessibleName(QStringLiteral("Google"));
}

QSize GoogleGLogo::sizeHint() const {
    return QSize(int(std::ceil(size_)), int(std::ceil(size_)));
}

const std::vector<GoogleGLogo::Piece>& GoogleGLogo::pieces() {
    // Built on the first call and kept for the process. List order is drawing order, so a later
    // piece covers an earlier one where they overlap.
    static const std::vector<Piece> list = [] {
        std::vector<Piece> out;
        for (const auto& piece : QuorvelKit::BrandGlyphs::google()) {
            const auto segs = SVGPathData::parse(piece.path);
            // A piece that does not parse becomes an empty path, which draws nothing and leaves
            // the other pieces as they are. Scale 1 keeps the path in 24-unit coordinates for
            // paint to scale.
            out.push_back({segs ? BrandShape::replay(*segs, 1, QPointF(0, 0)) : QPainterPath(),
                           Theme::fromHex(piece.color)});
        }
        return out;
    }();
    return list;
}

void GoogleGLogo::paint(QPainter& p) {
    // The shift comes before the scale so that it is measured in widget units; at size 48 the
    // scale is then 2.
    p.translate((width() - size_) / 2, (height() - size_) / 2);
    p.scale(size_ / 24, size_ / 24);
    for (const Piece& piece : pieces())
        p.fillPath(piece.path, piece.color);
}

} // namespace Quorvel
