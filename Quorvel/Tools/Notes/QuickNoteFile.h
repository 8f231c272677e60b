#pragma once
// The one Quick Note: plain UTF-8 text in "note.txt" in the support folder,
// replaced whole and atomically (0600) on every write. A missing file is the
// empty note. A file that cannot be read or is not UTF-8 is moved aside
// before anything replaces it, so the user's bytes survive. Outside the
// view, append() and write() change the note and announce it with
// changedOutside(), which an open view follows. Main thread only.
#include "Quorvel/Foundation/SerialQueue.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>

namespace Quorvel {

class QuickNoteFile : public QObject {
    Q_OBJECT
public:
    explicit QuickNoteFile(QString path, QObject* parent = nullptr);
    ~QuickNoteFile() override;
    static QString defaultPath();

    const QString& path() const { return path_; }

    // The note as the file holds it now.
    QString read();

    // One reading of the file, by any thread.
    struct Contents {
        QString text;
        QByteArray utf8;     // the bytes read (empty when the note is empty or unreadable)
        QDateTime modified;  // when the file was last changed, as it was read
        QString movedAside;  // where an unreadable file went
    };
    static Contents readFrom(const QString& path);
    // The file's size on disk (0 when missing), to tell a note that takes
    // a moment to read from one that does not.
    qint64 sizeOnDisk() const;
    // Reads the note on the file's own worker thread and runs `prepare`
    // there with what was read (to make what a view shows of it), then
    // hands its result to `done` on the main thread, unless `context` is
    // gone by then.
    template <class Prepare, class Done> void readInBackground(QObject* context, Prepare prepare, Done done) {
        QPointer<QuickNoteFile> self(this);
        queue_->async(
            [path = path_, prepare = std::move(prepare)]() mutable {
                Contents contents = readFrom(path);
                QString movedAside = contents.movedAside;
                return std::make_pair(std::move(movedAside), prepare(std::move(contents)));
            },
            context,
            [self, done = std::move(done)](auto read) mutable {
                if (self && !read.first.isEmpty()) self->movedAside_ = read.first;
                done(std::move(read.second));
            });
    }
    // Blocks until the readings asked for so far are done (tests).
    void waitForReads() { queue_->waitUntilIdle(); }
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
    std::unique_ptr<SerialQueue> queue_;
};

} // namespace Quorvel
