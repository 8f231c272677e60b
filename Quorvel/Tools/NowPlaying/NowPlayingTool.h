#pragma once
// The Now Playing tool: the player when a song is known (artwork, player
// badge, lyrics switch, level meter, title block, lyrics, playback bar and
// transport row over a glow in the artwork's colour), otherwise the
// "Nothing playing" screen with the record and sleeve. The desktop's
// players ask for no permission, so there is no permission screen.
#include "QuorvelKit/Media/TrackInfo.h"

#include "Quorvel/Design/Motion/AnimationDriver.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace Quorvel {

class AppBadge;
class LevelMeter;
class LyricsService;
class LyricsToggle;
class NowPlayingArtwork;
class NowPlayingLyrics;
class NowPlayingScrubber;
class NowPlayingService;
class StateHero;
class TransportButton;

// The title, artist and album; a new song rises into place.
class NowPlayingTitleBlock : public QWidget {
public:
    explicit NowPlayingTitleBlock(QWidget* parent = nullptr);
    void set(const QuorvelKit::TrackInfo& track, bool showAlbum);
    bool showsAlbum() const { return showAlbum_; }
    QString title() const { return title_; }
    double entrance() const { return rise_.value(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_, artist_, album_;
    std::optional<std::string> identity_;
    bool showAlbum_ = false;
    SpringValue rise_{1};
};

class NowPlayingPlayer : public QWidget {
public:
    NowPlayingPlayer(NowPlayingService& np, LyricsService& lyrics, QColor accent, QWidget* parent = nullptr);
    // The service published something: take the new reading.
    void refresh();

    NowPlayingArtwork* artwork() const { return artwork_; }
    NowPlayingTitleBlock* titleBlock() const { return title_; }
    NowPlayingScrubber* scrubber() const { return scrubber_; }
    TransportButton* playPause() const { return playPause_; }
    TransportButton* previous() const { return previous_; }
    TransportButton* next() const { return next_; }
    LyricsToggle* lyricsToggle() const { return toggle_; }
    NowPlayingLyrics* lyricsArea() const { return lyricsArea_; }
    AppBadge* badge() const { return badge_; }
    LevelMeter* meter() const { return meter_; }
    QColor glowColor() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QColor tint() const;
    NowPlayingService& np_;
    LyricsService& lyrics_;
    QColor accent_;
    QuorvelKit::TrackInfo track_;
    NowPlayingArtwork* artwork_;
    AppBadge* badge_ = nullptr;
    QHBoxLayout* topRow_;
    LyricsToggle* toggle_;
    LevelMeter* meter_;
    NowPlayingTitleBlock* title_;
    NowPlayingLyrics* lyricsArea_;
    NowPlayingScrubber* scrubber_;
    TransportButton* previous_;
    TransportButton* playPause_;
    TransportButton* next_;
    TimedValue glowFade_{1};
    QColor glowFrom_, glowTo_;
};

class NowPlayingTool : public QWidget {
public:
    NowPlayingTool(NowPlayingService& np, LyricsService& lyrics, QColor accent, QWidget* parent = nullptr);

    NowPlayingPlayer* player() const { return player_; }
    StateHero* emptyScreen() const { return empty_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void choose();
    void buildEmpty();
    NowPlayingService& np_;
    LyricsService& lyrics_;
    QColor accent_;
    NowPlayingPlayer* player_ = nullptr;
    StateHero* empty_ = nullptr;
    bool emptyForRunning_ = false;
};

} // namespace Quorvel
