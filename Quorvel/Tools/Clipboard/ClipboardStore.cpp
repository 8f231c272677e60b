/*
 * Turns clipboard changes into a list of entries, newest first, and keeps that list on disk. A
 * change runs poll(), which drops what must not be kept and builds an entry; insert() merges it,
 * publish() swaps the list and tells the listeners, and save() sets a delayed write. Reading the
 * file and the delayed writes run on one serial queue, while the members are touched on the main
 * thread. Pictures and thumbnails sit in tables of their own, keyed by entry id, and pictureBytes_
 * must stay the sum of the picture sizes.
 */
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"
#include "Quorvel/Foundation/AppSupport.h"
#include "Quorvel/Foundation/AtomicFile.h"
#include "Quorvel/Foundation/PictureReader.h"
#include "Quorvel/Foundation/SerialQueue.h"
#include "Quorvel/Shell/LiveStatus.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QImageReader>
#include <QScopeGuard>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Quorvel {

using namespace QuorvelKit;

namespace {

// What a full history can need: 200 entries of at most the entry cap.
constexpr qint64 kMaxHistoryFileBytes =
    qint64(ClipboardHistory::kLimit * ClipboardHistory::kMaxEntryBytes) + 4096;
constexpr const char* kWhat = "clipboard history";

std::string newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

// A blank name counts as no name; any other is kept as given, untrimmed.
std::optional<std::string> optionalName(const QString& name) {
    if (name.trimmed().isEmpty()) return std::nullopt;
    return name.toStdString();
}

} // namespace

ClipboardStore::ClipboardStore(ClipboardAccess& access, ClipboardApps apps, LiveStatus& live,
                               QString historyPath, QObject* parent)
    : QObject(parent), access_(access), apps_(std::move(apps)), live_(live),
      historyPath_(std::move(historyPath)), writer_(std::make_unique<SerialQueue>("quorvel-clipsave")) {}

// The delayed save captures this, so it must not fire after the store is gone. Cancelling drops
// that write: flushSave() is what puts it on disk.
ClipboardStore::~ClipboardStore() {
    if (pendingSave_) pendingSave_->cancel();
}

QString ClipboardStore::defaultHistoryPath() {
    return appSupportDirectory() + QStringLiteral("/clipboard.json");
}

void ClipboardStore::start() {
    // The launch step and each showing of the tool both call this, so a second call must not
    // connect or load again.
    if (started_) return;
    started_ = true;
    // The history is read and decoded on the writer's thread: a large file
    // never holds up the notch. Copies seen meanwhile are recorded as usual
    // and stay in front of what the file held.
    loading_ = true;
    // The writer's thread fills this box and finishLoad() empties it on the main thread. Shared
    // ownership keeps it alive for the job even if the store goes first.
    auto loaded = std::make_shared<LoadedHistory>();
    pendingLoad_ = loaded;
    const QString path = historyPath_;
    writer_->async([path, loaded] { *loaded = loadHistory(path); }, this, [this] { finishLoad(); });
    connect(&access_, &ClipboardAccess::changed, this, [this] {
        // Counted before poll() decides, so changes that are skipped count too.
        ++changeCount_;
        poll();
    });
    // The write waits for a second of quiet. Quitting (the menu's Quit, the
    // session's end) writes what is pending, so a copy or a removal made
    // just before is not lost or undone.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ClipboardStore::flushSave);
}

// Runs on the writer's thread, so it is static and touches no member. A missing file gives an
// empty result, an undecodable one an empty result with the path it was moved to, and a readable
// one its entries.
ClipboardStore::LoadedHistory ClipboardStore::loadHistory(const QString& path) {
    LoadedHistory result;
    const AtomicFile::OwnRead file = AtomicFile::readOwn(path, kMaxHistoryFileBytes, kWhat);
    result.movedAside = file.movedAside;
    if (!file.present) return result;
    auto entries =
        ClipHistoryFile::decode(std::string_view(file.bytes.constData(), size_t(file.bytes.size())));
    if (!entries) {
        // Never replaced by an empty history: the user's file is kept.
        result.movedAside = AtomicFile::setAside(path, QStringLiteral("not a clipboard history"), kWhat);
        return result;
    }
    if (entries->size() > ClipboardHistory::kLimit) entries->resize(ClipboardHistory::kLimit);
    result.entries = std::move(*entries);
    return result;
}

// Reached from the job's completion or from waitUntilLoaded(), whichever is first; the other call
// finds loading_ cleared and returns.
void ClipboardStore::finishLoad() {
    if (!loading_) return;
    loading_ = false;
    LoadedHistory loaded = std::move(*pendingLoad_);
    pendingLoad_.reset();
    if (!loaded.movedAside.isEmpty()) movedAside_ = loaded.movedAside;
    const bool recordedMeanwhile = !items_.empty();
    // A write is due if something was recorded during the load, or if a delayed save fired then
    // and was put off.
    const bool saveNow = recordedMeanwhile || std::exchange(saveAfterLoad_, false);
    if (loaded.entries.empty()) {
        // Also for an empty history: whoever waits for the load hears it
        // ended (and the empty state may name a kept copy).
        Q_EMIT itemsChanged();
        if (saveNow) save();
        return;
    }
    // The stored order stays; a copy recorded while loading replaces its
    // stored twin.
    std::vector<ClipEntry> merged = items_;
    // With 3 new entries and 200 stored, one of them a twin, 197 stored ones join the 3 and the
    // two oldest fall off. Twins are looked up in items_, which is why merged starts as a copy of
    // it.
    for (auto& e : loaded.entries) {
        if (merged.size() >= ClipboardHistory::kLimit) break;
        const bool twin =
            recordedMeanwhile && std::any_of(items_.begin(), items_.end(),
                                             [&](const ClipEntry& n) { return n.signature == e.signature; });
        if (!twin) merged.push_back(std::move(e));
    }
    publish(std::move(merged));
    if (saveNow) save();
}

void ClipboardStore::waitUntilLoaded() {
    if (!loading_) return;
    // Waiting for the writer is enough for the data to be there; the merge is then done here at
    // once, without depending on the completion call having run.
    writer_->waitUntilIdle();
    finishLoad();
}

QString ClipboardStore::keptNotice() const {
    return AtomicFile::keptNotice(movedAside_, kWhat);
}

// Makes at most one entry per change, trying files, then text, then the picture. A copy that
// offers both text and a picture is therefore recorded as text.
void ClipboardStore::poll() {
    ClipboardAccess::Contents c = access_.read();
    if (writingBack_) return; // the store's own copy-back
    std::vector<std::string> formats;
    for (const QString& f : c.formats)
        formats.push_back(f.toStdString());
    std::optional<std::string> hint;
    if (c.passwordHint) hint = c.passwordHint->toStdString();
    // Formats and hint are judged first, before any content is made into an entry.
    if (ClipboardHistory::shouldSkip(formats, hint)) return;
    // The active program and the selection's owner are both checked, and either one being a
    // password manager drops the copy. A lookup that was not supplied gives an empty App.
    ClipboardApps::App active = apps_.active ? apps_.active() : ClipboardApps::App{};
    if (ClipboardApps::isPasswordManager(active)) return;
    const ClipboardApps::App owner = apps_.selectionOwner ? apps_.selectionOwner() : ClipboardApps::App{};
    if (ClipboardApps::isPasswordManager(owner)) return;
    // The copy is credited to the program that owns the selection: the
    // active window is often the notch itself, which did not copy it.
    const auto app = optionalName(owner.name);
    const Date now = Clock::shared().now();

    if (!c.filePaths.isEmpty()) {
        QStringList paths;
        for (const QString& p : c.filePaths)
            if (!p.contains(QLatin1Char('\n'))) paths << p; // a line feed would split the path
        // If every path was dropped, the copy falls through to its text and then to its picture.
        if (!paths.isEmpty()) {
            insert(ClipEntry::make(newId(), ClipKind::file, paths.join(QLatin1Char('\n')).toStdString(), now,
                                   app),
                   std::nullopt);
            return;
        }
    }
    if (c.text && !c.text->trimmed().isEmpty()) {
        const std::string text = c.text->toStdString();
        // Trimming serves the blank test alone: the entry keeps the text with its surrounding
        // spaces.
        if (!UnicodeText::trimmed(text).empty()) {
            insert(ClipEntry::make(newId(), ClipboardHistory::classify(text), text, now, app), std::nullopt);
            return;
        }
    }
    if (!c.image.isEmpty()) {
        QBuffer buffer(&c.image);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The size is asked of the reader without decoding the picture. Data whose size cannot be
        // told is not recorded.
        const QSize size = reader.size();
        if (!size.isValid() || !reader.canRead()) return;
        const QString label = QStringLiteral("Image %1\u00D7%2").arg(size.width()).arg(size.height());
        // Two different pictures of 1920 by 1080 share the label "Image 1920×1080", so the
        // signature is made from a hash of the encoded bytes instead.
        const QByteArray digest = QCryptographicHash::hash(c.image, QCryptographicHash::Sha256).toHex();
        insert(ClipEntry::make(newId(), ClipKind::image, label.toStdString(), now, app,
                               "image:" + digest.toStdString()),
               Picture{c.image, c.imageFormat});
    }
}

// Serves both new copies and entries copied back. The tables are settled before publish(), because
// listeners ask for thumbnails from within the signal.
void ClipboardStore::insert(ClipEntry entry, std::optional<Picture> picture) {
    // A new copy too large to keep is left on the clipboard only (an entry
    // already kept, copied back, keeps its place in the history).
    const bool kept =
        std::any_of(items_.begin(), items_.end(), [&](const ClipEntry& e) { return e.id == entry.id; });
    if (!kept && !ClipboardHistory::fitsHistory(entry)) return;
    std::optional<QImage> keptThumb;
    // The same signature means the same content, so the thumbnail made earlier is carried over to
    // the new id. It is taken here because forget() below may erase it.
    for (const auto& e : items_)
        if (e.signature == entry.signature) {
            if (auto it = thumbnails_.find(e.id); it != thumbnails_.end()) keptThumb = *it;
            break;
        }
    // Read before the entry is moved from.
    const std::string id = entry.id;
    auto result = ClipboardHistory::inserting(std::move(entry), items_, ClipboardHistory::kLimit);
    // Forgetting comes before adding: if a dropped entry has the id being inserted, the reverse
    // order would erase the picture just stored.
    for (const auto& d : result.dropped)
        forget(d.id);
    if (picture) {
        // The id must not be in pictures_ at this point, or the old size would stay in the sum.
        // New entries have a fresh id, and copy() takes the picture out first.
        pictureBytes_ += picture->bytes.size();
        pictures_.insert(id, std::move(*picture));
    }
    if (keptThumb) thumbnails_.insert(id, *keptThumb);
    publish(std::move(result.list));
    // Walks items_, so it has to follow publish().
    trimPictures();
    save();
}

void ClipboardStore::forget(const std::string& id) {
    if (auto it = pictures_.find(id); it != pictures_.end()) {
        pictureBytes_ -= it->bytes.size();
        pictures_.erase(it);
    }
    thumbnails_.remove(id);
}

// Three pictures of 100 MB each make 300 against a budget of 256: the oldest goes, 200 remain and
// the loop stops. The exempt entry is the front one of whatever kind, so with a text in front
// every picture may go. Thumbnails stay, so the rows can still show them.
void ClipboardStore::trimPictures() {
    // Oldest pictures first; the newest is always kept.
    for (auto it = items_.rbegin(); pictureBytes_ > kPictureBudget && it != items_.rend(); ++it) {
        if (it->id == items_.front().id) break;
        if (auto p = pictures_.find(it->id); p != pictures_.end()) {
            pictureBytes_ -= p->bytes.size();
            pictures_.erase(p);
        }
    }
}

// The index is updated before the signal, because the tool searches it from within its slot and
// takes the results as positions in items_.
void ClipboardStore::publish(std::vector<ClipEntry> items) {
    items_ = std::move(items);
    index_.update(items_);
    Q_EMIT itemsChanged();
}

// Each call cancels the last and starts the delay again: changes at 0 and 0.6 seconds give one
// write at 1.6. The snapshot is taken now, and a later change brings its own.
void ClipboardStore::save() {
    if (pendingSave_) pendingSave_->cancel();
    auto snapshot = std::make_shared<std::vector<ClipEntry>>(ClipboardHistory::persistable(items_));
    const QString path = historyPath_;
    pendingSave_ = Clock::shared().after(kSaveDelay, [this, snapshot, path] {
        if (loading_) {
            // The file is still being read: what it holds is saved with the
            // newer copies once it is in.
            saveAfterLoad_ = true;
            return;
        }
        const std::string bytes = ClipHistoryFile::encode(*snapshot);
        // The job holds its own path and bytes and does not touch the store; the flash and the
        // signal are left to the completion.
        writer_->async(
            [path, bytes] { return AtomicFile::writeOwn(path, QByteArray::fromStdString(bytes), 0600); },
            this,
            [this](bool ok) {
                if (ok) return;
                live_.showFlash(QStringLiteral("Couldn't save the clipboard history"));
                Q_EMIT saveFailed();
            });
    });
}

// Loading is finished first, since the merge may itself call save() and that write is then pending
// here. A pending write is made directly from the current items_, not left to the timer.
void ClipboardStore::flushSave() {
    waitUntilLoaded();
    if (pendingSave_ && pendingSave_->isPending()) {
        pendingSave_->cancel();
        const std::string bytes = ClipHistoryFile::encode(ClipboardHistory::persistable(items_));
        if (!AtomicFile::writeOwn(historyPath_, QByteArray::fromStdString(bytes), 0600)) Q_EMIT saveFailed();
    }
    writer_->waitUntilIdle();
}

// An entry goes back in the form its kind calls for. With no paths, or with its picture gone from
// memory, ok stays false and the history is left alone.
bool ClipboardStore::copy(const ClipEntry& entry) {
    bool ok = false;
    writingBack_ = true;
    const auto done = qScopeGuard([this] { writingBack_ = false; });
    switch (entry.kind) {
    case ClipKind::text:
    case ClipKind::link:
        ok = access_.writeText(QString::fromStdString(entry.text));
        break;
    case ClipKind::file: {
        QStringList paths;
        for (const auto& p : entry.filePaths())
            paths << QString::fromStdString(p);
        ok = !paths.isEmpty() && access_.writeFiles(paths);
        break;
    }
    case ClipKind::image:
        if (auto it = pictures_.find(entry.id); it != pictures_.end())
            ok = access_.writeImage(it->bytes, it->format);
        break;
    }
    // Cleared by hand as well as by the guard, because insert() below emits itemsChanged() and its
    // listeners should run with the flag down.
    writingBack_ = false;
    if (!ok) return false;
    ClipEntry moved = entry;
    moved.date = Clock::shared().now();
    std::optional<Picture> picture;
    // Taken out with its size, because insert() adds both again; left in, the picture would be
    // counted twice.
    if (auto it = pictures_.find(entry.id); it != pictures_.end()) {
        picture = *it;
        pictureBytes_ -= it->bytes.size();
        pictures_.erase(it);
    }
    std::optional<QImage> thumb;
    if (auto it = thumbnails_.find(entry.id); it != thumbnails_.end()) thumb = *it;
    insert(std::move(moved), std::move(picture));
    if (thumb) thumbnails_.insert(entry.id, *thumb);
    live_.showFlash(QStringLiteral("Copied"));
    return true;
}

void ClipboardStore::remove(const ClipEntry& entry) {
    std::vector<ClipEntry> kept;
    for (const auto& e : items_)
        if (e.id != entry.id) kept.push_back(e);
    // The entry may be a reference into items_, as the tool passes it, so its id is last read
    // before publish() replaces the list.
    forget(entry.id);
    publish(std::move(kept));
    save();
}

void ClipboardStore::clear() {
    pictures_.clear();
    thumbnails_.clear();
    pictureBytes_ = 0;
    publish({});
    save();
}

// A picture of 1920 by 1080 becomes 128 by 72, and one of 64 by 48 keeps its size. At 4000 by 10
// the height would round to 0, so it is held at 1. An empty or invalid size comes back unchanged.
QSize ClipboardStore::thumbnailSize(QSize picture) {
    const int w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0) return picture;
    const double scale = std::min(1.0, double(kThumbnailEdge) / double(std::max(w, h)));
    return QSize(std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale))));
}

// The cached image is tried first, so an entry whose picture was trimmed still has its thumbnail
// if one was made. A failed decode is not remembered and is tried again on the next request.
QImage ClipboardStore::thumbnail(const ClipEntry& entry) {
    if (auto it = thumbnails_.find(entry.id); it != thumbnails_.end()) return *it;
    auto p = pictures_.find(entry.id);
    if (p == pictures_.end()) return {};
    QBuffer buffer(&p->bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = readPictureAt(reader, thumbnailSize(reader.size()));
    if (image.isNull()) return {};
    thumbnails_.insert(entry.id, image);
    return image;
}

std::vector<ClipEntry> ClipboardStore::filter(const QString& query, std::optional<ClipKind> kind) const {
    return index_.filter(items_, query.toStdString(), kind);
}

// The positions hold until the next publish().
std::vector<std::size_t> ClipboardStore::matching(const QString& query, std::optional<ClipKind> kind) const {
    return index_.matches(items_, query.toStdString(), kind);
}

} // namespace Quorvel
