#pragma once
// The pictures and the sound of the welcome film, as functions of time: the drawn
// welcome itself (the desktop strip with the notch opening into its
// miniature panel, then the welcome title), so the film that ships is made
// from this program's own drawing and nothing else. A build step renders it
// frame by frame and encodes the frames; tests paint any moment.
#include <QByteArray>
#include <QImage>
#include <QSize>

class QPainter;

namespace Quorvel::WelcomeFilmFrames {

inline constexpr QSize kSize{640, 360};
inline constexpr int kFramesPerSecond = 30;
// Long enough for the notch to open, the panel to fill and the title to
// settle, with a short rest on the finished picture.
inline constexpr double kDuration = 4.0;

int frameCount();
// The picture `seconds` into the film, into a kSize frame at the origin.
void paint(QPainter& painter, double seconds);
// Frame `index` (0 … frameCount() - 1), opaque.
QImage frame(int index);

// The sound track: a soft chime on the picture's own beats (the notch
// opening, the panel filling, the title landing), as 16-bit little-endian
// samples, kChannels interleaved, kDuration long. Made from nothing but
// these numbers, so the build needs no recording.
inline constexpr int kSampleRate = 48000;
inline constexpr int kChannels = 2;
QByteArray sound();

} // namespace Quorvel::WelcomeFilmFrames
