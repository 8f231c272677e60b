#pragma once
// The clipboard history: every copy made on the desktop becomes an entry,
// newest first, at most 200. Texts, links and files are kept in
// "clipboard.json" (0600) in the support folder, written a second after the
// last change; pictures stay in memory only, as their encoded bytes, within
// a bound. Woken by the clipboard's change signal: an idle store never runs.
// Main thread only.
#include "QuorvelKit/Base/UnicodeText.h"
#include "QuorvelKit/Clipboard/ClipboardHistory.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Tools/Clipboard/ClipboardAccess.h"

#include <QHash>
#include <QImage>
#include <QObject>

#include <memory>

namespace Quorvel {

class LiveStatus;
class SerialQueue;

class ClipboardStore : public QObject {
    Q_OBJECT
public:
    static constexpr double kSaveDelay = 1.0;
    static constexpr int kThumbnailEdge = 128;
    // Pictures kept for copy-back, in encoded bytes; the oldest pictures
    // go first beyond it (their entries stay, and cannot be copied back).
    static constexpr qint64 kPictureBudget = 256LL * 1024 * 1024;

    ClipboardStore(ClipboardAccess& access, ClipboardApps apps, LiveStatus& live, QString historyPath,
                   QObject* parent = nullptr);
    ~ClipboardStore() override;

    static QString defaultHistoryPath();

    const std::vector<QuorvelKit::ClipEntry>& items() const { return items_; }
    // Starts reading the history (off the main thread) and listening;
    // later calls do nothing. itemsChanged() follows when the file is in.
    void start();
    // Blocks until the history file has been read and merged (tests, quitting).
    void waitUntilLoaded();
    // The history is not in yet: its file is being read, or the store has
    // not been started (right after launch, before the tools' launch step).
    bool loading() const { return !started_ || loading_; }
    bool started() const { return started_; }
    // How many clipboard changes have been seen.
    int changeCount() const { return changeCount_; }

    // Puts the entry back on the clipboard; on success moves it to the top,
    // dated now, and flashes "Copied". False (history unchanged, no flash)
    // when the clipboard did not take it.
    bool copy(const QuorvelKit::ClipEntry& entry);
    void remove(const QuorvelKit::ClipEntry& entry);
    void clear();
    // The entry's thumbnail (at most 128 px on its longer side), rendered on
    // first request; a null image for an entry without a picture.
    QImage thumbnail(const QuorvelKit::ClipEntry& entry);
    bool hasPicture(const std::string& id) const { return pictures_.contains(id); }
    qint64 pictureBytes() const { return pictureBytes_; }

    // The search of the tool, over folded texts kept with the history.
    std::vector<QuorvelKit::ClipEntry> filter(const QString& query,
                                              std::optional<QuorvelKit::ClipKind> kind) const;
    // The same search as positions in items(), newest first: no copies of
    // entries that may each hold 128 KB of text.
    std::vector<std::size_t> matching(const QString& query, std::optional<QuorvelKit::ClipKind> kind) const;

    // Where the history lives, and what became of an unreadable one.
    const QString& historyPath() const { return historyPath_; }
    const QString& movedAsidePath() const { return movedAside_; }
    // What the empty history shows after its file was moved aside ("Couldn't
    // read your clipboard history. It was kept as …"); empty otherwise.
    QString keptNotice() const;
    // Waits for a pending write (tests, quitting).
    void flushSave();

    // One look at the clipboard (the change signal calls it).
    void poll();

    // The pixel size of a thumbnail for a picture of w × h.
    static QSize thumbnailSize(QSize picture);

Q_SIGNALS:
    void itemsChanged();
    void saveFailed();

private:
    struct Picture {
        QByteArray bytes;
        QString format;
    };
    struct LoadedHistory {
        std::vector<QuorvelKit::ClipEntry> entries;
        QString movedAside;
    };
    static LoadedHistory loadHistory(const QString& path);
    void finishLoad();
    void insert(QuorvelKit::ClipEntry entry, std::optional<Picture> picture);
    void publish(std::vector<QuorvelKit::ClipEntry> items);
    void save();
    void forget(const std::string& id);
    void trimPictures();

    ClipboardAccess& access_;
    ClipboardApps apps_;
    LiveStatus& live_;
    QString historyPath_;
    QString movedAside_;
    std::vector<QuorvelKit::ClipEntry> items_;
    QuorvelKit::ClipSearchIndex index_;
    QHash<std::string, Picture> pictures_;
    QHash<std::string, QImage> thumbnails_;
    qint64 pictureBytes_ = 0;
    int changeCount_ = 0;
    bool started_ = false;
    // Set while copy() puts an entry back: that one change is not a new
    // copy. Copies made by the app's other tools are recorded like any.
    bool writingBack_ = false;
    bool loading_ = false;
    bool saveAfterLoad_ = false;
    std::shared_ptr<LoadedHistory> pendingLoad_;
    WorkHandle pendingSave_;
    std::unique_ptr<SerialQueue> writer_;
};

} // namespace Quorvel
