#pragma once
// The audio of every sentence fetched from the speech service, kept as one
// raw PCM file per sentence ("<key>.pcm", 0600) in the support folder's
// "VoiceCache", so a sentence said again plays from disk without a request.
// The file's modification time is its last use; the folder is trimmed to
// 50 MiB, least recently used first, after every store.
//
// Every file operation runs on the cache's own serial queue, never on the
// main thread: lookups hand their result back to the main thread, stores
// return at once. Failures are silent: a failed read is a miss, a failed
// write leaves the sentence uncached.
#include "Quorvel/Foundation/SerialQueue.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace Quorvel {

class SpeechCache {
public:
    // `folder` defaults to $XDG_DATA_HOME/Quorvel/VoiceCache.
    explicit SpeechCache(QString folder = defaultFolder());
    SpeechCache(const SpeechCache&) = delete;
    SpeechCache& operator=(const SpeechCache&) = delete;

    static QString defaultFolder();
    const QString& folder() const { return folder_; }
    QString pathFor(const QString& key) const;

    // Runs `work` on the cache's queue, then `done` on the main thread with
    // its result unless `context` is gone. The speaker reads the key and
    // the cached audio together this way.
    template <class Work, class Done> void onQueue(Work work, QObject* context, Done done) {
        queue_.async(std::move(work), context, std::move(done));
    }

    // For use on the cache's queue: the stored audio of `key`, marked as
    // just used; nothing on a miss, an unreadable or oversized file, or
    // anything that is not a regular file.
    std::optional<QByteArray> readNow(const QString& key) const;
    // Stores `audio` under `key` on the queue and prunes; returns at once.
    void store(QByteArray audio, QString key);
    // For use on the queue: writes atomically (0600) and prunes.
    void storeNow(const QByteArray& audio, const QString& key) const;
    // For use on the queue: trims the folder to the size limit.
    void pruneNow() const;

    // Blocks until every queued job has run (tests and benchmarks).
    void waitUntilIdle() { queue_.waitUntilIdle(); }

private:
    QString folder_;
    SerialQueue queue_;
};

} // namespace Quorvel
