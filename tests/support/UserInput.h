#pragma once
// A user's pointer and keys, delivered to the window the way the window
// system delivers them: events go to the widget's QWindow at window
// coordinates, so Qt's own hit-testing (including widgets that let the
// mouse through), enter/leave and focus rules decide who gets them.
// Pressing a widget directly (`click()`, or QTest on the widget) skips all
// of that and cannot see a control that a user cannot reach.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;

namespace QuorvelTest::UserInput {

// Finishes every layout asked for, as the event loop does before the
// window is next drawn (a change can ask for layouts several levels deep).
void settleLayouts();

// The widget a real click at `local` (in `target`'s coordinates; its centre
// when omitted) reaches: the deepest visible widget under that point that
// does not let the mouse through, as QApplication::widgetAt finds it.
QWidget* widgetUnder(const QWidget* target, QPoint local);
QWidget* widgetUnder(const QWidget* target);

// Whether a click at `target`'s centre reaches `target` (or a widget inside
// it, such as a label inside a button). Describes what it found otherwise.
bool reachable(const QWidget* target, QString* whyNot = nullptr);

// Moves the pointer over `target`'s centre (or `local` in its coordinates):
// the widgets under it get their enter events, the one it left its leave.
void hover(QWidget* target);
void hover(QWidget* target, QPoint local);
// The pointer leaves `target`'s window altogether.
void leaveWindow(QWidget* target);

// Moves over `target`'s centre (or `local`), presses and releases the
// button. The test fails when a click there would not reach `target`.
void click(QWidget* target, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
void click(QWidget* target, QPoint local, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = {});
void doubleClick(QWidget* target, QPoint local);
// A press and release wherever the point falls in `window` (no check of
// who gets it): for clicks on empty space or painted areas.
void clickAt(QWidget* window, QPoint inWindow, Qt::MouseButton button = Qt::LeftButton);
// Drags with the left button from `fromLocal` to `toLocal`, both in
// `target`'s coordinates, through `steps` moves.
void drag(QWidget* target, QPoint fromLocal, QPoint toLocal, int steps = 8);

// Keys go to the window of `anyWidgetInWindow` and from there to whichever
// widget has its focus, as a user's keys do.
void key(QWidget* anyWidgetInWindow, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
void type(QWidget* anyWidgetInWindow, const QString& text);

// The controls of `root` a user can act on: every visible, enabled widget
// with an accessible name whose focus policy or type makes it a control
// (buttons, fields, sliders), in tree order.
QList<QWidget*> controls(const QWidget* root);
// The names of `root`'s controls that a click at their centre does not
// reach, each with what the click would reach instead. Empty when all are
// reachable.
QStringList unreachableControls(const QWidget* root);

} // namespace QuorvelTest::UserInput
