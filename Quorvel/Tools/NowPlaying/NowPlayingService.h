#pragma once
// What the desktop's media players are playing: the current song with its
// artwork and an accent colour from that artwork, and the transport and
// seek commands. Players announce their changes on the bus, so the service
// reads them when they change; it polls (every 1.5 s) only while a view
// that shows the moving position is on screen. A command the player
// refuses is reported, never shown as done. Main thread only.
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Media/MprisReading.h"

#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/SerialQueue.h"
#include "Quorvel/Foundation/ViewerCount.h"
#include "Quorvel/Platform/MediaPlayers.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace Quorvel {

class LiveStatus;
class UserDefaults;

class NowPlayingService : public QObject {
    Q_OBJECT
public:
    static constexpr double kFastInterval = 1.5;
    static constexpr double kCommandPollDelay = 0.3;
    // Artwork larger than this is not read.
    static constexpr qint64 kArtworkCap = 8 * 1024 * 1024;
    static constexpr int kArtworkTimeoutMs = 10000;
    // The host family (exact or a dot-suffix) from which web artwork is read.
    static constexpr const char* kArtworkHostKey = "nowPlaying.artworkHost";
    static constexpr const char* kDefaultArtworkHost = "scdn.co";

    NowPlayingService(MediaPlayers& players, LiveStatus& live, UserDefaults& defaults,
                      QNetworkAccessManager& network, QObject* parent = nullptr);
    ~NowPlayingService() override;
    // The process's HTTP client for artwork and lyrics.
    static QNetworkAccessManager& network();

    const std::optional<QuorvelKit::TrackInfo>& track() const { return track_; }
    const QImage& artwork() const { return artwork_; } // null when absent
    std::optional<QColor> artworkTint() const { return artworkTint_; }
    // Players on the desktop ask for no permission: always false.
    bool permissionDenied() const { return false; }
    QuorvelKit::Date positionReadAt() const { return positionReadAt_; }
    // The song's position now, moved on by the time since it was read.
    double livePosition() const;

    // Views that show the moving position count themselves here.
    ViewerCount& watchers() { return watchers_; }
    bool isPolling() const { return timer_ != nullptr; }

    void start();
    void updatePolling();
    void poll();
    // "playpause", "next track" or "previous track". A command the song's
    // player says it cannot take (CanControl, CanGoNext, CanGoPrevious,
    // CanPause while playing, CanPlay while paused) is not sent: it fails
    // with its reason, flashed in the panel's header.
    void send(const QString& command);
    // Why the song's player would not take `command` now; none when it
    // would, or when there is no song (the command then goes to the player
    // that changed last, which answers for itself).
    std::optional<QString> refusal(const QString& command) const;
    void seek(double seconds);
    bool isPlayerRunning() const { return players_.anyRunning(); }
    void openMusic();

    // The last refusal, for views and tests; empty when the last command went through.
    const QString& lastError() const { return lastError_; }

Q_SIGNALS:
    void trackChanged();
    void artworkChanged();
    // A player appeared or the last one quit.
    void runningChanged();
    // A command or seek that did not go through, with a short reason.
    void commandFailed(const QString& reason);

private:
    void finishPoll(std::vector<QuorvelKit::MprisPlayerState> states);
    void apply(const std::optional<QuorvelKit::PlayerReading>& reading);
    void fetchArtwork(const QuorvelKit::TrackInfo& track);
    void setArtwork(const QImage& image, std::optional<QColor> tint);
    void fail(const QString& reason);
    void succeeded() { lastError_.clear(); }

    MediaPlayers& players_;
    LiveStatus& live_;
    UserDefaults& defaults_;
    QNetworkAccessManager& network_;
    SerialQueue queue_{"nowplaying"};

    std::optional<QuorvelKit::TrackInfo> track_;
    std::optional<QuorvelKit::PlayerReading> reading_;
    QImage artwork_;
    std::optional<QColor> artworkTint_;
    QuorvelKit::Date positionReadAt_;
    bool started_ = false;
    WorkHandle timer_;
    std::optional<std::string> lastID_;
    bool polling_ = false;
    bool pollAgain_ = false;
    bool running_ = false;
    ViewerCount watchers_;
    QString lastError_;
};

} // namespace Quorvel
