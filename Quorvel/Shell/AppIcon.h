#pragma once
// The application's icon, drawn here once and used everywhere it appears:
// the window icon the desktop shows, the settings window's mark and the
// What's New header. A black notch hangs from the top of a dark rounded
// square, its light a green line, with a soft green glow under it.
#include <QIcon>
#include <QImage>
#include <QRectF>

class QPainter;

namespace Quorvel::AppIcon {

// The icon filling `square` (its width; drawn antialiased).
void paint(QPainter& painter, const QRectF& square);
// The icon as a picture of `size` × `size` pixels.
QImage image(int size);
// Every size a desktop asks for.
QIcon icon();

} // namespace Quorvel::AppIcon
