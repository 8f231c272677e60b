/*
 * Keeps speech audio on disk, with the folder itself as the only index. The queued job of store()
 * runs storeNow(), which writes one file and then has pruneNow() list the folder and delete what
 * pruneVictims() picks. readNow() renews a file's times on a hit, and pruning goes by them.
 */
#include "Quorvel/Features/Voice/SpeechCache.h"

#include "Quorvel/Foundation/AppSupport.h"
#include "Quorvel/Foundation/AtomicFile.h"
#include "QuorvelKit/IO/FileRead.h"
#include "QuorvelKit/Voice/SpeechAudio.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace Quorvel {

namespace SA = QuorvelKit::SpeechAudio;

SpeechCache::SpeechCache(QString folder) : folder_(std::move(folder)), queue_("speech-cache") {}

QString SpeechCache::defaultFolder() {
    return appSupportDirectory() + QStringLiteral("/VoiceCache");
}

QString SpeechCache::pathFor(const QString& key) const {
    return folder_ + QLatin1Char('/') + QString::fromStdString(SA::cacheFileName(key.toStdString()));
}

std::optional<QByteArray> SpeechCache::readNow(const QString& key) const {
    const std::string path = pathFor(key).toStdString();
    QuorvelKit::FileRead read = QuorvelKit::readFile(path, SA::kMaxCachedBytes);
    if (!read.ok()) return std::nullopt;
    // A hit makes the file the most recently used; a failure only makes it
    // older than it should be.
    (void)::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
    return QByteArray(read.bytes.data(), static_cast<qsizetype>(read.bytes.size()));
}

void SpeechCache::store(QByteArray audio, QString key) {
    // The job owns the audio and key but only points to the cache, which must still exist when it
    // runs.
    queue_.async([this, audio = std::move(audio), key = std::move(key)] { storeNow(audio, key); });
}

void SpeechCache::storeNow(const QByteArray& audio, const QString& key) const {
    AtomicFile::ensureFolder(folder_, 0700);
    (void)AtomicFile::write(pathFor(key), audio, 0600);
    pruneNow();
}

void SpeechCache::pruneNow() const {
    const std::string folder = folder_.toStdString();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<SA::CacheEntry> entries;
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        SA::CacheEntry entry;
        entry.name = name;
        struct stat st {};
        // Measures a link itself, not its target. If this fails, the entry stays listed with its
        // default size and time.
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.size = static_cast<std::uint64_t>(st.st_size);
            // Keeps the fraction, so files used within one second still differ: 100 s and
            // 500,000,000 ns give 100.5.
            entry.modified = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
        }
        entries.push_back(std::move(entry));
    }
    // The victims are indexes into entries, so its order must not change before the loop ends.
    for (std::size_t i : SA::pruneVictims(entries)) {
        // A failed delete still counts as freed for this prune.
        (void)::unlinkat(::dirfd(dir), entries[i].name.c_str(), 0);
    }
    ::closedir(dir);
}

} // namespace Quorvel
