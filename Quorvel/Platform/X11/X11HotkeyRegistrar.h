#pragma once
#include "Quorvel/Platform/HotkeyRegistrar.h"
#include <QObject>
#include <memory>

namespace Quorvel {

// Grabs the hot keys on the root window of an X display over a connection of
// its own, so the grabs and their key events never mix with the toolkit's.
// Each chord is grabbed with and without Caps Lock and Num Lock; a chord that
// another client holds (BadAccess) makes grab() answer false. Auto-repeat is
// made detectable, so a held key reports presses and one final release.
class X11HotkeyRegistrar : public QObject, public HotkeyRegistrar {
    Q_OBJECT
public:
    // Opens its own connection to `displayName` (empty: $DISPLAY).
    explicit X11HotkeyRegistrar(const QByteArray& displayName = {});
    ~X11HotkeyRegistrar() override;

    // The display could be opened.
    bool isConnected() const;

    bool grab(Key key) override;
    void ungrab(Key key) override;
    void setHandler(Handler handler) override;

private:
    void readEvents();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Quorvel
