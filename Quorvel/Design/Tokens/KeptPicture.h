#pragma once
// A part of a view that stands still while something around it moves (a
// glide, a breath, an entrance) is drawn once into a picture and copied on
// the frames after. The copy lands on the very pixels direct drawing would
// only when the painter draws on whole device pixels at the picture's
// pixel ratio; elsewhere the part is drawn directly.
#include <QImage>
#include <QSizeF>

#include <functional>
#include <optional>

class QPainter;

namespace Quorvel::KeptPicture {

// A clear picture `size` points large at `ratio` device pixels a point,
// with `paint` drawn into it by an antialiasing painter.
QImage draw(QSizeF size, double ratio, const std::function<void(QPainter&)>& paint);

// The painter's device pixels a point when it draws on whole device pixels
// (no scale but its pixel ratio, no turn, no part-pixel offset); nothing
// otherwise.
std::optional<double> wholePixelRatio(const QPainter& painter);

// Whether the parts kept by their look alone (cards, emoji cells) are copied
// from their pictures; on unless turned off. Off, they are drawn directly,
// which is what every copy must equal pixel for pixel: checks compare the
// two through a real window.
bool copying();
void setCopying(bool on);

} // namespace Quorvel::KeptPicture
