/*
 * Holds the live status fields and signals their changes. Each setter returns early on an equal
 * value; the music flag and the timer also pass through updatingLive(), which reports a change of
 * hasLive().
 */
#include "Quorvel/Shell/LiveStatus.h"

#include "Quorvel/Foundation/Clock.h"

#include <QPointer>

namespace Quorvel {

LiveStatus::LiveStatus(QObject* parent) : QObject(parent) {}

template <class Change> void LiveStatus::updatingLive(Change change) {
    // Compared across the change, so starting a timer while music plays emits no hasLiveChanged.
    // The field's own signal comes first.
    bool wasLive = hasLive();
    change();
    if (hasLive() != wasLive) Q_EMIT hasLiveChanged(hasLive());
}

void LiveStatus::setMusicArtwork(const QImage& artwork) {
    if (artwork.isNull() && musicArtwork_.isNull()) return;
    // Cache keys are compared instead of pixels: a separately loaded image with the same picture
    // counts as new.
    if (artwork.cacheKey() == musicArtwork_.cacheKey()) return;
    musicArtwork_ = artwork;
    Q_EMIT musicArtworkChanged();
}

void LiveStatus::setMusicPlaying(bool playing) {
    if (playing == musicPlaying_) return;
    updatingLive([&] {
        musicPlaying_ = playing;
        Q_EMIT musicPlayingChanged(playing);
    });
}

void LiveStatus::setTimerEndsAt(std::optional<QuorvelKit::Date> endsAt) {
    if (endsAt == timerEndsAt_) return;
    updatingLive([&] {
        timerEndsAt_ = endsAt;
        Q_EMIT timerEndsAtChanged();
    });
}

void LiveStatus::setFlash(std::optional<QString> flash) {
    if (flash == flash_) return;
    flash_ = std::move(flash);
    Q_EMIT flashChanged();
}

void LiveStatus::showFlash(const QString& text) {
    setFlash(text);
    QPointer<LiveStatus> weak(this);
    // Never cancelled: each call clears its own text, and only that text.
    MainQueue::after(kFlashSeconds, [weak, text] {
        if (weak && weak->flash_ == text) weak->setFlash(std::nullopt);
    });
}

} // namespace Quorvel
