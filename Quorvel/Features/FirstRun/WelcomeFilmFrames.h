#pragma once
// The pictures of the welcome film, as a function of time: the drawn
// welcome itself (the desktop strip with the notch opening into its
// miniature panel, then the welcome title), so the film that ships is made
// from this program's own drawing and nothing else. A build step renders it
// frame by frame and encodes the frames; tests paint any moment.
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

} // namespace Quorvel::WelcomeFilmFrames
