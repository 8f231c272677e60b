/*
 * Turns launch at login on and off by writing or deleting one desktop entry, and reads the state
 * back from that same file. Nothing is cached, so a change made by another program shows at the
 * next isEnabled(). The entry's text is built from the executable path, which is quoted and
 * escaped on the way in.
 */
#include "Quorvel/Platform/Autostart.h"

#include "Quorvel/Foundation/AppSupport.h"
#include "Quorvel/Foundation/AtomicFile.h"
#include "Quorvel/Platform/Executables.h"
#include "QuorvelKit/IO/FileRead.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Quorvel {

namespace {
const QString entryName = QStringLiteral("quorvel.desktop");
}

Autostart::Autostart(QString folder, QString executable)
    : folder_(std::move(folder)), executable_(std::move(executable)) {}

Autostart::Autostart() : Autostart(defaultFolder(), runningExecutable()) {}

QString Autostart::defaultFolder() {
    return configHomeDirectory() + QStringLiteral("/autostart");
}

QString Autostart::runningExecutable() {
    // /proc/self/exe names the binary even when it was started through a
    // relative path or a symbolic link; the entry starts the launcher.
    QString path = QString::fromStdString(launcherFor(runningBinary()));
    // applicationFilePath() needs an application object, so without one the path stays empty and
    // setEnabled(true) refuses it.
    if (path.isEmpty() && QCoreApplication::instance()) path = QCoreApplication::applicationFilePath();
    return path;
}

QString Autostart::entryPath() const {
    return folder_ + QLatin1Char('/') + entryName;
}

QString Autostart::quoteExecArgument(const QString& argument) {
    // Inside double quotes, ", `, $ and \ are escaped with a backslash.
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The value is a string, unescaped before the quoting is read; "%"
    // starts a field code.
    QString value;
    // The second pass runs over the result of the first, so a backslash added there is doubled
    // here. For example, a$b becomes "a\$b" after quoting and "a\\$b" in the file; a reader undoes
    // the two layers in reverse order. Swapping the passes would break this.
    for (QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else if (c == QLatin1Char('%'))
            value += QStringLiteral("%%");
        else
            value += c;
    }
    return value;
}

QByteArray Autostart::desktopEntry(const QString& executable) {
    // One arg() call fills the single placeholder, and the inserted text is not scanned again, so
    // a doubled percent sign in the path reaches the file intact.
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Quorvel\n"
                                  "Comment=Notch utility with tools, cards and agent alerts\n"
                                  "Exec=%1\n"
                                  "Terminal=false\n"
                                  "X-GNOME-Autostart-enabled=true\n")
                       .arg(quoteExecArgument(executable));
    return text.toUtf8();
}

bool Autostart::isEnabled() const {
    // The desktop's own settings write this file too: it is read like any
    // other program's file, whole within a cap, a regular file only, with an
    // open that never waits on a FIFO.
    constexpr std::size_t kEntryCap = 64 * 1024;
    const QuorvelKit::FileRead read =
        QuorvelKit::readFile(QFile::encodeName(entryPath()).toStdString(), kEntryCap);
    // A missing file is the usual "off" state; one that is unreadable or over the cap reads as off
    // too.
    if (!read.ok()) return false;
    bool inMainGroup = false;
    for (const QByteArray& bytes : QByteArray::fromStdString(read.bytes).split('\n')) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Keys count only inside the main group. A Hidden=true under another header, such as
            // an action's group, leaves the result alone.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup) continue;
        // Only the first equals sign splits the line, so a value may contain more of them. Lines
        // without one, such as blanks, are skipped.
        qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Hidden") && value == QLatin1String("true")) return false;
        if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
            return false;
    }
    return true;
}

bool Autostart::setEnabled(bool enabled, QString* error) {
    if (enabled) {
        // The entry is started later by the desktop, where a path relative to this process's
        // working directory would mean nothing.
        if (executable_.isEmpty() || !QDir::isAbsolutePath(executable_)) {
            if (error) *error = QStringLiteral("The program's own path is unknown");
            return false;
        }
        // The entry is generated whole, not edited, so a Hidden=true or a switched-off flag from
        // an earlier file is not carried over.
        return AtomicFile::write(entryPath(), desktopEntry(executable_), 0644, error);
    }
    QByteArray path = QFile::encodeName(entryPath());
    // An entry that is already gone is the wanted result, so turning autostart off twice succeeds
    // both times.
    if (::unlink(path.constData()) == 0 || errno == ENOENT) return true;
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace Quorvel
