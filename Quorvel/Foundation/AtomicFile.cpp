/*
 * Writes files whole, reads them back and moves unusable ones aside, turning Qt paths into native
 * bytes for QuorvelKit and the POSIX calls. Both writers create the parent folder first and then
 * hand over to writeAtomically(), differing in how they treat links. readOwn() ties the rest
 * together: it sweeps temporaries, reads, and on a problem goes through setAside() to moveAside().
 */
#include "Quorvel/Foundation/AtomicFile.h"

#include "Quorvel/Foundation/Clock.h"
#include "QuorvelKit/IO/AtomicWrite.h"
#include "QuorvelKit/IO/FileRead.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel {

Q_LOGGING_CATEGORY(lcStoreFiles, "quorvel.files")

namespace {

// The name carries whole seconds only, so two calls within one second give the same base, and the
// callers add a number when it is taken. A clock at 1.9 seconds becomes 1900 ms and ends in
// 000001Z.
QString asideBase(const QString& path, const QString& tag) {
    auto now = QDateTime::fromMSecsSinceEpoch(qint64(Clock::shared().now().unixSeconds * 1000.0), Qt::UTC);
    return path + QLatin1Char('.') + tag + QLatin1Char('-') +
           now.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

} // namespace

bool AtomicFile::ensureFolder(const QString& path, mode_t mode) {
    if (path.isEmpty()) return false;
    QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat st {};
    // stat() follows links, so a link to a folder counts as one. Anything else already at the path
    // gives false before any folder is made.
    if (::stat(native.constData(), &st) == 0) return S_ISDIR(st.st_mode);
    // Create each missing component in turn, outermost first.
    for (qsizetype i = 1; i <= native.size(); ++i) {
        // Starts past the leading slash and stops at each further one and at the end: "/a/b" gives
        // "/a", then "/a/b".
        if (i < native.size() && native[i] != '/') continue;
        QByteArray part = native.left(i);
        // EEXIST is normal for parents already there, or when another process makes the folder at
        // the same moment. A plain file gives it too, which is why the result is checked with
        // stat() once more at the end.
        if (::mkdir(part.constData(), mode) != 0 && errno != EEXIST) return false;
    }
    return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool AtomicFile::write(const QString& path, const QByteArray& data, mode_t mode, QString* error,
                       mode_t folderMode) {
    auto fail = [&](QString reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    const QFileInfo info(path);
    if (!ensureFolder(info.absolutePath(), folderMode))
        return fail(QStringLiteral("Couldn't create the folder"));
    const auto failure =
        QuorvelKit::writeAtomically(QFile::encodeName(info.absoluteFilePath()).toStdString(),
                                    std::string_view(data.constData(), std::size_t(data.size())), mode);
    if (failure) return fail(QString::fromStdString(*failure));
    return true;
}

bool AtomicFile::writeOwn(const QString& path, const QByteArray& data, mode_t mode, QString* error) {
    const QFileInfo info(path);
    if (!ensureFolder(info.absolutePath(), 0700)) {
        if (error) *error = QStringLiteral("Couldn't create the folder");
        return false;
    }
    const auto failure = QuorvelKit::writeAtomically(
        QFile::encodeName(info.absoluteFilePath()).toStdString(),
        std::string_view(data.constData(), std::size_t(data.size())), mode, QuorvelKit::Links::refuse);
    if (failure && error) *error = QString::fromStdString(*failure);
    return !failure;
}

AtomicFile::OwnRead AtomicFile::readOwn(const QString& path, qint64 cap, const char* what) {
    OwnRead result;
    removeStaleTemporaries(path);
    const std::string native = QFile::encodeName(path).toStdString();
    // A negative cap would turn into an enormous size in the cast, so it is raised to 0 first.
    QuorvelKit::FileRead file =
        QuorvelKit::readFile(native, std::size_t(std::max<qint64>(0, cap)), QuorvelKit::Links::refuse);
    // A missing file is not a problem: there is nothing to move aside and the result stays at its
    // defaults. Callers tell it from an empty file by present, not by the length of bytes.
    if (file.missing()) return result;
    if (file.ok()) {
        result.present = true;
        result.bytes = QByteArray(file.bytes.data(), qsizetype(file.bytes.size()));
        return result;
    }
    result.problem = QString::fromStdString(file.reason(native));
    result.movedAside = setAside(path, result.problem, what);
    return result;
}

QString AtomicFile::setAside(const QString& path, const QString& problem, const char* what) {
    const QString moved = moveAside(path, QStringLiteral("unreadable"));
    // Standard error is where a user who starts the program from a terminal
    // looks; the tool says the same where it shows its state.
    if (moved.isEmpty())
        qCWarning(lcStoreFiles).noquote()
            << "Couldn't read the" << what << "at" << path << "(" + problem + ")"
            << "and couldn't move it aside.";
    else
        qCWarning(lcStoreFiles).noquote()
            << "Couldn't read the" << what << "at" << path << "(" + problem + ");"
            << "it was kept as" << moved;
    return moved;
}

QString AtomicFile::keptNotice(const QString& movedAside, const char* what) {
    // No kept copy means no sentence, so movedAside can be passed on from readOwn() without a
    // check.
    if (movedAside.isEmpty()) return {};
    return QStringLiteral("Couldn't read your %1. It was kept as %2.")
        .arg(QString::fromUtf8(what), QFileInfo(movedAside).fileName());
}

QString AtomicFile::moveAside(const QString& path, const QString& tag) {
    const QString base = asideBase(path, tag);
    QString candidate = base;
    // Tries the plain name first, then "-2" up to "-998", and after that gives up with an empty
    // result.
    for (int n = 2; n < 1000; ++n) {
        QByteArray from = QFile::encodeName(path);
        QByteArray to = QFile::encodeName(candidate);
        // link + unlink never replaces an existing file, unlike rename.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return candidate;
        }
        if (errno != EEXIST) {
            // Filesystems without hard links: fall back to rename when free.
            struct stat st {};
            // errno is tested before lstat() can overwrite it. EPERM also comes back for a folder,
            // which can't be hard-linked, so folders take this way too. lstat() doesn't follow
            // links, so even a dangling one counts as a taken name.
            if (errno == EPERM && ::lstat(to.constData(), &st) != 0 &&
                ::rename(from.constData(), to.constData()) == 0)
                return candidate;
            return {};
        }
        candidate = base + QLatin1Char('-') + QString::number(n);
    }
    return {};
}

QString AtomicFile::copyAside(const QString& path, const QString& tag) {
    const QString base = asideBase(path, tag);
    const std::string from = QFile::encodeName(path).toStdString();
    QString candidate = base;
    for (int n = 2; n < 1000; ++n) {
        // Only a taken name leads to another try; a failure ends the search at once.
        switch (QuorvelKit::keepCopy(from, QFile::encodeName(candidate).toStdString())) {
        case QuorvelKit::KeepCopy::kept:
            return candidate;
        case QuorvelKit::KeepCopy::failed:
            return {};
        case QuorvelKit::KeepCopy::taken:
            break;
        }
        candidate = base + QLatin1Char('-') + QString::number(n);
    }
    return {};
}

void AtomicFile::removeStaleTemporaries(const QString& path) {
    QuorvelKit::removeStaleTemporaries(QFile::encodeName(path).toStdString());
}

} // namespace Quorvel
