#pragma once
// Which display server Quorvel talks to, decided before the application
// object exists. Quorvel is an X11 client: pointer pass-through, window
// states, placement and the hot-key grab all need an X server. In a Wayland
// session the desktop's Xwayland provides one, but Qt would pick its native
// Wayland plugin there, where none of that exists; so unless the user chose
// a platform themselves, the xcb platform is asked for whenever DISPLAY
// names an X server. Plain C++ over the environment's values, so the whole
// decision is testable as a table.
#include <optional>
#include <string>

namespace Quorvel::DesktopSession {

struct Environment {
    std::optional<std::string> qtPlatform;     // QT_QPA_PLATFORM
    std::optional<std::string> display;        // DISPLAY
    std::optional<std::string> waylandDisplay; // WAYLAND_DISPLAY
    std::optional<std::string> sessionType;    // XDG_SESSION_TYPE
};

struct Decision {
    // The value to give QT_QPA_PLATFORM; none leaves it as it is.
    std::optional<std::string> qtPlatform;
    // The desktop is a Wayland compositor: an X11 client sees the pointer
    // and the keyboard only over its own and other X windows.
    bool wayland = false;
};

Decision decide(const Environment& environment);

// The process's own environment.
Environment current();

// Applies the decision to the process environment and remembers it; call
// once, before the application object is made.
void apply(const Decision& decision);

// The session is a Wayland one (from the environment when apply() never ran).
bool isWayland();

} // namespace Quorvel::DesktopSession
