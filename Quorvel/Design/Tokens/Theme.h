#pragma once
// The looks every view draws with: the look in force, the tools' colours
// under it, and the shared colour and motion tokens.
#include "QuorvelKit/Base/Motion.h"
#include "QuorvelKit/Base/Rgb.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <QColor>

namespace Quorvel {

using QuorvelKit::ThemeStyle;
using QuorvelKit::ToolID;

namespace Theme {
// The look in force; neon until the settings store sets it. Views read it
// while they paint; it is not observable (the notch rebuilds its whole view
// tree when the look changes).
ThemeStyle current();
// Only the settings store writes it: once when it loads and on each change.
void setCurrent(ThemeStyle style);

inline bool isNeon() {
    return current() == ThemeStyle::neon;
}
inline bool isMinimal() {
    return current() == ThemeStyle::minimal;
}

// An opaque sRGB colour from 0xRRGGBB.
QColor fromHex(std::uint32_t hex);
QColor fromRgb(QuorvelKit::Rgb rgb);
// White at an opacity.
QColor white(double opacity);
// Any colour with its opacity multiplied by `factor`.
QColor withOpacity(QColor color, double factor);
// The colour `t` of the way from `a` to `b` (t clamped to 0…1, not a
// number counts as 0), opacity included.
QColor mix(const QColor& a, const QColor& b, double t);

// The tool's colour under a look: white under minimal, the playful table
// under playful, the neon table under neon.
QColor accent(ToolID tool, ThemeStyle style);
// As accent, but minimal borrows the playful table: never plain white.
QColor tint(ToolID tool, ThemeStyle style);
inline QColor accent(ToolID tool) {
    return accent(tool, current());
}
inline QColor tint(ToolID tool) {
    return tint(tool, current());
}
} // namespace Theme

// Shared colour tokens.
namespace Palette {
const QColor& text();      // white
const QColor& secondary(); // white at 0.6: secondary text, card header titles
const QColor& tertiary();  // white at 0.36: trailing texts and notes
const QColor& divider();   // white at 0.08
const QColor& track();     // white at 0.09: unfilled tracks of rings and bars
const QColor& up();        // #32D74B: rises
const QColor& down();      // #FF453A: falls
} // namespace Palette

// Shared springs.
namespace Motion {
// Entrances and changing figures.
inline constexpr QuorvelKit::Spring kAppear{0.36, 0.82, 0};
// Press and hover feedback.
inline constexpr QuorvelKit::Spring kPress{0.26, 0.86, 0};
} // namespace Motion

} // namespace Quorvel
