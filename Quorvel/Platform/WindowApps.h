#pragma once
// The applications behind the active window and behind the clipboard's
// current owner, for features that must not record what a password manager
// copies. Empty when the display cannot tell (no X11, no such window).
#include <QString>
#include <QStringList>

namespace Quorvel {

struct WindowApp {
    QString name;
    QStringList identities;
};

namespace WindowApps {
WindowApp active();
WindowApp clipboardOwner();
} // namespace WindowApps

} // namespace Quorvel
