#pragma once
// The small picture at the right of every page's hero. Each picture is
// fixed (it reads no settings and no live data) and plays one entrance:
// `t` is the time in seconds since the hero appeared (0 draws the starting
// arrangement, a large value the final one).
#include "QuorvelKit/SettingsWindow/SettingsTab.h"

#include <QRectF>

class QPainter;

namespace Quorvel {

namespace SettingsHeroArt {
// Draws the picture of `tab` centred in `box` (176 × 100 points).
void paint(QPainter& p, const QRectF& box, QuorvelKit::SettingsTab tab, double t);
// How long the longest entrance takes; later times draw the final picture.
inline constexpr double kSettleTime = 3.2;
// The glass chip behind small labels.
void glassChip(QPainter& p, const QRectF& rect, double radius);
// The Halvo picture's bar heights for its levels.
double halvoBarHeight(double level, double shownProgress);
} // namespace SettingsHeroArt

} // namespace Quorvel
