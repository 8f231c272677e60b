#pragma once
// The settings window's keyboard. Every control the pointer can use takes
// Tab (a click leaves the keyboard where it was), wears the window's focus
// ring, in the accent colour, while the keyboard is in use (FocusVisible),
// and does on Space and Return what a click does; a control the keyboard
// reaches in a scrolled page is scrolled into view. A Space or Return while
// the ring is hidden only shows where the keyboard is.
//
// The ring sits just inside the control's edge, drawn over whatever the
// control paints, in place of the style's own keyboard frame.
#include <QMarginsF>
#include <QRectF>

class QColor;
class QPainter;
class QWidget;

namespace Quorvel::SettingsKeyboard {

struct Ring {
    // How far inside the control's rectangle the ring's line runs (beyond
    // the half of its width that keeps it inside the edge).
    QMarginsF inset;
    // The ring's corner radius; < 0: a capsule (half its height).
    double radius = 6;
};

constexpr double kRingWidth = 1.5;
QColor ringColor();
// The rectangle a ring of `ring` takes in `control`.
QRectF ringRect(const QWidget* control, const Ring& ring);
void paintRing(QPainter& painter, const QRectF& around, double radius);

// Whether `control` wears its ring now: it has the keyboard, and the
// keyboard is in use.
bool ringShows(const QWidget* control);

// Makes `control` a keyboard stop of the window as described above. Buttons,
// pop-up lists and sliders take Tab only; text fields keep their own focus
// rules. Text with links (a label) is entered on its first link, or its
// last from behind, which shows as the ring does. Calling it again changes
// the ring.
void reach(QWidget* control, Ring ring = {});

} // namespace Quorvel::SettingsKeyboard
