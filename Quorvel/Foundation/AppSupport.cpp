#include "Quorvel/Foundation/AppSupport.h"

#include "Quorvel/Foundation/AtomicFile.h"

#include <QDir>
#include <QFile>

namespace Quorvel {

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback under the home folder.
QString xdgBase(const char* variable, const QString& fallbackInHome) {
    QString base = QFile::decodeName(qgetenv(variable));
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + fallbackInHome;
    return base;
}

} // namespace

QString configHomeDirectory() {
    return xdgBase("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

QString appSupportDirectory() {
    QString folder = QDir::cleanPath(xdgBase("XDG_DATA_HOME", QStringLiteral("/.local/share")) +
                                     QStringLiteral("/Quorvel"));
    AtomicFile::ensureFolder(folder, 0700); // a failure shows up in the callers' own file operations
    return folder;
}

} // namespace Quorvel
