#pragma once
// How views leave and how menus come up inside views that may leave.
//
// A view is often replaced from inside an event of its own or of a child:
// a tap on a card switches the tool, a menu item removes the tile it was
// opened on, Escape closes the panel whose control has the keyboard. The
// handler still runs after the switch, so the view it runs in must still
// be there: it is hidden at once and deleted once the event loop is back.
//
// A menu's nested event loop would keep its handler on the stack for as
// long as the menu is up, and anything the user does meanwhile (Escape,
// the pointer leaving, the hot key) may take the view away under it. So a
// menu comes up without a loop of its own, belongs to the control it was
// opened from, and closes as soon as that control hides or goes.
#include <QPoint>

class QMenu;
class QWidget;

namespace Quorvel {

// Hides `view` now and deletes it once the event loop is back. Nothing when
// `view` is null. While a nested loop runs (see NestedLoop), the deletion
// waits until the outermost one has ended: a deferred delete posted inside
// a nested loop is carried out by that loop, under the handler that runs it.
void retire(QWidget* view);

// Marks a nested event loop that cannot be avoided (a drag's exec()) for
// as long as it lives: views retired meanwhile stay until it ends.
class NestedLoop {
public:
    NestedLoop();
    ~NestedLoop();
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;
    static bool running();
};

// Shows `menu` at `globalPos` and returns at once. The menu is deleted when
// it closes; it closes when `owner` is hidden (or any widget that holds it)
// or deleted. `menu` should have `owner` as its parent.
void popUpMenu(QMenu* menu, QWidget* owner, QPoint globalPos);

} // namespace Quorvel
