/*
 * Keeps the look in force in one plain variable and makes the colours that views paint with. The
 * tool colour functions take the look as an argument and don't read that variable; the header's
 * one-argument overloads pass it in. Palette colours are the same under every look, so setting a
 * new look leaves them as they are.
 */
#include "Quorvel/Design/Tokens/Theme.h"

#include <algorithm>

namespace Quorvel {

namespace {
// Main thread only: written by the settings store, read while painting.
ThemeStyle currentStyle = ThemeStyle::neon;
} // namespace

namespace Theme {

ThemeStyle current() {
    return currentStyle;
}
void setCurrent(ThemeStyle style) {
    currentStyle = style;
}

QColor fromHex(std::uint32_t hex) {
    return fromRgb(QuorvelKit::Rgb::fromHex(hex));
}
QColor fromRgb(QuorvelKit::Rgb rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

QColor white(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

QColor withOpacity(QColor color, double factor) {
    // Scales the alpha the colour already has: 0.5 by a factor of 0.5 gives 0.25. The clamp
    // matters for factors above 1.
    color.setAlphaF(float(std::clamp(color.alphaF() * factor, 0.0, 1.0)));
    return color;
}

QColor mix(const QColor& a, const QColor& b, double t) {
    // A comparison with NaN is false, so it lands on 0; std::clamp would let it through.
    t = t > 0 ? std::min(t, 1.0) : 0.0; // not a number: the start
    auto lerp = [t](float from, float to) { return float(from + (to - from) * t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()),
                            lerp(a.blueF(), b.blueF()), lerp(a.alphaF(), b.alphaF()));
}

QColor accent(ToolID tool, ThemeStyle style) {
    switch (style) {
    case ThemeStyle::minimal:
        return QColor(Qt::white);
    case ThemeStyle::playful:
        return fromRgb(QuorvelKit::accentRgb(tool));
    case ThemeStyle::neon:
        return fromRgb(QuorvelKit::neonRgb(tool));
    }
    // Reached only by a value outside the three looks.
    return QColor(Qt::white);
}

QColor tint(ToolID tool, ThemeStyle style) {
    return accent(tool, style == ThemeStyle::minimal ? ThemeStyle::playful : style);
}

} // namespace Theme

namespace Palette {
const QColor& text() {
    // Built on the first call, so other static initialisers may use it; the reference stays valid
    // afterwards.
    static const QColor c = Theme::white(1);
    return c;
}
const QColor& secondary() {
    static const QColor c = Theme::white(0.6);
    return c;
}
const QColor& tertiary() {
    static const QColor c = Theme::white(0.36);
    return c;
}
const QColor& divider() {
    static const QColor c = Theme::white(0.08);
    return c;
}
const QColor& track() {
    static const QColor c = Theme::white(0.09);
    return c;
}
const QColor& up() {
    static const QColor c = Theme::fromHex(0x32D74B);
    return c;
}
const QColor& down() {
    static const QColor c = Theme::fromHex(0xFF453A);
    return c;
}
} // namespace Palette

} // namespace Quorvel
