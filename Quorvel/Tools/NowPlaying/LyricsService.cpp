/*
 * Finds synced lyrics for the current track and publishes them as a state with a change signal.
 * update() starts a lookup: the cache file is read on one queue, and only a miss goes on through
 * lookUp() and fetch(), which asks the web service and has the replies parsed on a second queue.
 * The outcome comes back to lookUp(), which stores it and sets the state. Each lookup carries the
 * value task_ had when it began, so raising task_ cancels it: its answer is dropped once the
 * numbers differ.
 */
#include "Quorvel/Tools/NowPlaying/LyricsService.h"

#include "QuorvelKit/IO/FileRead.h"
#include "Quorvel/Foundation/AppSupport.h"
#include "Quorvel/Foundation/AtomicFile.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Foundation/ServiceHost.h"
#include "Quorvel/Foundation/WebGet.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace Quorvel {

using QuorvelKit::LyricsLookup;

LyricsService::LyricsService(UserDefaults& defaults, QNetworkAccessManager& network,
                             std::function<std::optional<QuorvelKit::TrackInfo>()> currentTrack,
                             QObject* parent)
    : QObject(parent), defaults_(defaults), network_(network), currentTrack_(std::move(currentTrack)) {
    // With nothing saved, lyrics are on. The state still stays `off` until update() or
    // setEnabled() is first called.
    enabled_ = defaults_.boolValue(kEnabledKey).value_or(true);
}

QString LyricsService::cacheFolder() const {
    return appSupportDirectory() + QStringLiteral("/Lyrics");
}

// Asked for again on every request, so an address set later applies from the next request on.
QString LyricsService::baseUrl() const {
    return defaults_.stringValue(kBaseUrlKey).value_or(QString::fromLatin1(kDefaultBaseUrl));
}

QString LyricsService::userAgent() {
    return QStringLiteral("Quorvel/%1 (Linux app)").arg(QStringLiteral(QUORVEL_VERSION));
}

// Emits only on a real change, so going from one loading song to another gives no second signal. A
// caller that passes no lyrics clears the old ones, which keeps lyrics() empty outside `found`.
void LyricsService::setState(State state, QuorvelKit::SyncedLyrics lyrics) {
    if (state_ == state && lyrics_ == lyrics) return;
    state_ = state;
    lyrics_ = std::move(lyrics);
    Q_EMIT stateChanged();
}

// Saves the choice even when it is unchanged, then runs update() for the track playing now.
// enabledChanged() goes out before the state moves, so a listener sees the new enabled() beside
// the old state().
void LyricsService::setEnabled(bool on) {
    defaults_.set(QString::fromLatin1(kEnabledKey), on);
    if (enabled_ != on) {
        enabled_ = on;
        Q_EMIT enabledChanged();
    }
    // Without this, update() would return early for the same song. With it, passing true while
    // already on starts the lookup again.
    currentID_.reset();
    update(currentTrack_ ? currentTrack_() : std::nullopt);
}

void LyricsService::update(const std::optional<QuorvelKit::TrackInfo>& track) {
    if (!enabled_ || !track) {
        // Raising task_ makes the answer of a lookup in flight stale, and forgetting the song lets
        // the same track start a fresh lookup when it returns.
        ++task_;
        taskRunning_ = false;
        currentID_.reset();
        setState(enabled_ ? State::none : State::off);
        return;
    }
    const std::string id = track->identity();
    // A repeated report of the same song changes nothing, even after a failed lookup. It is tried
    // again only after another song, an update without a track, or setEnabled().
    if (currentID_ == id) return;
    currentID_ = id;
    ++task_;
    taskRunning_ = false;

    const std::string key = LyricsLookup::cacheKey(*track);
    // The cache file (up to a mebibyte) is read and its lines parsed on the
    // cache queue, after any write to it queued before; meanwhile the song
    // shows as loading.
    setState(State::loading);
    const quint64 task = task_;
    taskRunning_ = true;
    const QString path =
        cacheFolder() + QLatin1Char('/') + QString::fromStdString(LyricsLookup::cacheFileName(key));
    QPointer<LyricsService> self(this);
    // cached() is static and gets its path and time by value, so the worker touches no member of
    // this object.
    writes_.async([path, now = Clock::shared().now()] { return cached(path, now); }, this,
                  [self, task, id, key, track = *track](Cached entry) {
                      if (!self || self->task_ != task) return; // cancelled or replaced
                      if (entry.kind == LyricsLookup::CacheKind::lyrics) {
                          self->taskRunning_ = false;
                          self->setState(State::found, std::move(entry.lyrics));
                          return;
                      }
                      if (entry.kind == LyricsLookup::CacheKind::nothingFound) {
                          self->taskRunning_ = false;
                          self->setState(State::none);
                          return;
                      }
                      // Only a miss gets here, which includes a cache file that could not be read.
                      // The state stays `loading` while the web service is asked.
                      self->lookUp(track, task, id, key);
                  });
}

// Turns the outcome of the web lookup into a state and a cache entry. The check on task_ comes
// before store(), so a replaced lookup leaves no trace in the cache either.
void LyricsService::lookUp(const QuorvelKit::TrackInfo& track, quint64 task, const std::string& id,
                           const std::string& key) {
    QPointer<LyricsService> self(this);
    fetch(track, [self, task, id, key](Outcome outcome, std::optional<Parsed> parsed) {
        if (!self || self->task_ != task) return; // cancelled or replaced
        self->taskRunning_ = false;
        if (self->currentID_ != id) return;
        switch (outcome) {
        case Outcome::found: {
            if (!parsed || parsed->lyrics.lines.empty()) {
                // Text without a single timed line is no lyrics: kept as
                // "nothing found", so it is not asked for again at once.
                self->store({}, key);
                self->setState(State::none);
            } else {
                self->store(parsed->text, key);
                // Text with timed lines is cached in any case, but lyrics for which isEmpty()
                // holds are shown as `none`.
                const State state = parsed->lyrics.isEmpty() ? State::none : State::found;
                self->setState(state, std::move(parsed->lyrics));
            }
            break;
        }
        case Outcome::nothingFound:
            self->store({}, key);
            self->setState(State::none);
            break;
        // Nothing is stored, so a passing network fault is not remembered as "nothing found", and
        // the song is asked for again when it next comes up.
        case Outcome::failed:
            self->setState(State::none);
            break;
        }
    });
}

// A file that cannot be read gives a default Cached, whose kind is a miss. The age in seconds
// comes from the file's modification time and stays unset when that time is not valid.
LyricsService::Cached LyricsService::cached(const QString& path, QuorvelKit::Date now) {
    const auto read = QuorvelKit::readFile(path.toStdString(), LyricsLookup::kMaxBytes);
    if (!read.ok()) return {};
    std::optional<double> age;
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    if (modified.isValid())
        age = now.secondsSince(QuorvelKit::Date::fromUnix(double(modified.toMSecsSinceEpoch()) / 1000.0));
    auto entry = LyricsLookup::readCache(read.bytes, age);
    Cached out{entry.kind, {}};
    if (entry.kind == LyricsLookup::CacheKind::lyrics) out.lyrics = QuorvelKit::LRC::parse(entry.text);
    return out;
}

// An empty text becomes an empty file, the mark for "nothing found". The queued lambda owns copies
// of the folder, path and bytes and does not refer to this object. Mode 0600 lets only the owner
// read and write the file.
void LyricsService::store(const std::string& text, const std::string& key) {
    const QString folder = cacheFolder();
    const QString path = folder + QLatin1Char('/') + QString::fromStdString(LyricsLookup::cacheFileName(key));
    const QByteArray bytes = QByteArray::fromStdString(text);
    writes_.async([folder, path, bytes] {
        // A failed write loses this cache entry only.
        if (AtomicFile::ensureFolder(folder)) (void)AtomicFile::write(path, bytes, 0600);
    });
}

// Sorts the result of one request into three replies: 200 gives the body, 404 is an answer too
// (`notFound`), and everything else, such as a 500, is `failed`. The difference matters because
// lookUp() caches an answer but not a failure.
void LyricsService::get(const QString& path, const std::string& query,
                        std::function<void(Reply, QByteArray)> done) {
    QUrl url(baseUrl() + path);
    // The query is already percent-encoded: handed over as it stands.
    url.setQuery(QString::fromStdString(query), QUrl::StrictMode);
    // What is playing is personal: never in clear to another computer.
    ServiceHost::resolve(url, this, [this, done = std::move(done)](std::optional<QUrl> target) mutable {
        if (!target) return done(Reply::failed, {});
        WebGet::Request request{*target, userAgent().toUtf8(), timeoutMs_, qint64(LyricsLookup::kMaxBytes)};
        request.network = &network_;
        WebGet::get(request, this, [done = std::move(done)](WebReply reply) {
            if (reply.status == 404) return done(Reply::notFound, {});
            if (reply.status != 200) return done(Reply::failed, {});
            done(Reply::body, std::move(reply.body));
        });
    });
}

namespace {
// Parses before the text is moved into the result, as the other order would parse a moved-from
// string. No text gives no result.
std::optional<LyricsService::Parsed> parsedText(std::optional<std::string> text) {
    if (!text) return std::nullopt;
    auto lyrics = QuorvelKit::LRC::parse(*text);
    return LyricsService::Parsed{std::move(*text), std::move(lyrics)};
}
} // namespace

// Asks for the exact match first and turns to the search after a 404 or a body without synced
// text. A failed request ends the lookup at once. For example, a 404 and then a search without a
// match end as `nothingFound`, while a 404 and then a 500 end as `failed`.
void LyricsService::fetch(const QuorvelKit::TrackInfo& track, Fetched done) {
    QPointer<LyricsService> self(this);
    // Shared because several callbacks along the way hold it, and each of them may be the one that
    // ends the lookup.
    auto finish = std::make_shared<Fetched>(std::move(done));
    get(QStringLiteral("/api/get"), LyricsLookup::getQuery(track),
        [self, track, finish](Reply reply, QByteArray body) {
            if (!self) return;
            if (reply == Reply::failed) {
                (*finish)(Outcome::failed, std::nullopt);
                return;
            }
            auto search = [self, track, finish] {
                if (!self) return;
                self->get(
                    QStringLiteral("/api/search"), LyricsLookup::searchQuery(track),
                    [self, track, finish](Reply searchReply, QByteArray searchBody) {
                        if (!self) return;
                        if (searchReply == Reply::failed) {
                            (*finish)(Outcome::failed, std::nullopt);
                            return;
                        }
                        if (searchReply == Reply::notFound) {
                            (*finish)(Outcome::nothingFound, std::nullopt);
                            return;
                        }
                        self->parses_.async(
                            [searchBody = std::move(searchBody), duration = track.duration] {
                                // The view points into searchBody, which the lambda owns, so the
                                // bytes stay valid while they are parsed.
                                const auto candidates = LyricsLookup::searchCandidates(
                                    std::string_view(searchBody.constData(), std::size_t(searchBody.size())));
                                return parsedText(QuorvelKit::LRC::bestMatch(candidates, duration));
                            },
                            self,
                            [finish](std::optional<Parsed> parsed) {
                                (*finish)(parsed ? Outcome::found : Outcome::nothingFound, std::move(parsed));
                            });
                    });
            };
            if (reply != Reply::body) {
                search();
                return;
            }
            self->parses_.async(
                [body = std::move(body)] {
                    return parsedText(LyricsLookup::syncedFromGet(
                        std::string_view(body.constData(), std::size_t(body.size()))));
                },
                self,
                [finish, search](std::optional<Parsed> parsed) {
                    if (parsed)
                        (*finish)(Outcome::found, std::move(parsed));
                    else
                        search();
                });
        });
}

} // namespace Quorvel
