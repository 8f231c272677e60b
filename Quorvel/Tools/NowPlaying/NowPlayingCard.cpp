/*
 * Paints a music card by hand and lays three real transport buttons over the painting. A track
 * change signalled by the service runs refresh, which copies the text and playing state into the
 * card, then lays out the buttons and repaints. Artwork is not copied but read from the service at
 * paint time. place and paintEvent each work out the same text and button heights, so a change of
 * font or spacing in one has to be made in the other.
 */
#include "Quorvel/Tools/NowPlaying/NowPlayingCard.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingArt.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"

#include <QFontMetricsF>
#include <QPainter>

namespace Quorvel {

namespace {
constexpr double kArt = 50;
QFont cardTitleFont() {
    return Fonts::system(13, Fonts::Weight::semibold);
}
QFont cardCaptionFont() {
    return Fonts::system(11);
}

} // namespace

// Keeps only a reference to the service, which therefore has to outlive the card. The final
// refresh fills in the text and button state, since no signal need arrive after construction.
NowPlayingCard::NowPlayingCard(NowPlayingService& np, QWidget* parent) : QWidget(parent), np_(np) {
    setObjectName(QStringLiteral("NowPlayingCard"));
    const QColor accent = Theme::accent(ToolID::nowPlaying);
    previous_ = new IconButton(
        "backward.fill", 8, Qt::white, QStringLiteral("Previous"),
        [this] { np_.send(QStringLiteral("previous track")); }, this);
    playPause_ = new IconButton(
        "play.fill", 9, accent, QStringLiteral("Play"), [this] { np_.send(QStringLiteral("playpause")); },
        this);
    next_ = new IconButton(
        "forward.fill", 8, Qt::white, QStringLiteral("Next"),
        [this] { np_.send(QStringLiteral("next track")); }, this);
    connect(&np_, &NowPlayingService::trackChanged, this, [this] { refresh(); });
    // New artwork moves nothing, so a repaint that reads it from the service is enough.
    connect(&np_, &NowPlayingService::artworkChanged, this, [this] { update(); });
    refresh();
}

void NowPlayingCard::refresh() {
    const auto& track = np_.track();
    hasTrack_ = track.has_value();
    if (track) {
        title_ = QString::fromStdString(track->title);
        caption_ = QString::fromStdString(track->artist);
        // The play button's glyph follows the playing flag.
        const bool playing = track->playing;
        const QColor accent = Theme::accent(ToolID::nowPlaying);
        // The button is replaced only when its glyph disagrees with the playing flag, so repeated
        // signals in the same state keep the same widget. Pointers obtained from playPause() go
        // stale after a swap.
        if ((playPause_->symbol() == Symbol("pause.fill")) != playing) {
            // Deletion waits for the event loop, so a refresh reached from this button's own click
            // does not destroy it while its handler is still running.
            playPause_->deleteLater();
            playPause_ = new IconButton(
                playing ? Symbol("pause.fill") : Symbol("play.fill"), 9, accent,
                playing ? QStringLiteral("Pause") : QStringLiteral("Play"),
                [this] { np_.send(QStringLiteral("playpause")); }, this);
        }
    } else {
        title_ = QStringLiteral("Nothing playing");
        caption_ = QStringLiteral("Music or Spotify shows up here.");
    }
    // This also shows a button just swapped in: a child added to a parent that is already visible
    // stays hidden until told otherwise.
    for (auto* b : {previous_, playPause_, next_})
        b->setVisible(hasTrack_);
    setAccessibleName(QStringLiteral("Now Playing"));
    setAccessibleDescription(title_ + QStringLiteral(", ") + caption_);
    // Has to come after the swap, because a new button has no position in the row yet.
    place();
    update();
}

void NowPlayingCard::place() {
    // Without a track the buttons are hidden, so their old geometry does no harm until the next
    // refresh.
    if (!hasTrack_) return;
    const double x = kArt + 10;
    const QFontMetricsF tf(cardTitleFont()), cf(cardCaptionFont());
    const double textHeight = tf.height() + 2 + cf.height() + 2;
    const double buttonsHeight = playPause_->sizeHint().height();
    // Text and buttons are centred as one block, and y is where its text part ends. With a height
    // of 80, 34 of text and 24 of buttons, the block starts at 11 and the buttons at 45.
    double y = (height() - textHeight - buttonsHeight) / 2 + textHeight;
    double bx = x;
    for (auto* b : {previous_, playPause_, next_}) {
        const QSize s = b->sizeHint();
        // Buttons of different heights share one centre line, set by the play button's height.
        b->setGeometry(int(bx), int(y + (buttonsHeight - s.height()) / 2), s.width(), s.height());
        bx += s.width() + 4;
    }
}

void NowPlayingCard::resizeEvent(QResizeEvent*) {
    place();
}

void NowPlayingCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor accent = Theme::accent(ToolID::nowPlaying);
    const double W = width();
    // The empty state has no artwork column, so its text starts at the left edge and may use the
    // whole width.
    if (!hasTrack_) {
        const QFont big = Fonts::system(14, Fonts::Weight::semibold);
        const QFontMetricsF bf(big), cf(cardCaptionFont());
        p.setFont(big);
        p.setPen(Palette::text());
        LaidOutText::draw(p, QRectF(0, 0, W, bf.height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
        p.setFont(cardCaptionFont());
        p.setPen(Palette::secondary());
        LaidOutText::draw(p, QRectF(0, bf.height() + 4, W, cf.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          LaidOutText::elided(p, caption_, Qt::ElideRight, W));
        return;
    }
    const QRectF art(0, (height() - kArt) / 2, kArt, kArt);
    const QPainterPath clip = Shapes::roundedRect(art, 9);
    if (Theme::isNeon()) {
        // The tile's shadow in the tool's colour, under the neon look only.
        p.setPen(Qt::NoPen);
        // Rings go from the outermost inwards and overlap, so opacity builds up towards the tile.
        // The ring at i = 8 has opacity 0.013, the one at i = 1 has 0.105, and the corner radius
        // grows with each ring to keep the outlines parallel.
        for (int i = 8; i >= 1; --i) {
            p.setBrush(Theme::withOpacity(accent, 0.6 / 8 * (1.0 - double(i - 1) / 8) * 1.4));
            p.drawPath(Shapes::roundedRect(art.adjusted(-i, -i, i, i), 9 + i));
        }
    }
    p.save();
    // fillCropped may paint beyond the box, so the clip does the cropping and rounds the corners.
    // The restore below lifts it before the text is drawn.
    p.setClipPath(clip);
    if (!np_.artwork().isNull()) {
        fillCropped(p, art, np_.artwork());
    } else {
        p.fillRect(art, Theme::withOpacity(accent, 0.25));
        Icons::draw(p, "music.note", art, 18, accent);
    }
    p.restore();
    const double x = kArt + 10;
    const double w = W - x;
    const QFontMetricsF tf(cardTitleFont()), cf(cardCaptionFont());
    const double textHeight = tf.height() + 2 + cf.height() + 2;
    const double buttonsHeight = playPause_->sizeHint().height();
    const double top = (height() - textHeight - buttonsHeight) / 2;
    p.setFont(cardTitleFont());
    p.setPen(Palette::text());
    LaidOutText::draw(p, QRectF(x, top, w, tf.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      LaidOutText::elided(p, title_, Qt::ElideRight, w));
    p.setFont(cardCaptionFont());
    p.setPen(Palette::secondary());
    LaidOutText::draw(p, QRectF(x, top + tf.height() + 2, w, cf.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      LaidOutText::elided(p, caption_, Qt::ElideRight, w));
}

} // namespace Quorvel
