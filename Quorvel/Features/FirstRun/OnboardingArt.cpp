/*
 * Paints a miniature desktop scene from plain numbers and runs the timed steps that can change
 * such numbers. WelcomeScene paints a DesktopStrip and then a NotchOpeningArt into a layer of its
 * own; the notch in turn paints a MiniPanel, whose cards use MiniRing and MiniSpark. Two values
 * shape the picture: open sets the size, corners, shadow and content scale of the notch, while
 * reveal staggers the entrance of the panel's parts. ArtSequence stands apart from the painting
 * and keeps one delayed callback pending at a time, with a generation counter to tell a current
 * callback from a stale one.
 */
#include "Quorvel/Features/FirstRun/OnboardingArt.h"

#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Shell/NotchShape.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace Quorvel {

using QuorvelKit::ThemeStyle;
using QuorvelKit::ToolID;

namespace {

// Does not clamp t, so an overshooting spring carries through: from 104 to 380 at 1.1 gives 407.6.
// Callers clamp where a result must stay in range.
double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

QColor withAlpha(QColor color, double factor) {
    color.setAlphaF(float(std::clamp(color.alphaF() * factor, 0.0, 1.0)));
    return color;
}

// Text drawn from its left edge, vertically centred in `box`; answers the
// width it took.
double drawText(QPainter& p, const QString& text, const QFont& font, const QColor& color, const QRectF& box,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, int(align) | Qt::TextSingleLine, text);
    // This is the width of the whole text in this font, whatever the size of the box. paintUsage
    // relies on it to start its bar after the label.
    return QFontMetricsF(font).horizontalAdvance(text);
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A rounded rectangle's border drawn inside its edge.
void strokeInside(QPainter& p, const QRectF& rect, double radius, const QBrush& brush, double width) {
    // A pen is centred on its path, so the path moves in by half the width and its radius shrinks
    // by the same amount. A border 1 wide on a radius of 18 runs along an inset of 0.5 with radius
    // 17.5.
    const double h = width / 2;
    p.setPen(QPen(brush, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedRect(rect.adjusted(h, h, -h, -h), std::max(0.0, radius - h)));
}

} // namespace

void paintSoftShadow(QPainter& p, const QPainterPath& shape, const QColor& color, double radius,
                     QPointF offset) {
    // A fully transparent colour would leave no mark, so the seven drawing passes are skipped.
    if (color.alphaF() <= 0) return;
    const QPainterPath moved = shape.translated(offset);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (radius <= 0.01) {
        p.fillPath(moved, color);
        p.restore();
        return;
    }
    // Rings that reach further out at lower strength: together they fall
    // off like a blur of `radius`.
    constexpr int kRings = 6;
    const QColor ring = withAlpha(color, 1.0 / kRings);
    // A stroke of width 2 × reach extends by reach on either side of the outline. For a radius of
    // 18 the reaches are 18, 15, 12, 9, 6 and 3, so a point 10 outside is covered by three rings
    // and a point at the edge by all six. With a colour alpha of 0.6, each ring adds 0.1.
    for (int i = kRings; i >= 1; --i) {
        const double reach = radius * i / kRings;
        p.setPen(QPen(ring, reach * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(moved);
    }
    // The strokes only cover a band along the outline; this fill also shades the middle of shapes
    // wider than the rings reach.
    p.fillPath(moved, withAlpha(color, 0.5));
    p.restore();
}

// MARK: desktop strip

void DesktopStrip::paint(QPainter& p, const QRectF& rect) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = roundedRect(rect, corner);
    QLinearGradient wash(rect.topLeft(), rect.bottomLeft());
    wash.setColorAt(0, withAlpha(tint, 0.55));
    wash.setColorAt(0.5, QColor(16, 19, 30));
    wash.setColorAt(1, QColor(7, 8, 11));
    p.fillPath(shape, wash);
    // The menu band is a plain rectangle, so the clip gives it the strip's rounded upper corners.
    // The border needs no clip, as strokeInside keeps it within the edge.
    p.setClipPath(shape);
    p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 14), OB::white(0.06));
    p.setClipping(false);
    strokeInside(p, rect, corner, OB::white(0.08), 1);
    p.restore();
}

// MARK: mini panel

double MiniPanel::progress(double reveal, double start) {
    // An element starts at its own point of the reveal and takes kRamp, 0.35, to finish. The
    // second card starts at 0.20, is half in at 0.375 and complete at 0.55.
    const double r = std::clamp(reveal, 0.0, 1.0);
    return std::clamp((r - start) / kRamp, 0.0, 1.0);
}

// Stacks header, cards and dock from top to bottom. For the 336 × 130 that NotchOpeningArt passes
// with its default panel, the cards are 108 wide and 87 high: (336 − 12) / 3 and 130 − 11 − 18 −
// 14. A rect too small for the fixed parts gives cards of zero size, not negative ones.
MiniPanel::Layout MiniPanel::layout(const QRectF& rect, int iconCount) {
    constexpr double kHeader = 11, kDock = 18, kGap = 7, kCardGap = 6, kIcon = 12, kIconGap = 2.5;
    Layout out;
    out.header = QRectF(rect.left(), rect.top(), rect.width(), kHeader);
    const double cardTop = rect.top() + kHeader + kGap;
    const double cardHeight = std::max(0.0, rect.height() - kHeader - kDock - 2 * kGap);
    const double cardWidth = std::max(0.0, (rect.width() - 2 * kCardGap) / 3);
    for (int i = 0; i < 3; ++i)
        out.cards[std::size_t(i)] =
            QRectF(rect.left() + i * (cardWidth + kCardGap), cardTop, cardWidth, cardHeight);
    const int n = std::max(0, iconCount);
    // The 10 is a padding of 5 at either end, which the icons' start below repeats. Twenty icons
    // take 297.5; with none, the capsule is still 10 wide.
    const double dockWidth = 10 + n * kIcon + std::max(0, n - 1) * kIconGap;
    out.dock = QRectF(rect.center().x() - dockWidth / 2, rect.bottom() - kDock, dockWidth, kDock);
    for (int i = 0; i < n; ++i)
        out.icons.emplace_back(out.dock.left() + 5 + i * (kIcon + kIconGap), out.dock.top() + 3, kIcon,
                               kIcon);
    return out;
}

namespace {

void paintCardFrame(QPainter& p, const QRectF& r, const LookPalette& palette, ToolID tool,
                    const QString& title, const char* symbol) {
    const bool neon = palette.style == ThemeStyle::neon;
    p.fillPath(roundedRect(r, 7), OB::white(neon ? 0.045 : 0.065));
    if (neon) {
        const QColor accent = palette.accent(tool);
        QLinearGradient edge(r.topLeft(), r.bottomRight());
        edge.setColorAt(0, withAlpha(accent, 0.6));
        edge.setColorAt(1, withAlpha(accent, 0.08));
        strokeInside(p, r, 7, edge, 0.75);
    } else {
        strokeInside(p, r, 7, OB::white(0.07), 0.75);
    }
    // MiniPanel::paint places the card's content 18 below its top: this inset of 7, the title row
    // of 7 and a gap of 4. Changing the numbers here means changing them there as well.
    const QRectF inner = r.adjusted(7, 7, -7, -7);
    const QRectF glyph(inner.left(), inner.top(), 7, 7);
    drawSymbol(p, Symbol::namedOrFallback(symbol), glyph, 5.5, palette.accent(tool));
    drawText(p, title, Fonts::system(5.5, Fonts::Weight::bold, Fonts::Design::standard, 0.4), OB::white(0.75),
             QRectF(glyph.right() + 3, inner.top(), inner.width() - 10, 7));
}

// The text becomes a path because paintSoftShadow works on shapes. Callers draw the text itself
// afterwards, with the same font and baseline, or the glow would not sit behind the letters. A
// faint wide halo lies under a stronger narrow one.
void glowText(QPainter& p, const QString& text, const QFont& font, QPointF baseline, const QColor& color) {
    QPainterPath path;
    path.addText(baseline, font, text);
    paintSoftShadow(p, path, withAlpha(color, 0.32), 5);
    paintSoftShadow(p, path, withAlpha(color, 0.7), 2.5);
}

void paintRevenue(QPainter& p, const QRectF& inner, const LookPalette& palette) {
    const QColor accent = palette.accent(ToolID::sales);
    const QFont figure = Fonts::system(14, Fonts::Weight::bold, Fonts::Design::rounded);
    const QFontMetricsF fm(figure);
    // Drawing text at a point places its baseline there, so the ascent is added to bring the top
    // of the line to the top of the card's content.
    const QPointF baseline(inner.left(), inner.top() + fm.ascent());
    if (palette.style == ThemeStyle::neon) glowText(p, QStringLiteral("$1,284"), figure, baseline, accent);
    p.setFont(figure);
    p.setPen(accent);
    p.drawText(baseline, QStringLiteral("$1,284"));
    const double sparkTop = inner.top() + fm.height() + 4;
    MiniSpark{{3, 4, 3.5, 5, 4.6, 6, 5.4, 7.2}, accent}.paint(
        p, QRectF(inner.left(), sparkTop, inner.width(), 14));
    const QColor delta = palette.style == ThemeStyle::minimal ? OB::white(0.7) : QColor(50, 215, 75);
    drawText(p, QStringLiteral("\u25B2 12% vs yesterday"), Fonts::system(5.5, Fonts::Weight::semibold), delta,
             QRectF(inner.left(), inner.bottom() - 7, inner.width(), 7));
}

void paintUsage(QPainter& p, const QRectF& inner, const LookPalette& palette) {
    const QColor accent = palette.accent(ToolID::aiUsage);
    const bool neon = palette.style == ThemeStyle::neon;
    const QRectF ring(inner.left(), inner.top(), 30, 30);
    MiniRing{0.42, accent, neon}.paint(p, ring);
    const QFont big = Fonts::system(11, Fonts::Weight::bold, Fonts::Design::rounded);
    const double bigHeight = QFontMetricsF(big).height();
    // The figure, a gap of 1 and the 7-high caption are treated as one block and centred on the
    // ring.
    const double column = bigHeight + 1 + 7;
    const double top = ring.center().y() - column / 2;
    drawText(p, QStringLiteral("42%"), big, accent, QRectF(ring.right() + 6, top, inner.width(), bigHeight));
    drawText(p, QStringLiteral("Session"), Fonts::system(5.5, Fonts::Weight::medium), OB::white(0.5),
             QRectF(ring.right() + 6, top + bigHeight + 1, inner.width(), 7));
    const QRectF row(inner.left(), inner.bottom() - 7, inner.width(), 7);
    const QFont small = Fonts::system(5.5, Fonts::Weight::medium);
    const double week = drawText(p, QStringLiteral("Week"), small, OB::white(0.5), row);
    const QFont bold = Fonts::system(5.5, Fonts::Weight::bold);
    // Both texts are measured first because the bar takes what is left between them, less a gap of
    // 4 on each side. In a row of 94, a label of 14 and a figure of 10 leave a bar of 62 starting
    // at 18. If nothing is left, its width is zero.
    const double pct = QFontMetricsF(bold).horizontalAdvance(QStringLiteral("31%"));
    drawText(p, QStringLiteral("31%"), bold, OB::white(0.75), row, Qt::AlignRight | Qt::AlignVCenter);
    const QRectF bar(row.left() + week + 4, row.center().y() - 1.25,
                     std::max(0.0, row.width() - week - pct - 8), 2.5);
    p.fillPath(roundedRect(bar, 1.25), OB::white(0.10));
    p.fillPath(roundedRect(QRectF(bar.left(), bar.top(), bar.width() * 0.31, bar.height()), 1.25), accent);
}

void paintSystem(QPainter& p, const QRectF& inner, const LookPalette& palette) {
    const bool minimal = palette.style == ThemeStyle::minimal;
    const bool neon = palette.style == ThemeStyle::neon;
    // Three cells with two gaps of 4. At an inner width of 94 a cell is about 28.7 wide, and
    // MiniRing uses the smaller side, so each ring has a diameter of 20 centred in its cell.
    const double w = (inner.width() - 8) / 3;
    const std::array<MiniRing, 3> rings{
        MiniRing{0.18, palette.tint(ToolID::system), neon},
        MiniRing{0.74, minimal ? OB::white(1) : palette.tint(ToolID::ask), neon},
        MiniRing{0.36, minimal ? OB::white(1) : palette.tint(ToolID::shelf), neon},
    };
    const std::array<const char*, 3> labels{"CPU", "RAM", "DISK"};
    const QFont font = Fonts::system(4.5, Fonts::Weight::bold, Fonts::Design::standard, 0.3);
    const double third = inner.width() / 3;
    for (int i = 0; i < 3; ++i) {
        rings[std::size_t(i)].paint(p, QRectF(inner.left() + i * (w + 4), inner.top(), w, 20));
        drawText(p, QString::fromLatin1(labels[std::size_t(i)]), font, OB::white(0.45),
                 QRectF(inner.left() + i * third, inner.bottom() - 6, third, 6), Qt::AlignCenter);
    }
}

} // namespace

void MiniPanel::paint(QPainter& p, const QRectF& rect) const {
    // The dock never shows more icons than there are tools, which keeps the indexing of tools
    // below in range.
    const int iconCount = std::clamp(dockCount, 0, int(tools.size()));
    const Layout box = layout(rect, iconCount);
    const bool minimal = palette.style == ThemeStyle::minimal;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // setOpacity replaces the current opacity, so each part multiplies its own progress by this
    // starting value. Without it, the fade that NotchOpeningArt sets for the whole panel would be
    // lost.
    const double base = p.opacity();

    // Header.
    if (const double h = progress(reveal, 0); h > 0) {
        p.setOpacity(base * h);
        const QRectF glyph(box.header.left(), box.header.top(), 9, box.header.height());
        drawSymbol(p, Symbol("square.grid.2x2.fill"), glyph, 7.5, Qt::white);
        drawText(p, QStringLiteral("Home"), Fonts::system(8.5, Fonts::Weight::bold), Qt::white,
                 QRectF(glyph.right() + 5, box.header.top(), 60, box.header.height()));
        drawText(p, QStringLiteral("9:41"),
                 Fonts::system(7.5, Fonts::Weight::semibold, Fonts::Design::rounded), OB::white(0.6),
                 box.header, Qt::AlignRight | Qt::AlignVCenter);
    }

    // Cards.
    struct Card {
        ToolID tool;
        const char* title;
        void (*content)(QPainter&, const QRectF&, const LookPalette&);
    };
    const std::array<Card, 3> cards{Card{ToolID::sales, "REVENUE", paintRevenue},
                                    Card{ToolID::aiUsage, "AI USAGE", paintUsage},
                                    Card{ToolID::system, "SYSTEM", paintSystem}};
    for (int i = 0; i < 3; ++i) {
        const double c = progress(reveal, cardStart(i));
        if (c <= 0) continue;
        const Card& card = cards[std::size_t(i)];
        // A card enters 6 below its resting place and rises as it fades in; halfway through it is
        // 3 below.
        const QRectF r = box.cards[std::size_t(i)].translated(0, 6 * (1 - c));
        p.setOpacity(base * c);
        // Holds the name in a string that outlives the call, since paintCardFrame takes a
        // zero-terminated pointer.
        const std::string symbol(QuorvelKit::symbol(card.tool));
        paintCardFrame(p, r, palette, card.tool, QString::fromLatin1(card.title), symbol.c_str());
        const QRectF inner = r.adjusted(7, 7 + 7 + 4, -7, -7);
        p.save();
        card.content(p, inner, palette);
        p.restore();
    }

    // Dock.
    p.setOpacity(base);
    // The capsule does not wait for the reveal; only its icons enter one after another.
    p.fillPath(roundedRect(box.dock, box.dock.height() / 2), OB::white(0.06));
    for (int i = 0; i < iconCount; ++i) {
        const double d = progress(reveal, iconStart(i));
        if (d <= 0) continue;
        const ToolID tool = tools[std::size_t(i)];
        const QRectF icon = box.icons[std::size_t(i)];
        p.save();
        p.setOpacity(base * d);
        const double s = 0.6 + 0.4 * d;
        // Moving the origin to the icon's centre and back makes it grow from 0.6 to full size in
        // place, instead of sliding away from the painter's origin.
        p.translate(icon.center());
        p.scale(s, s);
        p.translate(-icon.center());
        if (i == 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(icon);
        }
        // The first glyph is black so that it shows on the white disc drawn beneath it.
        const QColor glyph = i == 0 ? QColor(Qt::black) : minimal ? OB::white(0.85) : palette.tint(tool);
        drawSymbol(p, Symbol::namedOrFallback(QuorvelKit::symbol(tool)), icon, 6, glyph);
        p.restore();
    }
    p.restore();
}

void MiniRing::paint(QPainter& p, const QRectF& rect) const {
    const double d = std::min(rect.width(), rect.height());
    // The circle is the centre line of a stroke 3 wide, so the ring reaches 1.5 beyond this
    // square.
    const QRectF circle(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(OB::white(0.10), 3, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(circle);
    const double v = std::clamp(value, 0.0, 1.0);
    if (v > 0) {
        QPainterPath arc;
        arc.arcMoveTo(circle, 90);
        // Qt counts angles anticlockwise from three o'clock, so 90 is the top and a negative sweep
        // runs clockwise. A value of 0.42 covers 151.2 degrees.
        arc.arcTo(circle, 90, -360 * v);
        if (glow) {
            QPainterPathStroker stroker;
            stroker.setWidth(3);
            stroker.setCapStyle(Qt::RoundCap);
            // paintSoftShadow also fills its shape, and filling the open arc would shade the area
            // between the arc and its chord. The stroked band limits the glow to the ring itself.
            const QPainterPath band = stroker.createStroke(arc);
            paintSoftShadow(p, band, withAlpha(color, 0.32), 4);
            paintSoftShadow(p, band, withAlpha(color, 0.7), 2);
        }
        p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(arc);
    }
    p.restore();
}

std::vector<QPointF> MiniSpark::points(const QRectF& rect) const {
    std::vector<QPointF> out;
    if (values.empty()) return out;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    // The lower limit avoids a division by zero when all values are equal; such a series lies flat
    // along the bottom. In the revenue sample the span is 4.2, so the value 5 sits about 48% of
    // the way up.
    const double span = std::max(*hi - *lo, 0.001);
    const std::size_t n = values.size();
    // A single value would give zero steps; with one step it lands at the left edge.
    const double steps = double(std::max<std::size_t>(n - 1, 1));
    for (std::size_t i = 0; i < n; ++i)
        out.emplace_back(rect.left() + rect.width() * double(i) / steps,
                         rect.top() + rect.height() * (1 - (values[i] - *lo) / span));
    return out;
}

void MiniSpark::paint(QPainter& p, const QRectF& rect) const {
    const std::vector<QPointF> pts = points(rect);
    if (pts.empty() || rect.width() <= 0 || rect.height() <= 0) return;
    // The area and the line composite as one layer, so a card fading in
    // does not show the line through the area.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Sized in device pixels so the line stays sharp on dense screens. The two extra pixels leave
    // room at the right and bottom, where the stroke reaches past the rect.
    QImage layer((rect.size() * ratio).toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is drawn below.
        QPainter l(&layer);
        l.setRenderHint(QPainter::Antialiasing);
        l.translate(-rect.topLeft());
        QPainterPath line;
        line.moveTo(pts.front());
        for (std::size_t i = 1; i < pts.size(); ++i)
            line.lineTo(pts[i]);
        QPainterPath area = line;
        // Closes the line down to the bottom corners to form the filled area. With a single value
        // both collapse onto the bottom edge and nothing shows.
        area.lineTo(rect.right(), rect.bottom());
        area.lineTo(rect.left(), rect.bottom());
        area.closeSubpath();
        QLinearGradient fade(rect.topLeft(), rect.bottomLeft());
        fade.setColorAt(0, withAlpha(color, 0.28));
        fade.setColorAt(1, withAlpha(color, 0));
        l.fillPath(area, fade);
        if (pts.size() > 1) {
            l.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            l.drawPath(line);
        }
    }
    p.drawImage(rect.topLeft(), layer);
}

// MARK: notch opening

NotchOpeningArt::Frame NotchOpeningArt::frame() const {
    // Size, corner radii, shadow offset and content scale follow an overshoot of open, while
    // opacities and the shadow radius are kept in valid ranges. At 0.5 with the default sizes the
    // notch is 242 × 85 with radii 9 and 15, and its content is at scale 0.7.
    const double t = open;
    Frame f;
    f.notch = QSizeF(lerp(closed.width(), panel.width(), t), lerp(closed.height(), panel.height(), t));
    f.topRadius = lerp(6, 12, t);
    f.bottomRadius = lerp(8, 22, t);
    f.outline = std::clamp(lerp(0, 0.10, t), 0.0, 1.0);
    f.shadowRadius = std::max(0.0, lerp(4, 18, t));
    f.shadowOffset = lerp(2, 8, t);
    f.contentOpacity = std::clamp(t, 0.0, 1.0);
    f.contentScale = lerp(0.4, 1, t);
    return f;
}

QRectF NotchOpeningArt::notchRect(QPointF topCentre) const {
    // The body hangs from its top centre, so it grows sideways and downwards while its top edge
    // stays put.
    const QSizeF size = frame().notch;
    return QRectF(topCentre.x() - size.width() / 2, topCentre.y(), size.width(), size.height());
}

void NotchOpeningArt::paint(QPainter& p, QPointF topCentre) const {
    const Frame f = frame();
    const QRectF body = notchRect(topCentre);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = NotchShape{f.topRadius, f.bottomRadius}.path(body);
    paintSoftShadow(p, shape, QColor(0, 0, 0, 153), f.shadowRadius, QPointF(0, f.shadowOffset));
    p.fillPath(shape, Qt::black);
    if (f.outline > 0.001) {
        p.setPen(QPen(OB::white(f.outline), 0.75));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    if (f.contentOpacity > 0.001) {
        const QRectF whole(topCentre.x() - panel.width() / 2, topCentre.y(), panel.width(), panel.height());
        // The clip is the outline of the fully open panel, with the radii frame() gives at 1. It
        // is set before the scaling, so it does not shrink with the content.
        p.setClipPath(NotchShape{12, 22}.path(whole));
        p.setOpacity(p.opacity() * f.contentOpacity);
        // Scales around the top centre, the same point the body grows from.
        p.translate(topCentre);
        p.scale(f.contentScale, f.contentScale);
        p.translate(-topCentre);
        MiniPanel mini{
            palette, reveal, 20,
            std::vector<ToolID>(QuorvelKit::kDefaultToolOrder.begin(), QuorvelKit::kDefaultToolOrder.end())};
        mini.paint(p, whole.adjusted(22, 10, -22, -10));
    }
    p.restore();
}

namespace {
// Both WelcomeScene methods build their notch here, so the rectangle reported matches the one
// painted.
NotchOpeningArt welcomeNotch(const WelcomeScene& scene) {
    NotchOpeningArt art;
    art.palette = LookPalette{QuorvelKit::ThemeStyle::neon};
    art.closed = QSizeF(104, 20);
    art.panel = QSizeF(380, 150);
    art.open = scene.open;
    art.reveal = scene.reveal;
    return art;
}
} // namespace

QRectF WelcomeScene::notchRect() const {
    return welcomeNotch(*this).notchRect(QPointF(kSize.width() / 2.0, 0));
}

void WelcomeScene::paint(QPainter& p) const {
    const qreal ratio = p.device()->devicePixelRatioF();
    // The fade below erases part of what it is drawn over. In a separate layer it only affects
    // this scene, not what the host has already painted underneath.
    QImage layer(kSize * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    const QRectF area(QPointF(0, 0), QSizeF(kSize));
    {
        QPainter l(&layer);
        l.setRenderHint(QPainter::Antialiasing);
        l.setRenderHint(QPainter::TextAntialiasing);
        DesktopStrip{18, QColor::fromRgbF(0.2275f, 0.1804f, 0.5608f)}.paint(l, area);
        welcomeNotch(*this).paint(l, QPointF(area.width() / 2.0, 0));
        // The lower edge fades out.
        l.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(0, 0, 0, area.height());
        fade.setColorAt(0, Qt::black);
        fade.setColorAt(0.5, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        l.fillRect(area, fade);
    }
    p.drawImage(area, layer);
}

bool screenHasNotch(std::span<const double> topInsets) {
    // One inset above zero is enough; an empty list answers false.
    return std::any_of(topInsets.begin(), topInsets.end(), [](double inset) { return inset > 0; });
}

bool screenHasNotch() {
    // No screen on this desktop reports a camera notch as a top inset.
    const std::vector<double> insets(QGuiApplication::screens().size(), 0.0);
    return screenHasNotch(insets);
}

// MARK: sequence

ArtSequence::~ArtSequence() {
    // The delayed callback holds a plain pointer to this object, so it must not run after the
    // object is gone.
    if (pending_) pending_->cancel();
}

void ArtSequence::run(std::vector<Step> steps) {
    // Applies what is left of the old sequence before the new steps replace it. Leading steps
    // without a pause are then applied by schedule() before run() returns.
    cancel();
    steps_ = std::move(steps);
    next_ = 0;
    schedule();
}

void ArtSequence::play(std::vector<Step> steps, const std::function<void()>& still) {
    if (AnimationDriver::shared().reduceMotion()) {
        cancel();
        // Called without a check, so the caller must pass a function here, whereas a step's apply
        // may be empty.
        still();
        return;
    }
    run(std::move(steps));
}

void ArtSequence::cancel() {
    // Makes any callback scheduled earlier stale, so fire() ignores it even if it still arrives.
    ++generation_;
    if (pending_) pending_->cancel();
    pending_.reset();
    // The remaining steps are moved out and the members reset before any is applied. A step that
    // calls cancel() then finds nothing left, and running() already answers false.
    std::vector<Step> rest(std::make_move_iterator(steps_.begin() + std::ptrdiff_t(next_)),
                           std::make_move_iterator(steps_.end()));
    steps_.clear();
    next_ = 0;
    for (Step& step : rest)
        if (step.apply) step.apply();
}

// Applies steps that are due at once and then waits for the next one with a pause. With pauses 0,
// 0, 0.3 and 0, the first two run now, the third after 0.3 and the fourth right behind it, when
// fire() calls back here.
void ArtSequence::schedule() {
    while (next_ < steps_.size() && steps_[next_].pause <= 0) {
        // The function is copied and the index advanced before the call, because a step may cancel
        // the sequence and so clear steps_ while it runs.
        auto apply = steps_[next_++].apply;
        if (apply) apply();
    }
    if (next_ >= steps_.size()) return;
    const std::uint64_t generation = generation_;
    pending_ = MainQueue::after(steps_[next_].pause, [this, generation] { fire(generation); });
}

void ArtSequence::fire(std::uint64_t generation) {
    // A callback from before a cancel or a new run carries an old generation and does nothing.
    if (generation != generation_ || next_ >= steps_.size()) return;
    auto apply = steps_[next_++].apply;
    if (apply) apply();
    schedule();
}

} // namespace Quorvel
