/*
 * Keeps dropped and pasted things as copies on disk, one folder per item under a root, and makes
 * previews of them. Input becomes Writer functions that store() runs on a serial queue; each fills
 * a hidden incoming folder that is renamed to an item folder once complete. A reload then compares
 * the disk with the held list and replaces the list only when they differ. The list is an
 * immutable shared snapshot, and generation_ drops reload results that a later reload, remove or
 * clear has overtaken. Previews run on a queue of their own, with a cache limited by bytes.
 */
#include "Quorvel/Tools/Shelf/ShelfStore.h"
#include "QuorvelKit/Base/UnicodeText.h"
#include "Quorvel/Foundation/AppSupport.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/PictureReader.h"
#include "Quorvel/Foundation/SerialQueue.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>

namespace Quorvel {

using namespace QuorvelKit;
namespace fs = std::filesystem;

namespace {

// What one paste or drop came to: the copies made, how many of them took a
// readable name, and the first refusal.
struct Outcome {
    int count = 0;
    // These copies are counted in count too.
    int renamed = 0;
    // Stays empty when a copy failed without giving a text, and then no message tells of the
    // failure.
    QString refusal;
};

const QString kRetentionKey = QStringLiteral("shelf.retention");

// The folder's birth time when the file system keeps one, else its last
// status change; none when neither can be read.
std::optional<Date> birthTime(const QString& path) {
    struct statx sx {};
    const QByteArray native = QFile::encodeName(path);
    if (::statx(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &sx) == 0) {
        // statx can succeed without filling each field asked for, so the mask decides which time
        // is usable. Seconds of 10 with 500000000 nanoseconds give 10.5.
        if (sx.stx_mask & STATX_BTIME)
            return Date::fromUnix(double(sx.stx_btime.tv_sec) + sx.stx_btime.tv_nsec / 1e9);
        if (sx.stx_mask & STATX_MTIME)
            return Date::fromUnix(double(sx.stx_mtime.tv_sec) + sx.stx_mtime.tv_nsec / 1e9);
    }
    return std::nullopt;
}

// Lists what a folder holds, without dot files and in no set order. `ok` tells a missing folder
// from an empty one, as both give an empty list. QDir::System keeps broken links and special files
// in the list.
QStringList visibleEntries(const QString& folder, bool* ok) {
    QDir dir(folder);
    *ok = dir.exists();
    if (!*ok) return {};
    QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
    QStringList out;
    for (const QString& n : names)
        if (!n.startsWith(QLatin1Char('.'))) out << n;
    return out;
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString itemFolder(const QString& root) {
    return root + QLatin1Char('/') + newId();
}

// Goes through the encoded file name, so the path has the same bytes that QFile would use.
fs::path nativePath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

// `inner` is `outer` or lies inside it (both canonical).
bool within(const fs::path& inner, const fs::path& outer) {
    // Compares whole path components, not characters: "/a/bc" is not within "/a/b", though the
    // text begins the same. Equal paths count as within.
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue; // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

QString sizeText(qint64 bytes) {
    return QString::fromStdString(ShelfBytes::format(bytes));
}

// The writers' word for a paste over the limit; the store adds the limit.
QString tooLarge() {
    return QStringLiteral("Too large for the shelf");
}

// Errors are swallowed: a folder that could not be deleted stays on disk and is listed again by a
// later reload.
void removeAll(const QString& path) {
    std::error_code ec;
    fs::remove_all(fs::path(QFile::encodeName(path).toStdString()), ec);
}

} // namespace

QString ShelfItem::name() const {
    return QFileInfo(path).fileName();
}

QString ShelfItem::shownName() const {
    const QString raw = name();
    QString out;
    out.reserve(raw.size());
    for (const QChar c : raw) {
        const char16_t u = c.unicode();
        if (u == '\n')
            out += QStringLiteral("\\n");
        else if (u == '\r')
            out += QStringLiteral("\\r");
        else if (u == '\t')
            out += QStringLiteral("\\t");
        // Bidi controls are escaped too: an override would show
        // "rtl\u202Egnp.exe" as "rtlexe.png", a program posing as a picture.
        else if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029 ||
                 u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
                 (u >= 0x2066 && u <= 0x2069))
            out += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString ShelfItem::detail() const {
    // Only an item that is not a folder has a size. A folder is described by its suffix, so
    // "Notes.rtfd" gives "RTFD" and "Notes" gives "Folder".
    if (bytes) return QString::fromStdString(ShelfBytes::format(*bytes));
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QStringLiteral("Folder") : suffix.toUpper();
}

// Reads the stored retention but not the disk: the list is empty until the first reload()
// delivers.
ShelfStore::ShelfStore(QString root, UserDefaults& defaults, LiveStatus& live, QObject* parent)
    : QObject(parent), root_(std::move(root)), defaults_(defaults), live_(live),
      items_(std::make_shared<const std::vector<ShelfItem>>()), queue_(std::make_unique<SerialQueue>("quorvel-shelf")) {
    const auto stored = defaults_.stringValue(kRetentionKey);
    // fromStored() is given a view into this string, so the string has to stay alive through that
    // call.
    const std::string text = stored ? stored->toStdString() : std::string();
    retention_ =
        ShelfRetentionRules::fromStored(stored ? std::optional<std::string_view>(text) : std::nullopt);
}

ShelfStore::~ShelfStore() = default;

QString ShelfStore::defaultRoot() {
    return appSupportDirectory() + QStringLiteral("/Shelf");
}

// Saves the choice and reloads with expiry even when the value is the same, so items already past
// the limit are deleted on each call. retentionChanged() is emitted only for a real change.
void ShelfStore::setRetention(ShelfRetention retention) {
    defaults_.set(kRetentionKey, QString::fromUtf8(raw(retention).data(), qsizetype(raw(retention).size())));
    const bool changed = retention != retention_;
    retention_ = retention;
    if (changed) Q_EMIT retentionChanged();
    reload(retention);
}

qint64 ShelfStore::totalBytes() const {
    qint64 total = 0;
    // Folders carry no size and add 0, so the total covers single files only.
    for (const auto& i : *items_)
        total += i.bytes.value_or(0);
    return total;
}

namespace {

// Calls `each` with the path of every entry of the shelf's root that may
// be an item, one at a time (a long shelf is never held as a list of
// names), until it returns false.
template <class Each> void forEachEntry(const QString& root, Each&& each) {
    QDirIterator entries(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        // Dot names are passed over, which keeps unfinished incoming copies out of the list.
        if (name.startsWith(QLatin1Char('.'))) continue;
        if (!each(root + QLatin1Char('/') + name)) return;
    }
}

// The item an entry of the root holds, if it is one.
std::optional<ShelfItem> readItem(const QString& folder, Date now) {
    QFileInfo folderInfo(folder);
    // A link to a folder is refused, so an item is always a real folder directly in the root.
    if (!folderInfo.isDir() || folderInfo.isSymLink()) return std::nullopt;
    bool listed = false;
    const QStringList inside = visibleEntries(folder, &listed);
    // A folder with nothing visible in it is no item.
    if (!listed || inside.isEmpty()) return std::nullopt;
    ShelfItem item;
    item.folder = folder;
    item.path = folder + QLatin1Char('/') + inside.front();
    // Without a readable time the item counts as added at this moment, so it sorts as new and does
    // not look old to the retention rules.
    item.addedAt = birthTime(folder).value_or(now);
    const QFileInfo copy(item.path);
    if (copy.exists() && !copy.isDir()) item.bytes = copy.size();
    return item;
}

// The items of a list found by their folder: one sorted table of hashes
// and positions (a single block, however long the list).
class FolderIndex {
public:
    // Keeps a reference to the list, which must outlive the index and stay unchanged. The seed is
    // fixed at 0 so that the hashes made here and in find() agree.
    explicit FolderIndex(const std::vector<ShelfItem>& items) : items_(items) {
        slots_.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            slots_.emplace_back(qHash(QStringView(items[i].folder), 0), i);
        std::sort(slots_.begin(), slots_.end());
    }
    const ShelfItem* find(const QString& folder) const {
        const std::size_t key = qHash(QStringView(folder), 0);
        // Position 0 is the lowest a pair can have, so the search lands on the first slot with
        // this hash. Different folders can share a hash, so the loop walks the equal ones and
        // compares the real text.
        for (auto it = std::lower_bound(slots_.begin(), slots_.end(), std::pair<std::size_t, std::size_t>(key, 0));
             it != slots_.end() && it->first == key; ++it)
            if (items_[it->second].folder == folder) return &items_[it->second];
        return nullptr;
    }

private:
    const std::vector<ShelfItem>& items_;
    std::vector<std::pair<std::size_t, std::size_t>> slots_;
};

} // namespace

// Builds the whole list from disk, newest first. It runs on the queue and touches no member, so
// the root, the time and the previous list are passed in.
std::vector<ShelfItem> ShelfStore::scan(const QString& root, Date now, const std::vector<ShelfItem>& previous) {
    QDir().mkpath(root);
    const FolderIndex known(previous);
    std::vector<ShelfItem> items;
    items.reserve(previous.size() + 16);
    forEachEntry(root, [&](const QString& folder) {
        std::optional<ShelfItem> item = readItem(folder, now);
        if (!item) return true;
        // An unchanged item is the one already held: its texts are shared,
        // and what was just read is dropped.
        const ShelfItem* same = known.find(item->folder);
        if (same && *same == *item)
            items.push_back(*same);
        else
            items.push_back(std::move(*item));
        return true;
    });
    // Items with equal times keep the order in which the directory gave them.
    std::stable_sort(items.begin(), items.end(),
                     [](const ShelfItem& a, const ShelfItem& b) { return a.addedAt > b.addedAt; });
    return items;
}

// Tells whether the disk still matches `items`, without building a second list. When `expiring` is
// set it also deletes items past their time, and each deletion makes the answer false so that the
// caller scans again.
bool ShelfStore::lists(const QString& root, Date now, const std::vector<ShelfItem>& items,
                       std::optional<ShelfRetention> expiring) {
    QDir().mkpath(root);
    const FolderIndex known(items);
    std::size_t found = 0;
    bool same = true;
    forEachEntry(root, [&](const QString& folder) {
        const std::optional<ShelfItem> item = readItem(folder, now);
        if (!item) return true;
        if (expiring && ShelfRetentionRules::isExpired(*expiring, item->addedAt, now)) {
            removeAll(item->folder);
            same = false;
            return true;
        }
        const ShelfItem* held = known.find(item->folder);
        if (held && *held == *item)
            ++found;
        else
            same = false;
        // Without expiry the first difference settles it; with it, every
        // item is looked at.
        return same || expiring.has_value();
    });
    // The count catches items that vanished from disk: with 3 held and 2 found unchanged, nothing
    // differed in the loop, yet 2 is not 3.
    return same && found == items.size();
}

// Deletes incoming folders left behind by copies that never finished, and returns how many it
// tried to delete. It must run on the queue, because it takes this process's own incoming folders
// for leftovers.
int ShelfStore::sweepIncoming(const QString& root) {
    // ".incoming.tmp-<pid>-<id>": the copying process's id. The queue runs
    // one task at a time, so between tasks none of this process's own is
    // still being written either.
    const QString prefix = QString::fromLatin1(kIncomingPrefix);
    QDirIterator entries(root, {prefix + QLatin1Char('*')},
                         QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    const pid_t self = ::getpid();
    int removed = 0;
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        if (!name.startsWith(prefix)) continue;
        bool ok = false;
        // The part up to the next dash is the process id: "4321-AB12" gives 4321. A name without a
        // positive number is left alone, as kill() gives 0 and negative ids the meaning of process
        // groups.
        const qint64 pid = name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (!ok || pid <= 0) continue;
        // Signal 0 only asks whether the process exists. ESRCH alone means it is gone; a refusal
        // for lack of rights means it lives, and its folder is kept.
        if (pid != self && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)) continue;
        removeAll(root + QLatin1Char('/') + name);
        ++removed;
    }
    return removed;
}

// Looks at the disk on the queue and brings back a list only if something changed. Each call
// raises generation_, so of several reloads under way only the newest can replace the items.
void ShelfStore::reload(std::optional<ShelfRetention> expiring) {
    const int generation = ++generation_;
    const QString root = root_;
    const Date now = Clock::shared().now();
    // `previous` shares the current snapshot. replace() swaps the pointer and never edits the
    // vector, so the queue reads a list that cannot change under it.
    queue_->async(
        [root, now, expiring, previous = items_]() -> std::optional<std::vector<ShelfItem>> {
            sweepIncoming(root);
            // Every showing of the shelf looks again; a long shelf that did
            // not change is only compared, never listed anew.
            if (lists(root, now, *previous, expiring)) return std::nullopt;
            std::vector<ShelfItem> list = scan(root, now, *previous);
            // The folder may have changed between the two looks, so the new list can equal the old
            // one after all.
            if (list == *previous) return std::nullopt;
            return list;
        },
        this,
        [this, generation](std::optional<std::vector<ShelfItem>> list) {
            // The list was compared with the items as they were when the
            // reload began; they are still those while no newer reload,
            // remove or clear began since.
            if (list && generation == generation_) replace(std::move(*list));
        });
}

// Replaces the list only if it differs, which spares listeners an itemsChanged() without a change.
void ShelfStore::publish(std::vector<ShelfItem> items) {
    if (items == *items_) return;
    replace(std::move(items));
}

void ShelfStore::replace(std::vector<ShelfItem> items) {
    items_ = std::make_shared<const std::vector<ShelfItem>>(std::move(items));
    Q_EMIT itemsChanged();
}

// Runs one writer in a fresh incoming folder. The process id in the folder's name lets
// sweepIncoming() of another running instance leave it alone.
ShelfStore::Written ShelfStore::storeOne(const QString& root, const Writer& write, qint64& budget) {
    const QString incoming = root + QLatin1Char('/') + QString::fromLatin1(kIncomingPrefix) +
                             QString::number(::getpid()) + QLatin1Char('-') + newId();
    Written result;
    if (QDir().mkpath(incoming)) result = write(incoming, budget);
    if (result.ok) {
        // Only a complete copy ever takes an item's name.
        const QString folder = itemFolder(root);
        // Both names lie directly in the root, so the rename moves the finished folder in one step
        // and a reader never meets half an item.
        if (::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(folder).constData()) == 0)
            return result;
        result.ok = false;
    }
    // Reached when the writer failed and when the rename failed, so partial copies go in both
    // cases.
    removeAll(incoming);
    return result;
}

// Runs a batch of writers as one queue task and reports it with one message. The writers run off
// the caller's thread, so they must own what they capture.
void ShelfStore::store(std::vector<Writer> writers) {
    if (writers.empty()) return;
    QDir().mkpath(root_);
    const QString root = root_;
    const qint64 limit = pasteLimit_;
    queue_->async(
        [root, limit, writers = std::move(writers)] {
            Outcome outcome;
            // One budget serves the whole batch. With a limit of 100 and single files of 70, 40
            // and 20, the first leaves 30, the second is refused, and the third still fits and
            // leaves 10.
            qint64 budget = limit;
            for (const auto& write : writers) {
                const Written w = storeOne(root, write, budget);
                if (w.ok) {
                    ++outcome.count;
                    if (w.renamed) ++outcome.renamed;
                } else if (outcome.refusal.isEmpty()) {
                    outcome.refusal = w.refusal;
                }
            }
            return outcome;
        },
        this,
        [this](const Outcome& outcome) {
            const auto& [count, renamed, refusal] = outcome;
            // Reloads whatever the outcome, since some copies may have succeeded beside a refused
            // one.
            reload(std::nullopt);
            // A renamed copy is told, so the user knows why its name differs.
            const QString renaming =
                renamed == 0   ? QString()
                : renamed == 1 ? QStringLiteral(", 1 renamed: its name wasn't UTF-8")
                               : QStringLiteral(", %1 renamed: their names weren't UTF-8").arg(renamed);
            // A refusal takes the place of the success message, even when other files of the batch
            // were added.
            if (refusal == tooLarge())
                live_.showFlash(tooLarge() + QStringLiteral(": one paste copies at most ") +
                                sizeText(pasteLimit_));
            else if (!refusal.isEmpty())
                live_.showFlash(refusal);
            else if (count == 1)
                live_.showFlash(QStringLiteral("Added to Shelf") + renaming);
            else if (count > 1)
                live_.showFlash(QString::number(count) + QStringLiteral(" files added") + renaming);
        });
}

ShelfStore::Written ShelfStore::copyTree(const QString& source, const QString& target, const QString& root,
                                         qint64& budget) {
    return copyTree(QFile::encodeName(source), target, root, budget);
}

// Copies a file or a folder tree to `target` and takes its bytes from `budget`. On failure the
// target may be partly written; storeOne() removes it with the incoming folder around it.
ShelfStore::Written ShelfStore::copyTree(const QByteArray& source, const QString& target, const QString& root,
                                         qint64& budget) {
    std::error_code ec;
    const fs::path from(source.toStdString());
    const fs::path to = nativePath(target);
    // What was dropped is followed once (a dropped link means its file);
    // links met inside a dropped folder are left out.
    const fs::file_status top = fs::status(from, ec);
    if (ec) return {};
    // A folder holding the shelf would copy the shelf into itself, level
    // after level; something already on the shelf is there.
    const fs::path realFrom = fs::canonical(from, ec);
    if (ec) return {};
    // The weak form also accepts a root whose last parts do not exist yet.
    const fs::path realRoot = fs::weakly_canonical(nativePath(root), ec);
    if (ec) return {};
    // Comes first, so dropping the root itself, which passes both tests, gets this message.
    if (within(realRoot, realFrom)) return {false, QStringLiteral("Can't add a folder that holds the shelf")};
    if (within(realFrom, realRoot)) return {false, QStringLiteral("Already on the shelf")};
    auto take = [&budget](std::uintmax_t bytes) {
        // Compared as unsigned before the cast, so a huge size cannot turn negative, and a budget
        // below 0 counts as 0. A refused size leaves the budget as it was.
        if (bytes > std::uintmax_t(std::max<qint64>(budget, 0))) return false;
        budget -= qint64(bytes);
        return true;
    };
    if (fs::is_regular_file(top)) {
        const std::uintmax_t bytes = fs::file_size(from, ec);
        if (ec) return {};
        if (!take(bytes)) return {false, tooLarge()};
        return {fs::copy_file(from, to, fs::copy_options::none, ec) && !ec, {}};
    }
    // Devices, pipes and sockets are neither file nor folder and fail without a text.
    if (!fs::is_directory(top)) return {};
    fs::create_directory(to, ec);
    if (ec) return {};
    for (auto it = fs::recursive_directory_iterator(from, fs::directory_options::none, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec) return {};
        // Moves the entry's place over to the copy: "/a/Docs/x/y.txt" from "/a/Docs" lands at
        // "x/y.txt" under the target. A folder is visited before its contents, so the parent is
        // already there.
        const fs::path rel = fs::relative(it->path(), from, ec);
        if (ec) return {};
        const fs::path dest = to / rel;
        if (fs::is_symlink(st)) {
            it.disable_recursion_pending();
            continue;
        }
        // Special files inside a folder match neither branch and are left out without failing the
        // copy.
        if (fs::is_directory(st)) {
            fs::create_directory(dest, ec);
        } else if (fs::is_regular_file(st)) {
            const std::uintmax_t bytes = it->file_size(ec);
            if (ec) return {};
            if (!take(bytes)) return {false, tooLarge()};
            fs::copy_file(it->path(), dest, fs::copy_options::none, ec);
        }
        if (ec) return {};
    }
    return {!ec, {}};
}

void ShelfStore::addFiles(const QStringList& paths) {
    QList<QByteArray> native;
    for (const QString& path : paths)
        native << QFile::encodeName(path);
    addNativeFiles(native);
}

// Turns each path into a writer that copies it under a cleaned name. Paths stay bytes throughout,
// since a name that is not UTF-8 would no longer find its file after a trip through QString.
void ShelfStore::addNativeFiles(const QList<QByteArray>& paths) {
    std::vector<Writer> writers;
    for (const QByteArray& path : paths) {
        QByteArray clean = path;
        // With the slash kept, "/a/Docs/" would have an empty last part; cut, it gives "Docs". A
        // lone "/" is left whole.
        while (clean.size() > 1 && clean.endsWith('/'))
            clean.chop(1);
        const QByteArray last = clean.mid(clean.lastIndexOf('/') + 1);
        // Every item is listed and handed on by its name as text, so a name
        // that is not UTF-8 is copied under its readable form.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString readable = utf8.decode(last);
        const bool renamed = utf8.hasError();
        const std::string name = ShelfPaste::safeName(readable.toStdString(), "File");
        writers.push_back([clean, renamed, root = root_,
                           name = QString::fromStdString(name)](const QString& folder, qint64& budget) {
            Written w = copyTree(clean, folder + QLatin1Char('/') + name, root, budget);
            // Only a copy that succeeded counts as renamed, so the message never tells of a name
            // that is not on the shelf.
            w.renamed = w.ok && renamed;
            return w;
        });
    }
    store(std::move(writers));
}

// Gives the path as the bytes on disk, so "%E9.txt" becomes the single byte E9 followed by ".txt".
// A URL that is not a local file gives an empty result.
QByteArray ShelfStore::nativeLocalPath(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    // Decoded from the encoded form: the decoded text would have replaced
    // the bytes that are not UTF-8 already.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

// Stores bytes already in memory, one item for each pair, with the same budget and messages as
// files.
void ShelfStore::addData(const std::vector<std::pair<QString, QByteArray>>& named) {
    std::vector<Writer> writers;
    for (const auto& [name, bytes] : named) {
        const QString safe = QString::fromStdString(ShelfPaste::safeName(name.toStdString()));
        writers.push_back([safe, bytes](const QString& folder, qint64& budget) -> Written {
            if (bytes.size() > budget) return {false, tooLarge()};
            budget -= bytes.size();
            QFile file(folder + QLatin1Char('/') + safe);
            // NewOnly refuses an existing file instead of overwriting it.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return {};
            const bool ok = file.write(bytes) == bytes.size();
            file.close();
            // Closing flushes what QFile still buffers, so the error state is read after it as
            // well as the count written.
            return {ok && file.error() == QFileDevice::NoError, {}};
        });
    }
    store(std::move(writers));
}

QString ShelfStore::imageName(Date at) {
    return QString::fromStdString(ShelfPaste::fileName(ShelfPaste::Kind::image(), at, userCalendar()));
}

// Makes the name and contents for pasted text: text that is a web link becomes a link file, and
// other text is kept as UTF-8.
std::pair<QString, QByteArray> ShelfStore::textItem(const QString& text, Date at) {
    const std::string utf8 = text.toStdString();
    if (const auto link = ShelfPaste::webLink(utf8))
        return {
            QString::fromStdString(ShelfPaste::fileName(ShelfPaste::Kind::link(*link), at, userCalendar())),
            QByteArray::fromStdString(ShelfPaste::webloc(*link))};
    return {QString::fromStdString(ShelfPaste::fileName(ShelfPaste::Kind::text(), at, userCalendar())),
            text.toUtf8()};
}

// PNG bytes on offer are passed on unchanged, which avoids encoding again. If they lack the PNG
// signature, or there are none, the decoded image is encoded instead. An empty result means no
// usable picture.
QByteArray ShelfStore::pngData(const QMimeData* data) {
    if (!data) return {};
    if (data->hasFormat(QStringLiteral("image/png"))) {
        const QByteArray png = data->data(QStringLiteral("image/png"));
        if (png.startsWith("\x89PNG")) return png;
    }
    if (!data->hasImage()) return {};
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? out : QByteArray();
}

void ShelfStore::paste(const QMimeData* data) {
    const Date now = Clock::shared().now();
    if (data) {
        QList<QByteArray> files;
        if (data->hasUrls())
            for (const QUrl& url : data->urls())
                if (url.isLocalFile()) files << nativeLocalPath(url);
        // Files win over a picture, and a picture over text, because one clipboard often offers
        // the same thing in several forms.
        if (!files.isEmpty()) {
            addNativeFiles(files);
            return;
        }
        const QByteArray png = pngData(data);
        if (!png.isEmpty()) {
            addData({{imageName(now), png}});
            return;
        }
        if (data->hasText() && !data->text().trimmed().isEmpty() &&
            !UnicodeText::trimmed(data->text().toStdString()).empty()) {
            addData({textItem(data->text(), now)});
            return;
        }
    }
    live_.showFlash(QStringLiteral("Nothing to paste"));
}

// Unlike paste(), this handles files and web links from the same drop together and stays silent
// when nothing fits. A picture or text is tried only if the drop has no URLs.
void ShelfStore::drop(const QMimeData* data) {
    if (!data) return;
    const Date now = Clock::shared().now();
    QList<QByteArray> files;
    std::vector<std::pair<QString, QByteArray>> named;
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                files << nativeLocalPath(url);
            } else if (const auto link =
                           ShelfPaste::webLink(url.toString(QUrl::FullyEncoded).toStdString())) {
                named.emplace_back(QString::fromStdString(ShelfPaste::fileName(ShelfPaste::Kind::link(*link),
                                                                               now, userCalendar())),
                                   QByteArray::fromStdString(ShelfPaste::webloc(*link)));
            }
        }
    } else if (const QByteArray png = pngData(data); !png.isEmpty()) {
        named.emplace_back(imageName(now), png);
    } else if (data->hasText() && !UnicodeText::trimmed(data->text().toStdString()).empty()) {
        named.push_back(textItem(data->text(), now));
    }
    // These are two batches, so each has its own budget and its own message.
    if (!files.isEmpty()) addNativeFiles(files);
    if (!named.empty()) addData(named);
}

// The item leaves the list at once and the disk later. The folder is taken by value because a
// reference into the old list could dangle once publish() replaces it.
void ShelfStore::remove(QString folder) {
    std::vector<ShelfItem> kept;
    for (const auto& i : *items_)
        if (i.folder != folder) kept.push_back(i);
    // A reload already under way may have seen the folder before its deletion; raising the number
    // keeps its result from bringing the item back.
    ++generation_;
    publish(std::move(kept));
    queue_->async([folder] { removeAll(folder); });
}

// Deletes just the folders listed now. Copies still waiting in the queue are not among them and
// appear when their own reload arrives.
void ShelfStore::clear() {
    QStringList folders;
    for (const auto& i : *items_)
        folders << i.folder;
    ++generation_;
    publish({});
    queue_->async([folders] {
        for (const QString& f : folders)
            removeAll(f);
    });
}

void ShelfStore::waitUntilIdle() {
    queue_->waitUntilIdle();
}

// Thumbnails.

ShelfThumbnails::ShelfThumbnails() : queue_(std::make_unique<SerialQueue>("quorvel-thumbs")) {
    cache_.setMaxCost(48 * 1024 * 1024); // bytes of decoded previews
}

ShelfThumbnails::~ShelfThumbnails() = default;

std::optional<QImage> ShelfThumbnails::cached(const QString& path) const {
    // Returns a copy, as QCache may delete its image on a later insert.
    if (const QImage* image = cache_.object(path)) return *image;
    return std::nullopt;
}

void ShelfThumbnails::clear() {
    cache_.clear();
}

void ShelfThumbnails::waitUntilIdle() {
    queue_->waitUntilIdle();
}

// Returns a null image when no preview can be made. It uses no member, so it can run on the queue.
QImage ShelfThumbnails::make(const QString& path, int pixels) {
    const QFileInfo info(path);
    if (!info.isFile()) return {};
    // The desktop's thumbnail cache, when it holds a preview made from this
    // very version of the file.
    const QByteArray uri = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded();
    // Desktop thumbnails are filed under the MD5 of the file's URI, so the URI has to be encoded
    // just as the desktop does it.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
    const QString cacheHome = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // The larger preview is tried first. It comes back at its own size, whatever `pixels` asks.
    for (const char* size : {"large", "normal"}) {
        const QString thumb = cacheHome + QStringLiteral("/thumbnails/") + QLatin1String(size) +
                              QLatin1Char('/') + hash + QStringLiteral(".png");
        if (!QFile::exists(thumb)) continue;
        QImageReader reader(thumb);
        const QString mtime = reader.text(QStringLiteral("Thumb::MTime"));
        // A preview without this text reads as 0 and so fails to match, as does one made before
        // the file last changed.
        if (mtime.toLongLong() != info.lastModified().toSecsSinceEpoch()) continue;
        QImage image = reader.read();
        if (!image.isNull()) return image;
    }
    // Files over 256 MiB are not decoded here, though a ready desktop preview above still serves
    // them.
    if (info.size() > 256LL * 1024 * 1024) return {};
    QImageReader reader(path);
    if (!reader.canRead()) return {};
    QSize size = reader.size();
    if (size.isValid()) {
        size.scale(QSize(pixels, pixels), Qt::KeepAspectRatio);
        // Pictures only shrink. At 256 pixels, 4000x3000 becomes 256x192, while 100x50 would grow
        // to 256x128 and is set back to 100x50.
        if (size.width() > reader.size().width()) size = reader.size();
    }
    return readPictureAt(reader, size);
}

// A cached picture calls `done` before this returns, so callers must be ready for that. The cache
// goes by path alone: a later request with another size gets the picture already held.
void ShelfThumbnails::request(const QString& path, int pixels, QObject* context,
                              std::function<void(QImage)> done) {
    if (auto hit = cached(path)) {
        done(*hit);
        return;
    }
    queue_->async([path, pixels] { return make(path, pixels); }, context,
                  [this, path, done](QImage image) {
                      // Failures are not cached, so the next request tries again. QCache owns the
                      // new image and deletes it at once if it exceeds the whole limit, which is
                      // why `done` gets the local one.
                      if (!image.isNull())
                          cache_.insert(path, new QImage(image),
                                        int(std::min<qsizetype>(image.sizeInBytes(), INT_MAX)));
                      done(image);
                  });
}

} // namespace Quorvel
