#pragma once
// The Qt face of QuorvelKit's atomic writer. Files are replaced whole, never
// patched in place: the new content goes to a temporary file in the same
// folder (created with its final mode, so the bytes are never readable by
// others), is flushed to disk, and is renamed over the old file. A crash
// leaves either the old or the new file. A path that is a symbolic link
// stays one: its target receives the content.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace Quorvel {

struct AtomicFile {
    // Writes `data` to `path`. Creates missing parent folders with
    // `folderMode`. On failure the old file is untouched, `error` (when
    // given) holds a short reason and the result is false.
    [[nodiscard]] static bool write(const QString& path, const QByteArray& data, mode_t mode = 0600,
                                    QString* error = nullptr, mode_t folderMode = 0700);

    // Creates `path` and missing parents with `mode`; an existing folder is
    // left as it is. True when the folder exists afterwards.
    static bool ensureFolder(const QString& path, mode_t mode = 0700);

    // Moves a file that cannot be used out of the way, keeping the user's
    // bytes: "<path>.<tag>-<UTC time>" (with "-2", "-3"... when taken).
    // Returns the new path, or an empty string when the move failed.
    static QString moveAside(const QString& path, const QString& tag);

    // As moveAside, but the file also stays at `path` (a hard link, or a
    // copy), so that a write over `path` that follows never leaves the path
    // empty, whenever the process is killed.
    static QString copyAside(const QString& path, const QString& tag);

    // Removes temporary files that killed writers left beside `path`.
    static void removeStaleTemporaries(const QString& path);
};

} // namespace Quorvel
