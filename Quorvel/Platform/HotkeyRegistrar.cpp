#include "Quorvel/Platform/HotkeyRegistrar.h"
#include "Quorvel/Platform/Freedesktop/PortalGlobalShortcuts.h"
#include "Quorvel/Platform/X11/X11HotkeyRegistrar.h"
#include <QGuiApplication>

namespace Quorvel {

namespace {
// Without an X display nothing can be grabbed; the keys simply do nothing.
class NoHotkeys : public HotkeyRegistrar {
public:
    bool grab(Key) override { return false; }
    void ungrab(Key) override {}
    void setHandler(Handler) override {}
};
} // namespace

std::unique_ptr<HotkeyRegistrar> HotkeyRegistrar::createForSession() {
    std::unique_ptr<HotkeyRegistrar> grab;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto x11 = std::make_unique<X11HotkeyRegistrar>();
        if (x11->isConnected()) grab = std::move(x11);
    }
    if (!grab) grab = std::make_unique<NoHotkeys>();
    // The desktop's own shortcut service hears the chord wherever the
    // keyboard is; an X11 grab only while an X window has it, which under
    // Xwayland is seldom. The grab stays for Escape and as the fallback.
    if (PortalGlobalShortcuts::offered())
        return std::make_unique<PortalGlobalShortcuts>(QDBusConnection::sessionBus(), std::move(grab));
    return grab;
}

} // namespace Quorvel
