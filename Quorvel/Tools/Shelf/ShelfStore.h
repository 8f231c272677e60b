#pragma once
// The File Shelf: copies of dropped or pasted files, images, links and
// text, each in a folder of its own under "Shelf" in the support folder.
// The folder listing is the whole state; an item's time is its folder's
// birth time (its change time when the file system keeps none). File work
// runs on a serial queue; a generation number keeps a slow scan from
// publishing over a newer list. Main thread only.
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Shelf/ShelfPaste.h"

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace Quorvel {

class LiveStatus;
class SerialQueue;
class UserDefaults;

struct ShelfItem {
    QString folder; // "Shelf/<UUID>"
    QString path;   // the kept copy inside it
    QuorvelKit::Date addedAt;
    std::optional<qint64> bytes; // none for folders

    QString name() const;
    // The name on one line: line breaks, tabs and other control characters
    // written as escapes (a backslash and "n"), so no part of a name is cut off or
    // hidden.
    QString shownName() const;
    // "12 KB"; for folders the extension in capitals ("APP") or "Folder".
    QString detail() const;
    friend bool operator==(const ShelfItem&, const ShelfItem&) = default;
};

class ShelfStore : public QObject {
    Q_OBJECT
public:
    // What one writer did: wrote its copy, or failed; a refusal says why
    // in words for the user ("… holds the shelf").
    struct Written {
        bool ok = false;
        QString refusal;
        // The copy took a readable name in place of one that is not UTF-8.
        bool renamed = false;
    };
    // One kept copy to write into an empty item folder. `budget` is what
    // the paste may still copy, in bytes; the writer takes what it uses.
    using Writer = std::function<Written(const QString& folder, qint64& budget)>;
    // The most one paste or drop copies.
    static constexpr qint64 kDefaultPasteLimit = 4LL * 1000 * 1000 * 1000;
    // Item folders are written under a hidden temporary name and renamed
    // when complete: one left by a killed copy is never listed, and is
    // removed at the next scan.
    static constexpr const char* kIncomingPrefix = ".incoming.tmp-";

    ShelfStore(QString root, UserDefaults& defaults, LiveStatus& live, QObject* parent = nullptr);
    ~ShelfStore() override;
    static QString defaultRoot();

    const std::vector<ShelfItem>& items() const { return *items_; }
    QuorvelKit::ShelfRetention retention() const { return retention_; }
    // Stores the choice and reloads, expiring what is now too old.
    void setRetention(QuorvelKit::ShelfRetention retention);
    qint64 totalBytes() const;
    const QString& root() const { return root_; }

    void reload(std::optional<QuorvelKit::ShelfRetention> expiring);
    void addFiles(const QStringList& paths);
    // The same for paths as the file system spells them: a name that is
    // not UTF-8 is copied under a readable name (each stray byte becomes
    // U+FFFD), never dropped.
    void addNativeFiles(const QList<QByteArray>& paths);
    void addData(const std::vector<std::pair<QString, QByteArray>>& named);
    void store(std::vector<Writer> writers);
    // Writes one item: into a hidden folder, renamed to its final name when
    // the writer succeeded, removed when it did not (any thread).
    static Written storeOne(const QString& root, const Writer& write, qint64& budget);
    // Removes item folders that copies of ended processes left half done.
    static int sweepIncoming(const QString& root);
    qint64 pasteLimit() const { return pasteLimit_; }
    void setPasteLimit(qint64 bytes) { pasteLimit_ = bytes; }
    // Pastes what the clipboard holds: files, else a picture, else text.
    void paste(const QMimeData* data);
    // A drop: files in one batch, pictures, links and text in another.
    void drop(const QMimeData* data);
    // Takes the name by value: a caller may name an item of items(), which
    // this replaces.
    void remove(QString folder);
    void clear();

    // Lists the shelf (any thread). An item that `previous` holds as it is
    // listed now is taken from there, its texts shared rather than made
    // again.
    static std::vector<ShelfItem> scan(const QString& root, QuorvelKit::Date now,
                                       const std::vector<ShelfItem>& previous = {});
    // Whether the shelf lists exactly `items`, in any order (any thread).
    // Keeps nothing of what it reads: looking again at a long shelf that
    // did not change costs no memory that outlasts the look. With
    // `expiring`, items that have outlived it are deleted on the way (and
    // the shelf then no longer lists `items`).
    static bool lists(const QString& root, QuorvelKit::Date now, const std::vector<ShelfItem>& items,
                      std::optional<QuorvelKit::ShelfRetention> expiring = std::nullopt);
    // Copies a dropped file or folder to `target`. Links inside a dropped
    // folder are left out, so a copy never reaches outside what was dropped.
    // A source that holds the shelf `root`, or lies inside it, is refused,
    // so the shelf never copies into itself; so is one larger than
    // `budget`, which the copy then lowers by what it copied.
    static Written copyTree(const QString& source, const QString& target, const QString& root,
                            qint64& budget);
    static Written copyTree(const QByteArray& source, const QString& target, const QString& root,
                            qint64& budget);
    // A dropped or pasted local file's path in the file system's own bytes
    // (a file: URL may carry bytes that are not UTF-8); empty for any other
    // URL.
    static QByteArray nativeLocalPath(const QUrl& url);
    // The text item for pasted text: a link file for one web link, else
    // the text as a .txt file.
    static std::pair<QString, QByteArray> textItem(const QString& text, QuorvelKit::Date at);
    static QString imageName(QuorvelKit::Date at);
    // PNG bytes of a picture handed over as data (a PNG is kept as it came).
    static QByteArray pngData(const QMimeData* data);

    // Waits for the file queue (tests).
    void waitUntilIdle();
    int generation() const { return generation_; }

Q_SIGNALS:
    void itemsChanged();
    void retentionChanged();

private:
    // Publishes `items` unless they are the items already held.
    void publish(std::vector<ShelfItem> items);
    void replace(std::vector<ShelfItem> items);

    QString root_;
    UserDefaults& defaults_;
    LiveStatus& live_;
    // Shared with a scan running on the queue, which compares the shelf
    // with it and takes the items that did not change from it.
    std::shared_ptr<const std::vector<ShelfItem>> items_;
    QuorvelKit::ShelfRetention retention_;
    int generation_ = 0;
    qint64 pasteLimit_ = kDefaultPasteLimit;
    std::unique_ptr<SerialQueue> queue_;
};

// Previews of kept copies: the desktop's thumbnail cache when it holds a
// fresh one, else the picture read at the asked size. Made off the main
// thread; kept in a bounded memory cache.
class ShelfThumbnails : public QObject {
public:
    ShelfThumbnails();
    ~ShelfThumbnails() override;

    std::optional<QImage> cached(const QString& path) const;
    // Calls `done` on the main thread with the image (null when none can be
    // made), unless `context` is gone.
    void request(const QString& path, int pixels, QObject* context, std::function<void(QImage)> done);
    // Synchronous form (any thread).
    static QImage make(const QString& path, int pixels);
    void clear();
    // Blocks until the previews asked for so far are made.
    void waitUntilIdle();

private:
    mutable QCache<QString, QImage> cache_;
    std::unique_ptr<SerialQueue> queue_;
};

} // namespace Quorvel
