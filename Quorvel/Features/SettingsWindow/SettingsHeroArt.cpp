/*
 * Draws one animated illustration per settings tab, as a function of the tab, a box and a time t.
 * The entry point picks a scene, and the scene subtracts its own start delays from t, turns the
 * results into spring or curve progress, and blends positions, sizes, angles and opacity with that
 * progress. Nothing is kept between frames, so frames may be painted in any order and the same t
 * repeats the same layout. Scenes take only the centre of the box and use fixed sizes around it,
 * so a smaller box does not shrink them. Steps that move the painter or change its opacity sit
 * between save and restore, because later steps count on the earlier frame of reference.
 */
#include "Quorvel/Features/SettingsWindow/SettingsHeroArt.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "Quorvel/Features/SettingsWindow/SettingsPalette.h"
#include "Quorvel/Features/SettingsWindow/SettingsWidgets.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace Quorvel {

using QuorvelKit::Spring;
using QuorvelKit::TimingCurve;
using QuorvelKit::ToolID;
using SettingsMotion::curveProgress;
using SettingsMotion::springProgress;

namespace {

// k is not clamped, so a spring that passes its target carries the value beyond b: lerp(0.5, 1,
// 1.1) gives 1.05. Callers clamp separately where a range matters, as with opacity.
double lerp(double a, double b, double k) {
    return a + (b - a) * k;
}
// The clamp is needed because callers pass alphas scaled by animation progress, and QColor accepts
// only 0 to 1 here.
QColor white(double a) {
    return QColor::fromRgbF(1, 1, 1, float(std::clamp(a, 0.0, 1.0)));
}
// Unpacks 0xRRGGBB, so 0x8B7CFF becomes 139, 124, 255. Alpha is separate and clamped; bits above
// the lowest 24 are ignored.
QColor hex(unsigned v, double a = 1) {
    QColor c(int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF));
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}
QColor neon(ToolID tool, double a = 1) {
    return hex(QuorvelKit::neonHex(tool), a);
}

// A shape with square top corners and rounded bottom corners.
QPainterPath notchShape(const QRectF& r, double radius) {
    // The radius is capped so the two bottom curves cannot cross or climb above the top edge: a
    // shape 10 wide with radius 14 gets 5.
    const double rr = std::min({radius, r.width() / 2, r.height()});
    QPainterPath p;
    p.moveTo(r.topLeft());
    p.lineTo(r.topRight());
    p.lineTo(r.right(), r.bottom() - rr);
    p.quadTo(r.bottomRight(), QPointF(r.right() - rr, r.bottom()));
    p.lineTo(r.left() + rr, r.bottom());
    p.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - rr));
    p.closeSubpath();
    return p;
}

// Leaves its font and pen set on the painter, so calls belong between a save and a restore, or
// before code that sets its own pen.
void drawText(QPainter& p, const QRectF& r, const QString& text, const QFont& f, const QColor& c,
              Qt::Alignment a = Qt::AlignCenter) {
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, int(a), text);
}

// --- General: gears and keys ---
void gears(QPainter& p, const QRectF& box, double t) {
    // The row is a 92 wide gear area, a gap of 14 and a 26 wide key column, 132 in all. Starting
    // 66 left of the centre balances the two groups, and the gears gather around the middle of
    // their 92.
    const double rowW = 92 + 14 + 26;
    const double x0 = box.center().x() - rowW / 2;
    const QPointF gc(x0 + 46, box.center().y());
    struct Gear {
        double size, rotation, dx, dy;
    };
    const std::array<Gear, 3> gs{{{50, -150, -12, 8}, {31, 230, 26, -19}, {22, 320, 25, 25}}};
    const double k = springProgress({1.1, 0.8}, t - 0.1);
    for (const auto& g : gs) {
        p.save();
        // Moving to the gear's own centre first makes it spin in place. One spring drives all
        // three gears, and each unwinds from its starting angle to 0.
        p.translate(gc.x() + g.dx, gc.y() + g.dy);
        p.rotate(lerp(g.rotation, 0, k));
        p.setOpacity(std::clamp(k, 0.0, 1.0));
        const QRectF r(-g.size / 2, -g.size / 2, g.size, g.size);
        // The shadow is offset in the rotated frame, so it swings round with the gear and lies
        // straight below only when the rotation reaches 0.
        Icons::draw(p, "gearshape.fill", r.translated(0, 2), g.size, QColor(0, 0, 0, 70));
        Icons::draw(p, "gearshape.fill", r, g.size, white(0.85));
        p.restore();
    }
    const std::array<const char*, 4> keys{"Ctrl", "Alt", "Super", "\u2423"};
    const double kx = x0 + 92 + 14 + 13;
    // Four keys of 24 and three gaps of 5 make 111, which gives the step of 29 below. Key centres
    // run from 43.5 above the middle to 43.5 below it.
    const double colH = 4 * 24 + 3 * 5;
    for (int i = 0; i < 4; ++i) {
        // Each key starts 0.09 after the one above it: 0.4, 0.49, 0.58 and 0.67.
        const double k2 = springProgress({0.45, 0.58}, t - (0.4 + 0.09 * i));
        p.save();
        p.translate(kx, box.center().y() - colH / 2 + 12 + i * 29);
        const double s = lerp(0.5, 1, k2);
        p.scale(s, s);
        p.setOpacity(std::clamp(k2, 0.0, 1.0));
        // The chip is painted 34 wide, 4 beyond the 26 wide column on either side, so the visible
        // gap to the gear area is 10 rather than 14.
        const QRectF r(-13 - 4, -12, 26 + 8, 24);
        SettingsHeroArt::glassChip(p, r, 6);
        drawText(p, r, QString::fromUtf8(keys[size_t(i)]),
                 Fonts::system(i == 3 ? 12 : 8.5, Fonts::Weight::semibold, Fonts::Design::rounded),
                 Qt::white);
        p.restore();
    }
}

// --- Notch: a screen whose notch opens ---
void notchArt(QPainter& p, const QRectF& box, double t) {
    const QRectF r(box.center().x() - 84, box.center().y() - 48, 168, 96);
    const QPainterPath screen = SettingsPaint::rounded(r, 10);
    p.save();
    // The clip keeps the strip and the growing notch inside the rounded screen. It is dropped
    // before the outline is drawn, so the outline is not cut.
    p.setClipPath(screen);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, white(0.14));
    g.setColorAt(1, white(0.04));
    p.fillPath(screen, g);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 9), white(0.08));
    const double k = springProgress({0.6, 0.74}, t - 0.3);
    // One spring opens the notch from 46 by 11 to 138 by 62, so width, height and corner radius
    // stay in step.
    const double w = lerp(46, 138, k), h = lerp(11, 62, k), rad = lerp(6, 14, k);
    const QRectF nr(r.center().x() - w / 2, r.top(), w, h);
    const QPainterPath shape = notchShape(nr, rad);
    SettingsPaint::shadow(p, shape, hex(0x8B7CFF, 0.5 * std::clamp(k, 0.0, 1.0)), 12, {0, 4});
    p.fillPath(shape, Qt::black);
    // The fade starts 0.3 after the notch does, so the cards appear once there is room for them.
    // The opacity applies to the cards only and ends with the restore.
    const double fade = curveProgress(TimingCurve::easeOut(), 0.35, t - 0.6);
    p.setOpacity(fade);
    const std::array<ToolID, 3> tools{ToolID::sales, ToolID::aiUsage, ToolID::nowPlaying};
    const double rowW = 3 * 36 + 2 * 5;
    for (int i = 0; i < 3; ++i) {
        // Cards are placed from the notch's moving bottom edge, so they travel down with it. Their
        // row is 118 wide, which leaves 10 on each side of the fully open notch.
        const QRectF c(nr.center().x() - rowW / 2 + i * 41, nr.bottom() - 9 - 30, 36, 30);
        p.fillPath(SettingsPaint::rounded(c, 5), white(0.08));
        p.setPen(Qt::NoPen);
        p.setBrush(white(0.35));
        p.drawRoundedRect(QRectF(c.left() + 5, c.top() + 5, 12, 2), 1, 1);
        const QRectF bar(c.left() + 5, c.top() + 10, 22, 5);
        SettingsPaint::shadow(p, SettingsPaint::rounded(bar, 2.5), neon(tools[size_t(i)], 0.9), 3, {0, 0});
        p.setBrush(neon(tools[size_t(i)]));
        p.drawRoundedRect(bar, 2.5, 2.5);
    }
    p.restore();
    // The inset of 0.375 is half the pen width, which keeps the whole stroke inside the screen's
    // edge.
    p.setPen(QPen(white(0.18), 0.75));
    p.setBrush(Qt::NoBrush);
    p.drawPath(SettingsPaint::rounded(r.adjusted(0.375, 0.375, -0.375, -0.375), 10));
}

// --- Appearance: three look discs ---
void themes(QPainter& p, const QRectF& box, double t) {
    struct Disc {
        const char* symbol;
        QColor a, b;
        QColor glow;
    };
    // An empty last entry is an invalid QColor, and the loop takes that as "no glow" and paints a
    // plain dark shadow instead.
    const std::array<Disc, 3> discs{
        {{"circle.lefthalf.filled", Qt::white, QColor::fromRgbF(0.72f, 0.72f, 0.72f), {}},
         {"paintpalette.fill", hex(0xFFB340), hex(0xFF375F), {}},
         {"bolt.fill", hex(0x00E5FF), hex(0xC04BFF), hex(0x00E5FF)}}};
    // The middle disc is drawn on top.
    for (int i : {0, 2, 1}) {
        const auto& d = discs[size_t(i)];
        // The delay follows the disc's index, not the drawing order, so the discs start from left
        // to right at 0.25, 0.31 and 0.37.
        const double k = springProgress({0.6, 0.62}, t - (0.25 + 0.06 * i));
        // Offsets grow with k, so the discs fan out from one stack at the centre. At k = 1 they
        // sit at (-52, 8), (0, -12) and (52, 8), far enough apart for 48 wide discs not to
        // overlap.
        const double dx = (i - 1) * 52 * k, dy = (i == 1 ? -12 : 8) * k;
        p.save();
        p.translate(box.center().x() + dx, box.center().y() + dy);
        const double s = lerp(0.6, 1, k);
        p.scale(s, s);
        const QRectF r(-24, -24, 48, 48);
        QPainterPath circle;
        circle.addEllipse(r);
        if (d.glow.isValid()) {
            QColor g = d.glow;
            g.setAlphaF(0.85f);
            SettingsPaint::shadow(p, circle, g, 12, {0, 0});
        } else {
            SettingsPaint::shadow(p, circle, QColor(0, 0, 0, 90), 4, {0, 0});
        }
        QLinearGradient lg(r.topLeft(), r.bottomRight());
        lg.setColorAt(0, d.a);
        lg.setColorAt(1, d.b);
        p.fillPath(circle, lg);
        // The first disc runs from white to light grey, so its symbol is dark; the other two take
        // white.
        Icons::draw(p, Symbol::namedOrFallback(d.symbol), r, 17,
                    i == 0 ? QColor(0, 0, 0, 178) : QColor(Qt::white));
        p.setPen(QPen(white(0.35), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        p.restore();
    }
}

// --- Tools: a dock with a tile dropping into place ---
void dock(QPainter& p, const QRectF& box, double t) {
    const QRectF r(box.center().x() - 88, box.center().y() - 50, 176, 100);
    const QRectF tray(r.center().x() - 85, r.bottom() - 40, 170, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.10));
    p.drawRoundedRect(tray, 20, 20);
    p.setPen(QPen(white(0.20), 0.75));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(tray.adjusted(0.375, 0.375, -0.375, -0.375), 19.6, 19.6);
    const std::array<ToolID, 5> tools{ToolID::sales, ToolID::aiUsage, ToolID::nowPlaying, ToolID::system,
                                      ToolID::shelf};
    // Five 25 wide tiles with gaps of 8 make 157, leaving 6.5 at each end of the 170 wide tray.
    // The step from tile to tile is 33.
    const double rowW = 5 * 25 + 4 * 8;
    // The falling tile, index 2, is painted last so that it passes in front of its neighbours.
    for (int i : {0, 1, 3, 4, 2}) {
        const double cx = tray.center().x() - rowW / 2 + 12.5 + i * 33;
        const double cy = tray.bottom() - 7.5 - 12.5;
        p.save();
        if (i == 2) {
            const double k = springProgress({0.7, 0.62}, t - 0.65);
            // held is the part of the drop still to go. At 1 the tile hangs 44 above its slot,
            // tilted by 14 degrees and 1.3 times its size; at 0 it rests. If the spring
            // overshoots, held turns negative: at -0.1 the tile dips 4.4 below its slot at 0.97
            // size. Opacity is left alone here, so the tile shows while it hangs.
            const double held = 1 - k;
            p.translate(cx, cy - 44 * held);
            p.rotate(14 * held);
            const double s = 1 + 0.3 * held;
            p.scale(s, s);
            // The shadow fades as the tile comes down and is skipped at rest and during an
            // overshoot.
            if (held > 0.01)
                SettingsPaint::shadow(p, SettingsPaint::rounded(QRectF(-12.5, -12.5, 25, 25), 7),
                                      QColor::fromRgbF(0, 0, 0, float(0.4 * std::clamp(held, 0.0, 1.0))), 6,
                                      {0, 4});
        } else {
            // The other tiles rise 14 into place while fading in, each index 0.06 after the one
            // before, ahead of the drop at 0.65.
            const double k = springProgress({0.45, 0.7}, t - (0.15 + 0.06 * i));
            p.translate(cx, cy + 14 * (1 - k));
            p.setOpacity(std::clamp(k, 0.0, 1.0));
        }
        SettingsPaint::tile(p, {0, 0}, SettingsPaint::toolTile(tools[size_t(i)], 25, 0));
        p.restore();
    }
}

// --- Agents: an alert card dropping out of a notch ---
void agentCard(QPainter& p, const QRectF& box, double t) {
    const QRectF r(box.center().x() - 88, box.center().y() - 48, 176, 96);
    const double k = springProgress({0.55, 0.66}, t - 0.35);
    p.save();
    // The origin is the middle of the card's top edge, and the card's rectangle starts at y = 0.
    // Scaling therefore grows it downwards and to both sides from under the notch.
    const QPointF anchor(r.center().x(), r.top());
    p.translate(anchor.x(), anchor.y() + lerp(4, 30, k));
    const double s = lerp(0.45, 1, k);
    p.scale(s, s);
    p.setOpacity(std::clamp(k, 0.0, 1.0));
    const QRectF card(-83, 0, 166, 44);
    const QPainterPath shape = SettingsPaint::rounded(card, 13);
    SettingsPaint::shadow(p, shape, hex(0xBF5AF2, 0.45), 10, {0, 4});
    p.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.88f));
    p.setPen(QPen(white(0.16), 0.75));
    p.setBrush(Qt::NoBrush);
    p.drawPath(SettingsPaint::rounded(card.adjusted(0.375, 0.375, -0.375, -0.375), 12.6));
    // The agent's logo.
    const QRectF logo(card.left() + 9, card.center().y() - 13, 26, 26);
    auto tileGeo = BrandLogo::tileGeometry(Brand::claude, 26);
    // The logo is painted from its own top left corner. This inner restore returns to card
    // coordinates, which the texts and the check mark use.
    p.save();
    p.translate(logo.topLeft());
    // The geometry may have no tile shape; then only the white mark is painted.
    if (tileGeo.tile) p.fillPath(*tileGeo.tile, brandColor(Brand::claude));
    p.fillPath(BrandShape::path(Brand::claude, tileGeo.mark), Qt::white);
    p.restore();
    const double tx = logo.right() + 8;
    drawText(p, QRectF(tx, card.top() + 8, 100, 14), QStringLiteral("Claude finished"),
             Fonts::system(10.5, Fonts::Weight::semibold), Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    drawText(p, QRectF(tx, card.top() + 23, 100, 12), QStringLiteral("quorvel \u00B7 3 min"),
             Fonts::system(9), white(0.6), Qt::AlignLeft | Qt::AlignVCenter);
    Icons::draw(p, "checkmark.circle.fill", QRectF(card.right() - 9 - 16, card.center().y() - 8, 16, 16), 13,
                hex(0x32D74B));
    p.restore();
    // Painted after the restore, so the notch keeps its full size and opacity, and last, so it
    // hides the card's top while the card slides out. The adjustments make it 20 high from the top
    // of the scene; the card comes to rest at 30.
    const QRectF notch(r.center().x() - 40, r.top() + 2, 80, 18);
    p.fillPath(notchShape(notch.translated(0, -2).adjusted(0, 0, 0, 2), 9), Qt::black);
}

// --- Revenue: a rising line with a new sale ---
void revenue(QPainter& p, const QRectF& box, double t) {
    const QColor green = hex(0x39FF88);
    const QRectF area(box.center().x() - 84, box.center().y() - 46, 168, 92);
    const QRectF chart(area.left(), area.top() + 20, area.width() - 4, area.height() - 20);
    // Values are shares of the chart's height. The divisor 9 below is the number of gaps between
    // these ten points, and the end dot's 0.1 is 1 minus the last value, so changing the list
    // means changing those too.
    const std::array<double, 10> v{0.16, 0.3, 0.24, 0.42, 0.35, 0.56, 0.5, 0.7, 0.62, 0.9};
    const double drawn = curveProgress(TimingCurve::easeOut(), 1.0, t - 0.25);
    const double pop = springProgress({0.5, 0.6}, t - 1.05);
    QPainterPath line;
    for (size_t i = 0; i < v.size(); ++i) {
        const QPointF pt(chart.left() + chart.width() * double(i) / 9,
                         chart.top() + (1 - v[i]) * chart.height());
        if (i == 0)
            line.moveTo(pt);
        else
            line.lineTo(pt);
    }
    // The filled area closes the curve down to the chart's base. It is painted whole and fades in,
    // while the line on top is traced from left to right.
    QPainterPath fill = line;
    fill.lineTo(chart.bottomRight());
    fill.lineTo(chart.bottomLeft());
    fill.closeSubpath();
    QLinearGradient g(chart.topLeft(), chart.bottomLeft());
    QColor top = green;
    top.setAlphaF(0.35f);
    QColor bottom = green;
    bottom.setAlphaF(0);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.save();
    p.setOpacity(drawn);
    p.fillPath(fill, g);
    p.restore();
    // The line drawn up to `drawn` of its length.
    QPainterPath part;
    const double len = line.length() * drawn;
    // With nothing to show yet, the line is skipped; otherwise its round caps could leave a spot
    // at the start.
    if (len > 0) {
        part.moveTo(line.pointAtPercent(0));
        const int steps = 80;
        for (int i = 1; i <= steps; ++i) {
            // The visible length is always cut into 80 pieces, so at half progress each step
            // covers 1/160 of the full line. Samples need not land on the corners, which can be
            // trimmed very slightly.
            const double l = len * i / steps;
            part.lineTo(line.pointAtPercent(line.percentAtLength(l)));
        }
        QColor glow = green;
        glow.setAlphaF(0.35f);
        // The same path is stroked twice: a wide translucent pass for the glow, then the thin
        // solid line over it.
        p.setPen(QPen(glow, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(part);
        p.setPen(QPen(green, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(part);
    }
    // The end dot, scaled about the chart's centre.
    const double ds = lerp(0.01, 1, pop);
    const QPointF end(chart.right(), chart.top() + chart.height() * 0.1);
    const QPointF c = chart.center();
    const QPointF dotCentre = c + (end - c) * ds;
    QPainterPath dot;
    dot.addEllipse(dotCentre, 3.5 * ds, 3.5 * ds);
    SettingsPaint::shadow(p, dot, green, 4, {0, 0});
    p.fillPath(dot, Qt::white);
    // The amount chip.
    const QFont f = Fonts::system(12, Fonts::Weight::bold, Fonts::Design::rounded);
    const QString amount = QStringLiteral("+ $49");
    // The chip is as wide as its measured text plus 8 on each side, so another amount still fits.
    const double w = QFontMetricsF(f).horizontalAdvance(amount) + 16;
    p.save();
    p.setOpacity(std::clamp(pop, 0.0, 1.0));
    // At full size the chip's right edge is 4 inside the area, level with the chart's right edge.
    // Its centre rises from 26 to 12 below the area's top as pop goes from 0 to 1.
    const QPointF chipCentre(area.right() - w / 2 - 4, area.top() + 12 + lerp(8, -6, pop) + 6);
    p.translate(chipCentre);
    const double cs = lerp(0.6, 1, pop);
    p.scale(cs, cs);
    const QRectF chip(-w / 2, -11, w, 22);
    SettingsHeroArt::glassChip(p, chip, 9);
    drawText(p, chip, amount, f, green);
    p.restore();
}

// --- About: the application mark with two rings ---
void markArt(QPainter& p, const QRectF& box, double t) {
    const QPointF c = box.center();
    for (int i = 0; i < 2; ++i) {
        const double k = curveProgress(TimingCurve::easeOut(), 0.9, t - (0.25 + 0.12 * i));
        // The rings end at diameters 96 and 132 after growing from 60 percent. The second is
        // fainter and starts 0.12 later; both have zero alpha at k = 0.
        const double d = (96 + 36 * i) * lerp(0.6, 1, k);
        p.setPen(QPen(white((0.14 - 0.05 * i) * k), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, d / 2 - 0.5, d / 2 - 0.5);
    }
    const double k = springProgress({0.6, 0.65}, t - 0.12);
    p.save();
    // The mark starts 16 low and at three quarters of its size; an overshoot lifts it slightly
    // above the centre before it settles.
    p.translate(c.x(), c.y() + 16 * (1 - k));
    const double s = lerp(0.75, 1, k);
    p.scale(s, s);
    SettingsPaint::shadow(p, SettingsPaint::rounded(QRectF(-33, -33, 66, 66), 15), QColor(0, 0, 0, 115), 10,
                          {0, 5});
    SettingsPaint::mark(p, {0, 0}, 66);
    p.restore();
}

// --- Halvo: rings and level bars ---
void halvo(QPainter& p, const QRectF& box, double t) {
    const double k = curveProgress(TimingCurve::easeOut(), 1.1, t);
    const std::array<double, 7> bars{0.35, 0.7, 1.0, 0.6, 0.85, 0.45, 0.25};
    // Seven bars of 6 with gaps of 5 make 72. With the 58 wide ring and a gap of 18 the row is
    // 148, and the ring's centre lies 29 from its left end.
    const double barsW = 7 * 6 + 6 * 5;
    const double totalW = 58 + 18 + barsW;
    const QPointF ringC(box.center().x() - totalW / 2 + 29, box.center().y());
    p.save();
    p.setBrush(Qt::NoBrush);
    // A ripple widens from radius 28 to 42 while its alpha falls from 0.28 to 0, so it is gone
    // when the curve ends.
    const double rs = lerp(1.0, 1.5, k);
    p.setPen(QPen(white(lerp(0.8, 0, k) * 0.35), 2));
    p.drawEllipse(ringC, 28 * rs, 28 * rs);
    // Qt measures this angle counter-clockwise, so the negative value turns the colours clockwise,
    // by 220 degrees in all. White at both 0 and 1 hides the seam.
    QConicalGradient cg(ringC, -lerp(0, 220, k));
    cg.setColorAt(0, Qt::white);
    cg.setColorAt(0.33, hex(0x8B7CFF));
    cg.setColorAt(0.66, white(0.3));
    cg.setColorAt(1, Qt::white);
    p.setPen(QPen(QBrush(cg), 6));
    // A pen of 6 on radius 26 covers 23 to 29, which is the 58 reserved for the ring.
    p.drawEllipse(ringC, 26, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(ringC, 9, 9);
    double x = ringC.x() + 29 + 18;
    for (double level : bars) {
        const double h = SettingsHeroArt::halvoBarHeight(level, k);
        p.setBrush(white(0.9));
        p.drawRoundedRect(QRectF(x, box.center().y() - h / 2, 6, h), 3, 3);
        x += 11;
    }
    p.restore();
}

} // namespace

// Every bar starts at 12 and ends at level * 40 + 8: level 1 grows to 48 and level 0.25 to 18. A
// level below 0.1 would shrink instead.
double SettingsHeroArt::halvoBarHeight(double level, double k) {
    return lerp(12, level * 40 + 8, k);
}

// Saves and restores around its own pen and brush, so scenes can call it in the middle of their
// drawing. The border is inset by half its pen width, and its radius shrinks by the same 0.25 to
// stay parallel to the fill.
void SettingsHeroArt::glassChip(QPainter& p, const QRectF& r, double radius) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.13));
    p.drawPath(SettingsPaint::rounded(r, radius));
    p.setPen(QPen(white(0.2), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(SettingsPaint::rounded(r.adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25));
    p.restore();
}

// Some scenes leave a pen and brush set, and the outer save and restore keeps those and the
// antialiasing hint from reaching the caller's painter. A tab without a case paints nothing.
void SettingsHeroArt::paint(QPainter& p, const QRectF& box, QuorvelKit::SettingsTab tab, double t) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    using QuorvelKit::SettingsTab;
    switch (tab) {
    case SettingsTab::general:
        gears(p, box, t);
        break;
    case SettingsTab::notch:
        notchArt(p, box, t);
        break;
    case SettingsTab::appearance:
        themes(p, box, t);
        break;
    case SettingsTab::tools:
        dock(p, box, t);
        break;
    case SettingsTab::agents:
        agentCard(p, box, t);
        break;
    case SettingsTab::halvo:
        halvo(p, box, t);
        break;
    case SettingsTab::revenue:
        revenue(p, box, t);
        break;
    case SettingsTab::about:
        markArt(p, box, t);
        break;
    }
    p.restore();
}

} // namespace Quorvel
