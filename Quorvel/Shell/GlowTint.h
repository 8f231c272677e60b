#pragma once
// The panel's glow in a colour: a byte of coverage a pixel scaled into a
// premultiplied colour. The glide of the glow's colour tints most of the
// panel on each of its frames, so a row is tinted eight pixels at a time.
#include <QRgb>

namespace Quorvel::GlowTint {

// `x` × `a` / 255 on each byte of a premultiplied pixel, rounded as Qt's
// compositing rounds it.
QRgb scaled(QRgb x, unsigned a);

// out[i] = scaled(base, coverage[i]) | orMask, for `count` pixels.
void row(QRgb base, const unsigned char* coverage, QRgb* out, int count, QRgb orMask = 0);

} // namespace Quorvel::GlowTint
