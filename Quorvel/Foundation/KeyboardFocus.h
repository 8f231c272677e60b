#pragma once
// Text fields inside the notch: the notch window never takes the keyboard
// by itself, so a field asks for it when it is clicked and gives it back
// when it is done. The owner of the notch window installs the handler and
// decides from the field's window whether the request concerns it (a field
// in an ordinary window gets the keyboard the usual way).
#include <functional>

class QWidget;

namespace Quorvel::KeyboardFocus {

// `take` is true when `field` wants keystrokes, false when it is done.
using Handler = std::function<void(bool take, QWidget* field)>;

// Installed by the notch window's owner; nullptr removes it.
void setHandler(Handler handler);
// A field was clicked: make its window key, if it is the notch window.
void request(QWidget* field);
// A field lost focus or was dismissed.
void release(QWidget* field);

// For a view that answers keys of its own (Space to start a timer): a press
// anywhere inside `view`, on its buttons included, asks for the keyboard
// and gives `view` the focus unless the pressed widget takes the focus
// from that press itself (a text field): a button the keyboard was on
// before loses it to the view. Nothing else moves the keyboard: showing
// the view, or the pointer passing over it, leaves it where it is.
void followClicks(QWidget* view);

} // namespace Quorvel::KeyboardFocus
