#pragma once
// Synced lyrics for the song the Now Playing player shows: first from the
// cache folder (one file per song; an empty file means "nothing found" and
// is believed for a week), then from the lyrics web service, by exact match
// and then by search. One lookup per song; the feature can be switched off
// and the choice is remembered. Called on the main thread; files and replies
// are read on worker queues.
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Media/LyricsLookup.h"

#include "Quorvel/Foundation/SerialQueue.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace Quorvel {

class UserDefaults;

class LyricsService : public QObject {
    Q_OBJECT
public:
    enum class State { off, loading, none, found };
    // Lyrics read from a reply, with their text for the cache; the JSON and
    // the timed lines are read once, on the parse queue.
    struct Parsed {
        std::string text;
        QuorvelKit::SyncedLyrics lyrics;
    };

    static constexpr const char* kEnabledKey = "nowPlaying.lyrics";
    // The service's address; tests point it at a local server.
    static constexpr const char* kBaseUrlKey = "nowPlaying.lyricsBaseURL";
    static constexpr const char* kDefaultBaseUrl = "https://lrclib.net";
    static constexpr int kTimeoutMs = 8000;

    // `currentTrack` gives the track the Now Playing service publishes now
    // (read when the switch is flipped).
    LyricsService(UserDefaults& defaults, QNetworkAccessManager& network,
                  std::function<std::optional<QuorvelKit::TrackInfo>()> currentTrack,
                  QObject* parent = nullptr);

    State state() const { return state_; }
    // The lyrics while the state is `found`.
    const QuorvelKit::SyncedLyrics& lyrics() const { return lyrics_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Loading or showing lyrics: the player drops its album line meanwhile.
    bool showsLyrics() const { return state_ == State::loading || state_ == State::found; }

    void update(const std::optional<QuorvelKit::TrackInfo>& track);

    QString cacheFolder() const;
    QString baseUrl() const;
    static QString userAgent();
    // The request time limit (8 s; tests shorten it).
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }
    // Waits for the cache writes queued so far (tests).
    void waitForCacheWrites() { writes_.waitUntilIdle(); }

Q_SIGNALS:
    void stateChanged();
    void enabledChanged();

private:
    enum class Outcome { found, nothingFound, failed };
    enum class Reply { body, notFound, failed };
    void setState(State state, QuorvelKit::SyncedLyrics lyrics = {});
    struct Cached {
        QuorvelKit::LyricsLookup::CacheKind kind = QuorvelKit::LyricsLookup::CacheKind::miss;
        QuorvelKit::SyncedLyrics lyrics;
    };
    // Reads and parses a cache file; off the main thread.
    static Cached cached(const QString& path, QuorvelKit::Date now);
    void lookUp(const QuorvelKit::TrackInfo& track, quint64 task, const std::string& id,
                const std::string& key);
    void store(const std::string& text, const std::string& key);
    using Fetched = std::function<void(Outcome, std::optional<Parsed>)>;
    void get(const QString& path, const std::string& query, std::function<void(Reply, QByteArray)> done);
    void fetch(const QuorvelKit::TrackInfo& track, Fetched done);

    UserDefaults& defaults_;
    QNetworkAccessManager& network_;
    std::function<std::optional<QuorvelKit::TrackInfo>()> currentTrack_;
    SerialQueue writes_{"lyrics-cache"};
    // A reply may be a mebibyte of JSON: it is read here, never on the
    // main thread.
    SerialQueue parses_{"lyrics-parse"};
    State state_ = State::off;
    QuorvelKit::SyncedLyrics lyrics_;
    bool enabled_ = true;
    std::optional<std::string> currentID_;
    // The lookup in flight: a new one (or a cancel) makes older answers stale.
    quint64 task_ = 0;
    bool taskRunning_ = false;
    int timeoutMs_ = kTimeoutMs;
};

} // namespace Quorvel
