/*
 * Keeps one current song from the desktop's media players and passes it on through signals and
 * LiveStatus. Announced changes, the timer and answered commands lead to poll(), which allows one
 * read at a time; finishPoll() picks a reading, and apply() stores it, emits what changed and
 * fetches artwork when the song's identity differs. Artwork is decoded on a serial queue and
 * accepted only if its song is still current. Commands and seeks go to the bus name in the last
 * reading. Announcements are followed only after start().
 */
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"

#include "QuorvelKit/IO/FileRead.h"
#include "QuorvelKit/Media/ArtworkTint.h"
#include "Quorvel/Foundation/PictureReader.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Foundation/WebGet.h"
#include "Quorvel/Shell/LiveStatus.h"

#include <QImageReader>
#include <QBuffer>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QUrl>

namespace Quorvel {

namespace {

constexpr int kArtworkSide = 600;

// Decodes artwork bytes, scaled down to a size the views can use, and its
// tint. Runs on the service's queue.
struct Decoded {
    QImage image;
    std::optional<QColor> tint;
};

Decoded decode(const QByteArray& bytes) {
    // Returned as it stands on failure: a null image without a tint means no artwork to the
    // receiver.
    Decoded out;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The pixel count is taken in 64 bits, since 50,000 × 50,000 would overflow an int. 12,000 ×
    // 9,000 makes 108,000,000 pixels and is refused.
    const QSize size = reader.size();
    // A picture claiming absurd dimensions is refused before it is decoded.
    if (size.isValid() && qint64(size.width()) * size.height() > 100'000'000) return out;
    // Set only when a side exceeds 600, keeping the proportions: 1200 × 900 gives 600 × 450, while
    // 300 × 300 leaves it unset.
    QSize smaller;
    if (size.isValid() && (size.width() > kArtworkSide || size.height() > kArtworkSide))
        smaller = size.scaled(kArtworkSide, kArtworkSide, Qt::KeepAspectRatio);
    QImage image = readPictureAt(reader, smaller);
    if (image.isNull()) return out;
    out.image = image;
    QImage small(QuorvelKit::ArtworkTint::kSide, QuorvelKit::ArtworkTint::kSide,
                 QImage::Format_RGBA8888_Premultiplied);
    // A new QImage has undefined pixels, which would show through a partly transparent picture and
    // spoil the tint.
    small.fill(Qt::transparent);
    {
        // The painter ends with this block, before the pixels are read.
        QPainter p(&small);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, small.width(), small.height()), image);
    }
    std::vector<std::uint8_t> rgba;
    rgba.reserve(size_t(small.width() * small.height() * 4));
    for (int y = 0; y < small.height(); ++y) {
        const uchar* line = small.constScanLine(y);
        rgba.insert(rgba.end(), line, line + small.width() * 4);
    }
    if (const auto t = QuorvelKit::ArtworkTint::tint(rgba))
        out.tint = QColor::fromRgbF(float(t->r), float(t->g), float(t->b));
    return out;
}

MediaPlayers::Command commandFor(const QString& text) {
    if (text == QLatin1String("playpause")) return MediaPlayers::Command::playPause;
    if (text == QLatin1String("next track")) return MediaPlayers::Command::next;
    // Every other text counts as previous, so callers must use the exact strings.
    return MediaPlayers::Command::previous;
}

} // namespace

NowPlayingService::NowPlayingService(MediaPlayers& players, LiveStatus& live, UserDefaults& defaults,
                                     QNetworkAccessManager& network, QObject* parent)
    : QObject(parent), players_(players), live_(live), defaults_(defaults), network_(network),
      positionReadAt_(Clock::shared().now()) {
    connect(&watchers_, &ViewerCount::changed, this, [this] { updatePolling(); });
}

NowPlayingService::~NowPlayingService() {
    if (timer_) timer_->cancel();
}

QNetworkAccessManager& NowPlayingService::network() {
    return WebGet::network();
}

double NowPlayingService::livePosition() const {
    if (!track_) return 0;
    return track_->livePosition(Clock::shared().now().secondsSince(positionReadAt_));
}

void NowPlayingService::start() {
    // A second call would connect the signals twice and handle each announcement double.
    if (started_) return;
    started_ = true;
    // Connected before players_.start(), so that announcements made while it starts are not lost;
    // the closing updatePolling() picks up players already running.
    connect(&players_, &MediaPlayers::playersChanged, this, [this] { updatePolling(); });
    connect(&players_, &MediaPlayers::playerChanged, this, [this] { poll(); });
    players_.start();
    updatePolling();
}

void NowPlayingService::updatePolling() {
    if (players_.anyRunning() != running_) {
        running_ = players_.anyRunning();
        Q_EMIT runningChanged();
    }
    if (!running_) {
        // With no player left the timer stops and apply() clears the song and artwork, even if a
        // view is still watching.
        if (timer_) timer_->cancel();
        timer_.reset();
        apply(std::nullopt);
        return;
    }
    // Players announce their changes; only the moving position needs a
    // reading between changes, and only while a view shows it.
    if (watchers_.watched()) {
        // This runs at each change of players or viewers, so a timer already going is kept rather
        // than doubled or restarted.
        if (!timer_) {
            QPointer<NowPlayingService> self(this);
            timer_ = MainQueue::every(kFastInterval, [self] {
                if (self) self->poll();
            });
        }
    } else if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    // Read at once in either case: a new viewer need not wait 1.5 s, and without viewers the song
    // still has to be known.
    poll();
}

void NowPlayingService::poll() {
    if (!players_.anyRunning()) return;
    if (polling_) {
        // A change announced during a read is read once more afterwards,
        // so the last change is never missed.
        pollAgain_ = true;
        return;
    }
    // Cleared only in finishPoll(); until then further calls just set pollAgain_. Three changes
    // during one read thus lead to one more read, not three.
    polling_ = true;
    QPointer<NowPlayingService> self(this);
    players_.readAll([self](std::vector<QuorvelKit::MprisPlayerState> states) {
        if (self) self->finishPoll(std::move(states));
    });
}

void NowPlayingService::finishPoll(std::vector<QuorvelKit::MprisPlayerState> states) {
    // Must be cleared before the poll() at the end, which would otherwise only set pollAgain_
    // again and read nothing.
    polling_ = false;
    std::optional<QuorvelKit::PlayerReading> spotify;
    std::vector<QuorvelKit::PlayerReading> others;
    // States arrive in the players' order: the most recently changed first.
    for (const auto& s : states) {
        auto r = QuorvelKit::MprisReading::read(s);
        if (!r) continue;
        if (r->track.source == QuorvelKit::TrackInfo::Source::spotify) {
            // Only the first reading from this source is kept, which in this order is the latest
            // to change.
            if (!spotify) spotify = std::move(r);
        } else {
            others.push_back(std::move(*r));
        }
    }
    apply(QuorvelKit::MprisReading::choose(spotify, others));
    if (pollAgain_) {
        pollAgain_ = false;
        poll();
    }
}

void NowPlayingService::apply(const std::optional<QuorvelKit::PlayerReading>& reading) {
    // livePosition() adds the time since this moment to the stored position, so the two belong to
    // the same reading.
    positionReadAt_ = Clock::shared().now();
    reading_ = reading;
    const std::optional<QuorvelKit::TrackInfo> result =
        reading ? std::optional<QuorvelKit::TrackInfo>(reading->track) : std::nullopt;
    if (track_ != result) {
        track_ = result;
        Q_EMIT trackChanged();
    }
    live_.setMusicPlaying(result && result->playing);
    if (!result) {
        // Forgetting the identity drops artwork still on its way and makes the same song fetch it
        // again when it returns.
        lastID_.reset();
        if (!artwork_.isNull() || artworkTint_) setArtwork({}, std::nullopt);
        if (!live_.musicArtwork().isNull()) live_.setMusicArtwork({});
        return;
    }
    const std::string id = result->identity();
    if (lastID_ == id) return;
    // Set before the fetch, because deliver() compares it and can run before fetchArtwork()
    // returns.
    lastID_ = id;
    fetchArtwork(*result);
}

void NowPlayingService::setArtwork(const QImage& image, std::optional<QColor> tint) {
    artwork_ = image;
    artworkTint_ = tint;
    live_.setMusicArtwork(image);
    Q_EMIT artworkChanged();
}

void NowPlayingService::fetchArtwork(const QuorvelKit::TrackInfo& track) {
    const std::string id = track.identity();
    QPointer<NowPlayingService> self(this);
    // Each path below ends here, also on failure, since an empty result is what removes the
    // previous song's picture. If song A's download ends after song B has started, lastID_ holds B
    // and A's picture is dropped.
    const auto deliver = [self, id](Decoded d) {
        if (!self || self->lastID_ != id) return; // the song changed meanwhile
        self->setArtwork(d.image, d.tint);
    };
    if (!track.artworkURL) {
        deliver({});
        return;
    }
    const std::string host = defaults_.stringValue(kArtworkHostKey)
                                 .value_or(QString::fromLatin1(kDefaultArtworkHost))
                                 .toStdString();
    const auto source = QuorvelKit::ArtworkSource::classify(*track.artworkURL, host);
    switch (source.kind) {
    case QuorvelKit::ArtworkSource::Kind::refused:
        deliver({});
        return;
    case QuorvelKit::ArtworkSource::Kind::file: {
        const std::string path = source.path;
        // Reading and decoding both run on the queue, so a slow disk does not hold up the main
        // thread. A failed read counts as no artwork.
        queue_.async(
            [path] {
                const auto read = QuorvelKit::readFile(path, size_t(kArtworkCap));
                return read.ok() ? decode(QByteArray::fromStdString(read.bytes)) : Decoded{};
            },
            this, deliver);
        return;
    }
    case QuorvelKit::ArtworkSource::Kind::web: {
        WebGet::Request request{
            QUrl(QString::fromStdString(*track.artworkURL)), {}, kArtworkTimeoutMs, kArtworkCap};
        // Only the allowed host answers: a redirect elsewhere is not followed.
        request.followRedirects = false;
        request.network = &network_;
        WebGet::get(request, this, [this, deliver](WebReply reply) {
            if (!reply.ok()) return deliver({});
            queue_.async([bytes = std::move(reply.body)] { return decode(bytes); }, this, deliver);
        });
        return;
    }
    }
}

void NowPlayingService::fail(const QString& reason) {
    lastError_ = reason;
    live_.showFlash(reason);
    Q_EMIT commandFailed(reason);
}

std::optional<QString> NowPlayingService::refusal(const QString& command) const {
    if (!reading_) return std::nullopt;
    // Checked first, since it rules out all three commands whatever the other flags say.
    if (!reading_->canControl) return QStringLiteral("This player can't be controlled");
    switch (commandFor(command)) {
    case MediaPlayers::Command::next:
        if (!reading_->canGoNext) return QStringLiteral("This player can't skip to the next song");
        break;
    case MediaPlayers::Command::previous:
        if (!reading_->canGoPrevious) return QStringLiteral("This player can't go back a song");
        break;
    case MediaPlayers::Command::playPause:
        // Play / Pause does what the button shows: pause a playing song,
        // play a paused one.
        if (reading_->track.playing && !reading_->canPause) return QStringLiteral("This player can't pause");
        if (!reading_->track.playing && !reading_->canPlay) return QStringLiteral("This player can't play");
        break;
    }
    return std::nullopt;
}

void NowPlayingService::send(const QString& command) {
    QString bus;
    if (reading_) {
        // A command the player says it cannot take is not sent: the user
        // sees why instead of a button that does nothing.
        if (const std::optional<QString> why = refusal(command)) {
            fail(*why);
            return;
        }
        bus = QString::fromStdString(reading_->busName);
    } else {
        // No song to address: the player that changed last takes the
        // command, as a media key would reach it.
        const QStringList running = players_.players();
        if (running.isEmpty()) {
            fail(QStringLiteral("No music player is running"));
            return;
        }
        bus = running.first();
    }
    // The answer may come after the service is gone, so both callbacks check for it.
    QPointer<NowPlayingService> self(this);
    players_.send(bus, commandFor(command), [self](MediaPlayers::Outcome outcome) {
        if (!self) return;
        if (outcome.ok)
            self->succeeded();
        else
            self->fail(outcome.error);
        // The player's new state shows with the next reading, shortly after
        // it answered.
        MainQueue::after(kCommandPollDelay, [self] {
            if (self) self->poll();
        });
    });
}

void NowPlayingService::seek(double seconds) {
    if (!track_ || !reading_) return;
    if (!reading_->canSeek || !reading_->canControl) {
        fail(QStringLiteral("This song can't be moved to another point"));
        return;
    }
    const auto micros = QuorvelKit::MprisReading::micros(seconds);
    // A value that cannot be converted is dropped here, before anything is changed.
    if (!micros) return;
    // Taken before the stored position is overwritten, because a relative seek needs the distance:
    // from a live position of 65 to 90 it is 25 s forward.
    const double previous = livePosition();
    // The new position shows before the player answers. This bypasses apply(), so the time of the
    // reading and the signal are handled here as well.
    track_->position = seconds;
    reading_->track.position = seconds;
    positionReadAt_ = Clock::shared().now();
    Q_EMIT trackChanged();

    QPointer<NowPlayingService> self(this);
    const auto done = [self](MediaPlayers::Outcome outcome) {
        if (!self) return;
        if (outcome.ok)
            self->succeeded();
        else
            self->fail(outcome.error);
        // Read back at once: a refused seek puts the bar back where the
        // player really is.
        self->poll();
    };
    const QString bus = QString::fromStdString(reading_->busName);
    const QString trackId = QString::fromStdString(reading_->trackId);
    // MPRIS needs the object path of a real track to set an absolute position. An empty id, the
    // NoTrack path or one without a leading slash names no track, so the move is sent as an offset
    // instead.
    if (!trackId.isEmpty() && trackId != QLatin1String("/org/mpris/MediaPlayer2/TrackList/NoTrack") &&
        trackId.startsWith(QLatin1Char('/')))
        players_.setPosition(bus, trackId, *micros, done);
    else
        players_.seekBy(bus, *QuorvelKit::MprisReading::micros(seconds - previous), done);
}

void NowPlayingService::openMusic() {
    players_.openMusicApp();
}

} // namespace Quorvel
