#pragma once
// Moments worth timing from outside the process: the first frame of the
// closed notch, a tool switch and the new tool's first frame. When the
// environment sets QUORVEL_FRAME_MARKS, each moment prints one line on
// standard error:
//
//   quorvel-mark WHAT [DETAIL] mono=SECONDS cpu=SECONDS
//
// `mono` is the system's monotonic clock (CLOCK_MONOTONIC, the clock a
// benchmark reads when it starts the process), `cpu` the CPU time the
// whole process has used so far (all threads, user and system). Without the
// variable nothing is printed and a mark costs one test of a flag.
#include <QString>

class QWidget;

namespace Quorvel::FrameMarks {

inline constexpr const char* kEnvironment = "QUORVEL_FRAME_MARKS";

// Whether the environment asked for marks (read once).
bool enabled();
// Prints the mark when enabled.
void mark(const char* what, const QString& detail = QString());
// Prints the mark once, when `widget` next paints (when enabled).
void markFirstPaint(QWidget* widget, const char* what, const QString& detail = QString());

} // namespace Quorvel::FrameMarks
