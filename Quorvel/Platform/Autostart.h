#pragma once
// Launch at login through the freedesktop autostart folder: an entry
// "quorvel.desktop" in $XDG_CONFIG_HOME/autostart (~/.config/autostart) that
// starts the executable that is running now. The state lives in that file,
// so isEnabled() always reports what the desktop will do at the next login.
#include <QString>

namespace Quorvel {

class Autostart {
public:
    // `folder`: where the entry lives; `executable`: the absolute path the
    // entry starts. Tests point both somewhere harmless.
    Autostart(QString folder, QString executable);
    // The user's autostart folder and the running executable.
    Autostart();
    virtual ~Autostart() = default;

    static QString defaultFolder();
    static QString runningExecutable();
    QString entryPath() const;
    const QString& executable() const { return executable_; }

    // The entry exists and is neither hidden nor switched off.
    virtual bool isEnabled() const;
    // Writes (true) or removes (false) the entry. False with a reason when
    // the file could not be written or removed.
    virtual bool setEnabled(bool enabled, QString* error = nullptr);

    // The whole entry for an executable.
    static QByteArray desktopEntry(const QString& executable);
    // One argument of an Exec line: quoted, with the characters the
    // Desktop Entry rules reserve escaped, then escaped again as a string
    // value, and "%" doubled.
    static QString quoteExecArgument(const QString& argument);

private:
    QString folder_;
    QString executable_;
};

} // namespace Quorvel
