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

    // As write(), for a file the application owns (a store in the support
    // folder): a symbolic link at `path` is replaced by the new file instead
    // of being written through, so what it points to is never touched.
    [[nodiscard]] static bool writeOwn(const QString& path, const QByteArray& data, mode_t mode = 0600,
                                       QString* error = nullptr);

    // What reading a store's own file found.
    struct OwnRead {
        QByteArray bytes;     // the content of a regular file within the cap
        bool present = false; // such a file was read
        QString problem;      // why the file at the path could not be used; empty when none
        QString movedAside;   // where it went; empty when nothing moved (or the move failed)
    };
    // Reads a file the application owns, the one way every store does:
    // temporaries of killed writers are swept first; only a regular file of
    // at most `cap` bytes is read, and opening never blocks. Anything else
    // at the path (a link, a folder, a FIFO, a device, a file too large or
    // that cannot be opened) is moved aside by setAside(). `what` names the
    // content for the message ("to-do list").
    static OwnRead readOwn(const QString& path, qint64 cap, const char* what);
    // Moves an unusable file aside as "<path>.unreadable-<UTC time>" and
    // says so once on standard error, naming the kept copy. Returns the new
    // path, or empty when it could not be moved.
    static QString setAside(const QString& path, const QString& problem, const char* what);
    // The sentence a tool shows where it shows its state, naming the kept
    // copy by its file name: "Couldn't read your to-do list. It was kept as
    // todos.json.unreadable-…".
    static QString keptNotice(const QString& movedAside, const char* what);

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
