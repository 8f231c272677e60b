#include "Quorvel/Platform/HotkeyRegistrar.h"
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
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto x11 = std::make_unique<X11HotkeyRegistrar>();
        if (x11->isConnected()) return x11;
    }
    return std::make_unique<NoHotkeys>();
}

} // namespace Quorvel
