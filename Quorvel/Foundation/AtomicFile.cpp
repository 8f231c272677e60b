#include "Quorvel/Foundation/AtomicFile.h"

#include "Quorvel/Foundation/Clock.h"

#include <QDateTime>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel {

namespace {

QString errnoText(const char* what) {
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

void syncFolder(const QByteArray& folder) {
    int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool AtomicFile::ensureFolder(const QString& path, mode_t mode) {
    if (path.isEmpty()) return false;
    QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat st {};
    if (::stat(native.constData(), &st) == 0) return S_ISDIR(st.st_mode);
    // Create each missing component in turn, outermost first.
    for (qsizetype i = 1; i <= native.size(); ++i) {
        if (i < native.size() && native[i] != '/') continue;
        QByteArray part = native.left(i);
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
    QFileInfo info(path);
    QString folder = info.absolutePath();
    if (!ensureFolder(folder, folderMode)) return fail(QStringLiteral("Couldn't create the folder"));

    QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp-" + QByteArray::number(::getpid()) + "-" + QByteArray::number(attempt);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return fail(errnoText("open"));
    }
    if (fd < 0) return fail(QStringLiteral("Couldn't create a temporary file"));
    // Drops the temporary file, keeping the reason from before the clean-up.
    auto abandon = [&](const char* what, bool stillOpen) {
        QString reason = errnoText(what);
        if (stillOpen) ::close(fd);
        ::unlink(temp.constData());
        return fail(reason);
    };
    // open() applies the umask; the file gets exactly the mode asked for.
    ::fchmod(fd, mode);
    if (!writeAll(fd, data)) return abandon("write", true);
    if (::fsync(fd) != 0) return abandon("fsync", true);
    ::close(fd);
    if (::rename(temp.constData(), target.constData()) != 0) return abandon("rename", false);
    syncFolder(QFile::encodeName(folder));
    return true;
}

QString AtomicFile::moveAside(const QString& path, const QString& tag) {
    auto now = QDateTime::fromMSecsSinceEpoch(qint64(Clock::shared().now().unixSeconds * 1000.0), Qt::UTC);
    QString base = path + QLatin1Char('.') + tag + QLatin1Char('-') +
                   now.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString candidate = base;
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
            if (errno == EPERM && ::lstat(to.constData(), &st) != 0 &&
                ::rename(from.constData(), to.constData()) == 0)
                return candidate;
            return {};
        }
        candidate = base + QLatin1Char('-') + QString::number(n);
    }
    return {};
}

} // namespace Quorvel
