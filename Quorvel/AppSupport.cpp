#include "Quorvel/AppSupport.h"

#include "Quorvel/AtomicFile.h"

#include <QDir>
#include <QFile>

namespace Quorvel {

QString appSupportDirectory() {
    QString base = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    QString folder = QDir::cleanPath(base + QStringLiteral("/Quorvel"));
    AtomicFile::ensureFolder(folder, 0700); // a failure shows up in the callers' own file operations
    return folder;
}

} // namespace Quorvel
