#pragma once
// The one Quick Note: plain UTF-8 text in "note.txt" in the support folder,
// replaced whole and atomically (0600) on every write. A missing file is the
// empty note. A file that cannot be read or is not UTF-8 is moved aside
// before anything replaces it, so the user's bytes survive. Outside the
// view, append() and write() change the note and announce it with
// changedOutside(), which an open view follows. Main thread only.
#include <QDateTime>
#include <QObject>
#include <QString>

namespace Quorvel {

class QuickNoteFile : public QObject {
    Q_OBJECT
public:
    explicit QuickNoteFile(QString path, QObject* parent = nullptr);
    static QString defaultPath();

    const QString& path() const { return path_; }

    // The note as the file holds it now.
    QString read();
    // Writes the note; false when the file could not be written (the old
    // file is then left as it was).
    bool save(const QString& text);

    // Adds one trimmed line at the end and announces it; returns the note
    // as it was before (nothing is written for a blank line).
    QString append(const QString& line);
    // Replaces the whole note and announces it.
    void write(const QString& text);

    // When the file was last changed on disk (invalid when missing), for
    // telling an edit made elsewhere from one made here.
    QDateTime modified() const;
    // Keeps `text` beside the note ("note.txt.kept-<UTC time>") so a version
    // that lost a race is never thrown away. Returns the path, or empty.
    QString keepAside(const QString& text, const QString& tag);
    // The last file moved aside because it could not be read, and what the
    // empty note says about it ("Couldn't read your note. It was kept as …").
    const QString& movedAsidePath() const { return movedAside_; }
    QString keptNotice() const;

    static constexpr qint64 kMaxBytes = 64LL * 1024 * 1024;

Q_SIGNALS:
    void changedOutside();

private:
    QString path_;
    QString movedAside_;
};

} // namespace Quorvel
