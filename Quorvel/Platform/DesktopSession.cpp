#include "Quorvel/Platform/DesktopSession.h"

#include <cstdlib>

namespace Quorvel::DesktopSession {

namespace {

bool present(const std::optional<std::string>& value) {
    return value && !value->empty();
}

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<bool>& remembered() {
    static std::optional<bool> wayland;
    return wayland;
}

} // namespace

Decision decide(const Environment& e) {
    Decision d;
    // Either says so: a compositor started by hand may leave the session
    // type at tty, and a session manager may not hand WAYLAND_DISPLAY to
    // programs that start before the compositor.
    d.wayland = present(e.waylandDisplay) || (e.sessionType && *e.sessionType == "wayland");
    // Qt treats an empty value as unset, and so does this.
    if (present(e.qtPlatform)) return d; // the user's own choice stands
    if (!present(e.display)) return d;   // no X server: Qt's own pick, and honest "unavailable" paths
    // Where a compositor runs too, Qt falls back to it should the X server
    // refuse the connection, rather than not starting at all.
    d.qtPlatform = present(e.waylandDisplay) ? "xcb;wayland" : "xcb";
    return d;
}

Environment current() {
    return {variable("QT_QPA_PLATFORM"), variable("DISPLAY"), variable("WAYLAND_DISPLAY"),
            variable("XDG_SESSION_TYPE")};
}

void apply(const Decision& decision) {
    if (decision.qtPlatform) ::setenv("QT_QPA_PLATFORM", decision.qtPlatform->c_str(), 1);
    remembered() = decision.wayland;
}

bool isWayland() {
    if (!remembered()) remembered() = decide(current()).wayland;
    return *remembered();
}

} // namespace Quorvel::DesktopSession
