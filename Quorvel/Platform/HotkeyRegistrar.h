#pragma once
#include <functional>
#include <memory>

namespace Quorvel {

// System-wide keys that reach the application whatever window has focus.
// The X11 backend grabs them on the root window; tests use a fake.
class HotkeyRegistrar {
public:
    enum class Key {
        toggle = 1, // Ctrl+Alt+Super+Space
        escape = 2, // Escape without modifiers
    };
    // Called on the main thread for every press and release of a grabbed key.
    using Handler = std::function<void(Key key, bool pressed)>;

    virtual ~HotkeyRegistrar() = default;
    // Grabs the key. False when it cannot be had (another application holds
    // the chord, or there is no X display); the caller carries on without it.
    virtual bool grab(Key key) = 0;
    virtual void ungrab(Key key) = 0;
    virtual void setHandler(Handler handler) = 0;

    // The registrar for this session: the desktop portal's global
    // shortcuts for the toggle chord where the session offers them, over
    // the X11 grab on an X display (also Xwayland), which keeps Escape and
    // stands in should the portal fail; without either, one that refuses
    // every grab.
    static std::unique_ptr<HotkeyRegistrar> createForSession();
};

} // namespace Quorvel
