/*
 * Shows the song the desktop is playing with its controls, or a hero screen when no track is
 * known. The service's track, artwork and running signals all lead to choose(), which holds either
 * a player or a hero. The first track builds the player, which reads the service in its
 * constructor; later signals run refresh(), which copies the track into track_ and hands it to the
 * title block, lyrics and scrubber. Button presses go the other way, as commands to the service.
 * Both services are held by reference and must outlive these widgets.
 */
#include "Quorvel/Tools/NowPlaying/NowPlayingTool.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Tools/NowPlaying/LyricsService.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingArt.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingControls.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingLyrics.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

namespace Quorvel {

namespace {

// Every source other than Spotify is labelled Music, so a new Source value would show that name
// until it gets a case here.
QString appName(const QuorvelKit::TrackInfo& track) {
    return track.source == QuorvelKit::TrackInfo::Source::spotify ? QStringLiteral("Spotify")
                                                                  : QStringLiteral("Music");
}

QFont titleFont(double size = 22) {
    return Fonts::system(size, Fonts::Weight::bold, Fonts::Design::rounded);
}
QFont artistFont() {
    return Fonts::system(14, Fonts::Weight::medium);
}
QFont albumFont() {
    return Fonts::system(11);
}

} // namespace

// MARK: Title block

NowPlayingTitleBlock::NowPlayingTitleBlock(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("NowPlayingTitleBlock"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A part of the tool's moving picture while it switches in.
    rise_.setOnChange([this] { GrabbedTransition::updatePart(this, rect()); });
}

// Adds up the steps that paintEvent() walks: 12 above the title, 3 between rows, and a third row
// when the album shows. The title counts at its full 22 points, so a shrunken title leaves spare
// room and does not change the height.
QSize NowPlayingTitleBlock::sizeHint() const {
    double h = 12 + QFontMetricsF(titleFont()).height() + 3 + QFontMetricsF(artistFont()).height();
    if (showAlbum_) h += 3 + QFontMetricsF(albumFont()).height();
    return QSize(200, int(std::ceil(h)));
}

void NowPlayingTitleBlock::set(const QuorvelKit::TrackInfo& track, bool showAlbum) {
    const std::string id = track.identity();
    // identity_ is empty on the first call, so the first song stands in place at once. Another
    // reading of the same song does not restart the entrance either.
    if (identity_ && *identity_ != id) {
        // A new song: the block fades in while rising 8 points into place.
        rise_.setValue(0);
        rise_.setTarget(1, Motion::kAppear);
    }
    identity_ = id;
    title_ = QString::fromStdString(track.title);
    artist_ = QString::fromStdString(track.artist);
    album_ = QString::fromStdString(track.album);
    // An empty album takes no row, even when the caller asks for one.
    const bool albumShown = showAlbum && !album_.isEmpty();
    setAccessibleName(title_);
    setAccessibleDescription(artist_);
    if (albumShown != showAlbum_) {
        // showAlbum_ has to change before sizeHint() is asked, because the hint depends on it.
        showAlbum_ = albumShown;
        setFixedHeight(sizeHint().height());
        updateGeometry();
    }
    update();
}

void NowPlayingTitleBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double k = std::clamp(rise_.value(), 0.0, 1.0);
    p.setOpacity(k);
    // The raw spring value moves the block while the clamped one fades it. At 0.25 the block
    // stands 6 points low at quarter opacity; past 1 it would sit slightly above its place with
    // opacity held at 1.
    p.translate(0, 8 * (1 - rise_.value()));
    const double W = width();
    double y = 12;
    // The title shrinks to 80 % before it is cut.
    QFont tf = titleFont();
    // Half-point steps run 22, 21.5 and so on down to 18, since 17.5 is already below the limit of
    // 17.6. A title too wide even at 18 keeps that size and is elided in line().
    for (double size = 22; size >= 22 * 0.8; size -= 0.5) {
        tf = titleFont(size);
        if (LaidOutText::advance(tf, title_) <= W) break;
    }
    // y is captured by reference: a call draws one row and moves the start of the next one down,
    // so the calls must run from top to bottom.
    const auto line = [&](const QString& text, const QFont& font, const QColor& color) {
        const QFontMetricsF fm(font);
        p.setFont(font);
        p.setPen(color);
        LaidOutText::draw(p, QRectF(0, y, W, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          LaidOutText::elided(p, text, Qt::ElideRight, W));
        y += fm.height() + 3;
    };
    line(title_, tf, Palette::text());
    line(artist_, artistFont(), Palette::secondary());
    if (showAlbum_) line(album_, albumFont(), Palette::tertiary());
}

// MARK: Player

NowPlayingPlayer::NowPlayingPlayer(NowPlayingService& np, LyricsService& lyrics, QColor accent,
                                   QWidget* parent)
    : QWidget(parent), np_(np), lyrics_(lyrics), accent_(accent),
      track_(np.track().value_or(QuorvelKit::TrackInfo{})) {
    setObjectName(QStringLiteral("NowPlayingPlayer"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 2, 0, 2);
    row->setSpacing(20 - 10); // the artwork keeps 10 points of room for its shadow
    artwork_ = new NowPlayingArtwork(np.artwork(), glowColor(), track_.playing, accent_, this);
    row->addWidget(artwork_);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    row->addLayout(column, 1);

    topRow_ = new QHBoxLayout;
    topRow_->setSpacing(8);
    badge_ = new AppBadge(appName(track_), accent_, this);
    toggle_ = new LyricsToggle(lyrics_, accent_, this);
    meter_ = new LevelMeter(accent_, track_.playing, this);
    topRow_->addWidget(badge_);
    topRow_->addWidget(toggle_);
    topRow_->addStretch(1);
    topRow_->addSpacing(4);
    topRow_->addWidget(meter_);
    column->addLayout(topRow_);

    title_ = new NowPlayingTitleBlock(this);
    title_->set(track_, !lyrics_.showsLyrics());
    // set() fixes the height only when the album row appears or goes, so a block that starts
    // without an album gets its first height here.
    title_->setFixedHeight(title_->sizeHint().height());
    column->addWidget(title_);
    column->addStretch(1);
    column->addSpacing(6);
    lyricsArea_ = new NowPlayingLyrics(track_, np.positionReadAt(), tint(), lyrics_, this);
    column->addWidget(lyricsArea_);
    column->addStretch(1);
    column->addSpacing(6);
    scrubber_ = new NowPlayingScrubber(
        track_, np.positionReadAt(), accent_, [this](double s) { np_.seek(s); }, this);
    column->addWidget(scrubber_);

    auto* transport = new QHBoxLayout;
    transport->setContentsMargins(0, 8, 0, 0);
    transport->setSpacing(26);
    previous_ = new TransportButton(
        "backward.fill", 17, std::nullopt, QStringLiteral("Previous"),
        [this] { np_.send(QStringLiteral("previous track")); }, this);
    playPause_ = new TransportButton(
        track_.playing ? Symbol("pause.fill") : Symbol("play.fill"), 21, accent_,
        track_.playing ? QStringLiteral("Pause") : QStringLiteral("Play"),
        [this] { np_.send(QStringLiteral("playpause")); }, this);
    next_ = new TransportButton(
        "forward.fill", 17, std::nullopt, QStringLiteral("Next"),
        [this] { np_.send(QStringLiteral("next track")); }, this);
    transport->addStretch(1);
    transport->addWidget(previous_, 0, Qt::AlignVCenter);
    transport->addWidget(playPause_, 0, Qt::AlignVCenter);
    transport->addWidget(next_, 0, Qt::AlignVCenter);
    transport->addStretch(1);
    column->addLayout(transport);

    // Both ends start equal and glowFade_ starts at 1, so the first paint shows the full colour
    // without a fade.
    glowFrom_ = glowTo_ = glowColor();
    glowFade_.setOnChange([this] { update(); });
    // The track is unchanged here, so the title does not rise again; just the album row gives way
    // to the lyrics or comes back.
    connect(&lyrics_, &LyricsService::stateChanged, this,
            [this] { title_->set(track_, !lyrics_.showsLyrics()); });
}

// Falls back to the tool's accent while the service has no colour for the artwork.
QColor NowPlayingPlayer::tint() const {
    return np_.artworkTint().value_or(accent_);
}

QColor NowPlayingPlayer::glowColor() const {
    if (Theme::isMinimal()) return Qt::black;
    return tint();
}

// refresh() leaves the lyrics alone while the player is hidden, so a song that changed in the
// meantime is caught up with here.
void NowPlayingPlayer::showEvent(QShowEvent*) {
    // The lyrics follow the song shown; identity changes are told in refresh().
    lyrics_.update(np_.track());
}

void NowPlayingPlayer::resizeEvent(QResizeEvent*) {
    // A square as tall as the player allows, at most 250 points, with room
    // around it for its shadow.
    const double side = std::clamp(double(height()) - 4, 40.0, NowPlayingArtwork::kMaxSide);
    // The 4 taken off the height are the row's top and bottom margins, and the 20 added here are
    // 10 points of shadow room on either side. A player 204 high gives a 200 square in a widget
    // 220 wide.
    artwork_->setFixedWidth(int(side) + 20);
}

void NowPlayingPlayer::refresh() {
    const auto track = np_.track();
    // With no track the last reading stays in place; choose() drops the player in that case
    // instead of calling this.
    if (!track) return;
    // Compared before track_ is overwritten, as afterwards the two identities would be equal and
    // the lyrics would never move to the new song.
    const bool newSong = track->identity() != track_.identity();
    track_ = *track;
    // Relies on AppBadge putting exactly 11 characters before the app name in its accessible name.
    // With a prefix of another length the test would hold on every refresh and the badge would be
    // rebuilt each time.
    if (appName(track_) != badge_->accessibleName().mid(11)) {
        auto* badge = new AppBadge(appName(track_), accent_, this);
        topRow_->replaceWidget(badge_, badge);
        badge_->deleteLater();
        badge_ = badge;
    }
    meter_->setPlaying(track_.playing);
    title_->set(track_, !lyrics_.showsLyrics());
    artwork_->setImage(np_.artwork());
    artwork_->setGlow(glowColor());
    artwork_->setPlaying(track_.playing);
    lyricsArea_->setReading(track_, np_.positionReadAt(), tint());
    scrubber_->setTrack(track_, np_.positionReadAt());
    playPause_->setSymbol(track_.playing ? Symbol("pause.fill") : Symbol("play.fill"),
                          track_.playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    const QColor glow = Theme::isMinimal() ? QColor(Qt::black) : tint();
    // A new fade starts from the mix now on screen, not from the old target, so a song skipped
    // halfway through a fade causes no jump in colour. That mix needs the old glowTo_ and the old
    // fade value, so it is taken before both are replaced.
    if (glow != glowTo_) {
        // The glow fades to the new song's colour over 0.8 s.
        glowFrom_ = Theme::mix(glowFrom_, glowTo_, glowFade_.value());
        glowTo_ = glow;
        glowFade_.setValue(0);
        glowFade_.animateTo(1, 0.8, QuorvelKit::TimingCurve::easeInOut());
    }
    if (newSong && isVisible()) lyrics_.update(np_.track());
}

void NowPlayingPlayer::paintEvent(QPaintEvent*) {
    if (Theme::isMinimal()) return; // the glow is transparent under the minimal look
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tint = Theme::mix(glowFrom_, glowTo_, glowFade_.value());
    // The centre lies 30 points left of the artwork's middle and is read at paint time, so it
    // follows a resize. The gradient is fully transparent at radius 170, which is why a square of
    // 340 covers it.
    const QPointF centre(artwork_->geometry().center().x() - 30, height() / 2.0);
    QRadialGradient g(centre, 170);
    g.setColorAt(0, Theme::withOpacity(tint, Theme::isNeon() ? 0.24 : 0.14));
    g.setColorAt(0.5, Theme::withOpacity(tint, 0.06));
    g.setColorAt(1, Qt::transparent);
    p.fillRect(QRectF(centre.x() - 170, centre.y() - 170, 340, 340), g);
}

// MARK: Tool

NowPlayingTool::NowPlayingTool(NowPlayingService& np, LyricsService& lyrics, QColor accent, QWidget* parent)
    : QWidget(parent), np_(np), lyrics_(lyrics), accent_(accent) {
    setObjectName(QStringLiteral("NowPlayingTool"));
    connect(&np_, &NowPlayingService::trackChanged, this, [this] { choose(); });
    connect(&np_, &NowPlayingService::artworkChanged, this, [this] { choose(); });
    connect(&np_, &NowPlayingService::runningChanged, this, [this] { choose(); });
    // The signals report later changes; this call shows the state the service is already in.
    choose();
}

// Builds a new hero instead of editing the old one, since the message and the second button both
// depend on whether a player is running.
void NowPlayingTool::buildEmpty() {
    const bool running = np_.isPlayerRunning();
    StateHeroContent c;
    c.eyebrow = QStringLiteral("Now Playing");
    c.title = QStringLiteral("Nothing playing");
    c.message =
        running ? QStringLiteral("Start a song in Music or Spotify and it shows up here.")
                : QStringLiteral("Play something in Music or Spotify. Quorvel never opens them on its own.");
    c.accent = accent_;
    c.actionTitle = QStringLiteral("Play / Pause");
    c.actionSymbol = Symbol("playpause.fill");
    c.action = [this] { np_.send(QStringLiteral("playpause")); };
    if (!running) {
        c.secondaryTitle = QStringLiteral("Open Music");
        c.secondarySymbol = Symbol("arrow.up.forward.app");
        c.secondary = [this] { np_.openMusic(); };
    }
    // No key presses are faked here: Play / Pause is a command to the media
    // player that changed last on the session bus, and browsers that share
    // their media with the desktop are such players.
    c.footnote = QStringLiteral("Play / Pause reaches browser players too.");
    c.footnoteSymbol = Symbol("keyboard");
    // Deletion waits for the event loop, because the press of a button on this very hero may have
    // led here.
    if (empty_) empty_->deleteLater();
    empty_ = new StateHero(std::move(c), new VinylArt(accent_), this);
    empty_->setGeometry(rect());
    // A child created after its parent is on screen stays hidden until it is shown.
    empty_->show();
    emptyForRunning_ = running;
}

// Safe to call for repeated signals: an existing player is refreshed and a fitting hero is kept. A
// player built anew has no earlier song to compare with, so its title appears without the
// entrance.
void NowPlayingTool::choose() {
    if (np_.track()) {
        if (empty_) {
            empty_->deleteLater();
            empty_ = nullptr;
        }
        if (!player_) {
            player_ = new NowPlayingPlayer(np_, lyrics_, accent_, this);
            player_->setGeometry(rect());
            player_->show();
        } else {
            player_->refresh();
        }
        return;
    }
    if (player_) {
        player_->deleteLater();
        player_ = nullptr;
    }
    // The hero is rebuilt only if the running state differs from the one it was built for; other
    // signals leave it alone.
    if (!empty_ || emptyForRunning_ != np_.isPlayerRunning()) buildEmpty();
}

// No layout manages the two screens, so the one in use is stretched over the tool by hand.
void NowPlayingTool::resizeEvent(QResizeEvent*) {
    if (player_) player_->setGeometry(rect());
    if (empty_) empty_->setGeometry(rect());
}

} // namespace Quorvel
