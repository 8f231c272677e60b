#pragma once
// The one folder in which the tools keep their files:
// $XDG_DATA_HOME/Quorvel, or ~/.local/share/Quorvel when XDG_DATA_HOME is
// unset or not absolute. Computed again on every call (the environment may
// change in tests) and created when missing, with mode 0700 since it holds
// the clipboard history, notes and to-dos. An existing folder is left as it
// is. The path is returned even when the folder cannot be created; callers
// handle their own read and write failures.
#include <QString>

namespace Quorvel {

QString appSupportDirectory();

// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute; read
// again on every call and never created here.
QString configHomeDirectory();

} // namespace Quorvel
