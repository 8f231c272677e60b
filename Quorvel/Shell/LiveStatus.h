#pragma once
// Short-lived status that belongs to no single tool: a flash text shown for
// a moment in the panel header, the playing song's artwork and playing flag,
// and when the earliest running timer ends. The application makes one for
// the run and hands it to what shows or sets it; main thread only. Each
// field's signal fires only on a real change.
#include "QuorvelKit/Base/Calendar.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

namespace Quorvel {

class LiveStatus : public QObject {
    Q_OBJECT
public:
    static constexpr double kFlashSeconds = 1.4;

    explicit LiveStatus(QObject* parent = nullptr);

    const QImage& musicArtwork() const { return musicArtwork_; } // null when absent
    void setMusicArtwork(const QImage& artwork);
    bool musicPlaying() const { return musicPlaying_; }
    void setMusicPlaying(bool playing);
    std::optional<QuorvelKit::Date> timerEndsAt() const { return timerEndsAt_; }
    void setTimerEndsAt(std::optional<QuorvelKit::Date> endsAt);
    std::optional<QString> flash() const { return flash_; }

    // Music playing or a timer running (its end present, past or not).
    bool hasLive() const { return musicPlaying_ || timerEndsAt_.has_value(); }

    // Shows `text` for 1.4 s. The text is cleared then only if it is still
    // the flash, so a newer, different text is never cut short.
    void showFlash(const QString& text);

Q_SIGNALS:
    void musicArtworkChanged();
    void musicPlayingChanged(bool playing);
    void timerEndsAtChanged();
    void flashChanged();
    void hasLiveChanged(bool live);

private:
    void setFlash(std::optional<QString> flash);
    template <class Change> void updatingLive(Change change);

    QImage musicArtwork_;
    bool musicPlaying_ = false;
    std::optional<QuorvelKit::Date> timerEndsAt_;
    std::optional<QString> flash_;
};

} // namespace Quorvel
