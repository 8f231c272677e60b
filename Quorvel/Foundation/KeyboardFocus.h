#pragma once
// Text fields inside the notch: the notch window never takes the keyboard
// by itself, so a field asks for it when it is clicked and gives it back
// when it is done. The owner of the notch window installs the handler.
#include <functional>

namespace Quorvel::KeyboardFocus {

// `take` is true when a field wants keystrokes, false when it is done.
using Handler = std::function<void(bool take)>;

// Installed by the notch window's owner; nullptr removes it.
void setHandler(Handler handler);
// A field was clicked: make the notch window key, if there is one.
void request();
// A field lost focus or was dismissed.
void release();

} // namespace Quorvel::KeyboardFocus
