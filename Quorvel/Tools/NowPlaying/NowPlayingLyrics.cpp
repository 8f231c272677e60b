/*
 * Draws the lyrics area of the player and keeps the current line in step with playback.
 * NowPlayingLyrics follows the state of the lyrics service and holds at most one LyricsStrip,
 * created when lyrics are found and dropped otherwise. The strip works out its line from the
 * stored reading plus the time passed since, then sleeps until the next line change instead of
 * ticking. LyricsToggle keeps no on/off state of its own and asks the service for it.
 */
#include "Quorvel/Tools/NowPlaying/NowPlayingLyrics.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/NowPlaying/LyricsService.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace Quorvel {

namespace {
const QString kNote = QStringLiteral("\u266A");

QFont sideFont() {
    return Fonts::system(12.5, Fonts::Weight::medium, Fonts::Design::rounded);
}
QFont currentFont(double size = 18) {
    return Fonts::system(size, Fonts::Weight::bold, Fonts::Design::rounded);
}
} // namespace

// MARK: LyricsStrip

LyricsStrip::LyricsStrip(QuorvelKit::SyncedLyrics lyrics, QuorvelKit::TrackInfo track,
                         QuorvelKit::Date readAt, QColor tint, QWidget* parent)
    : QWidget(parent), lyrics_(std::move(lyrics)), track_(std::move(track)), readAt_(readAt), tint_(tint) {
    setObjectName(QStringLiteral("LyricsStrip"));
    setAccessibleName(label());
}

void LyricsStrip::setLyrics(const QuorvelKit::SyncedLyrics& lyrics) {
    if (lyrics == lyrics_) return;
    lyrics_ = lyrics;
    // The same number in other lyrics means another text, so it is cleared; sync() then treats any
    // line it finds as a change.
    index_.reset();
    if (isVisible()) sync();
}

void LyricsStrip::setReading(const QuorvelKit::TrackInfo& track, QuorvelKit::Date readAt) {
    // Either change moves the moment of the next line, so a wake set earlier would fire at the
    // wrong time.
    const bool changed = readAt != readAt_ || track.playing != track_.playing;
    track_ = track;
    readAt_ = readAt;
    if (changed && isVisible()) sync();
}

QString LyricsStrip::lineText(int i) const {
    // An empty result means there is no such row, while a line that exists without text gives the
    // note, so callers can tell the two apart.
    if (i < 0 || size_t(i) >= lyrics_.lines.size()) return {};
    const auto& text = lyrics_.lines[size_t(i)].text;
    return text.empty() ? kNote : QString::fromStdString(text);
}

QString LyricsStrip::previousText() const {
    const QString t = lineText(index_ ? *index_ - 1 : -2);
    return t.isEmpty() ? QStringLiteral(" ") : t;
}
QString LyricsStrip::currentText() const {
    return index_ ? lineText(*index_) : kNote;
}
QString LyricsStrip::nextText() const {
    const QString t = lineText(index_ ? *index_ + 1 : 0);
    return t.isEmpty() ? QStringLiteral(" ") : t;
}
QString LyricsStrip::label() const {
    return index_ ? QStringLiteral("Lyrics: ") + lineText(*index_) : QStringLiteral("Lyrics");
}

QColor LyricsStrip::currentColor() const {
    return Theme::isMinimal() ? QColor(Qt::white) : tint_;
}

void LyricsStrip::sync() {
    if (wake_) wake_->cancel();
    wake_.reset();
    const double t = track_.livePosition(Clock::shared().now().secondsSince(readAt_));
    const auto i = lyrics_.index(t);
    if (i != index_) {
        index_ = i;
        setAccessibleName(label());
        update();
    }
    // A paused song stays on its line, so no wake is set; setReading() syncs again when playing
    // resumes.
    if (!track_.playing) return;
    const auto next = lyrics_.nextChange(t);
    if (!next) return;
    // With t at 12.0 and the next change at 14.5, the wake comes after 2.5 s. The floor of 0.02 s
    // keeps a wake that lands just short of the change from repeating with almost no delay. The
    // strip may be deleted before then, hence the guarded pointer.
    QPointer<LyricsStrip> self(this);
    wake_ = MainQueue::after(std::max(*next - t, 0.02), [self] {
        if (self) self->sync();
    });
}

void LyricsStrip::showEvent(QShowEvent*) {
    sync();
}

void LyricsStrip::hideEvent(QHideEvent*) {
    if (wake_) wake_->cancel();
    wake_.reset();
}

void LyricsStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());
    const double W = width();
    const QFontMetricsF side(sideFont());
    double y = 0;
    // Draws one row at y and moves y down by the row's height plus 5, so the calls must run from
    // top to bottom.
    const auto drawLine = [&](const QString& text, const QFont& font, const QColor& color) {
        const QFontMetricsF fm(font);
        p.setFont(font);
        p.setPen(color);
        LaidOutText::draw(p, QRectF(0, y, W, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          LaidOutText::elided(p, text, Qt::ElideRight, W));
        y += fm.height() + 5;
    };
    drawLine(previousText(), sideFont(), Theme::withOpacity(Palette::tertiary(), 0.75));
    // The current line shrinks down to 70 % before it is cut.
    const QString current = currentText();
    QFont font = currentFont();
    // Tries 18, 17.5 and so on down to 13, the last step not below 12.6. If the text is still too
    // wide, the font stays at 13 and the text is elided.
    for (double size = 18; size >= 18 * 0.7; size -= 0.5) {
        font = currentFont(size);
        if (LaidOutText::advance(font, current) <= W) break;
    }
    const QFontMetricsF fm(font);
    // Taken before drawLine() moves y, so the glow lies on the text's own rectangle; it is painted
    // first to stay underneath.
    const QRectF currentRect(0, y, W, fm.height());
    const QColor color = currentColor();
    if (Theme::isNeon()) {
        static thread_local NeonGlow glow;
        glow.paint(p, currentRect.adjusted(-8, -8, 8, 8), color, 6, {double(qHash(current)), W},
                   [&](QPainter& g) {
                       g.setFont(font);
                       g.setPen(color);
                       LaidOutText::draw(g, currentRect, Qt::AlignLeft | Qt::AlignVCenter,
                                         LaidOutText::elided(g, current, Qt::ElideRight, W));
                   });
    }
    drawLine(current, font, color);
    drawLine(nextText(), sideFont(), Palette::secondary());
}

// MARK: NowPlayingLyrics

NowPlayingLyrics::NowPlayingLyrics(QuorvelKit::TrackInfo track, QuorvelKit::Date readAt, QColor tint,
                                   LyricsService& lyrics, QWidget* parent)
    : QWidget(parent), track_(std::move(track)), readAt_(readAt), tint_(tint), lyrics_(lyrics) {
    setObjectName(QStringLiteral("NowPlayingLyrics"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(64);
    fade_.setOnChange([this] { update(); });
    connect(&lyrics_, &LyricsService::stateChanged, this, [this] { follow(); });
    // The service may have reached its state before this widget existed, and then no signal would
    // announce it.
    follow();
}

bool NowPlayingLyrics::showsLoading() const {
    return lyrics_.state() == LyricsService::State::loading;
}

void NowPlayingLyrics::setReading(const QuorvelKit::TrackInfo& track, QuorvelKit::Date readAt, QColor tint) {
    // Stored even while there is no strip, because follow() builds a later one from these values.
    track_ = track;
    readAt_ = readAt;
    tint_ = tint;
    if (strip_) strip_->setReading(track, readAt);
}

void NowPlayingLyrics::follow() {
    const auto state = lyrics_.state();
    if (state == LyricsService::State::found) {
        if (!strip_) {
            strip_ = new LyricsStrip(lyrics_.lyrics(), track_, readAt_, tint_, this);
            strip_->setGeometry(rect());
            // A child added to a visible parent stays hidden until it is shown. Showing it also
            // brings the showEvent() in which the strip first syncs.
            strip_->show();
        } else {
            strip_->setLyrics(lyrics_.lyrics());
        }
    } else if (strip_) {
        // The strip lives on until control returns to the event loop, so it is hidden at once,
        // which cancels its wake, and the pointer is cleared so that nothing here uses it again.
        strip_->deleteLater();
        strip_->hide();
        strip_ = nullptr;
    }
    setAccessibleName(state == LyricsService::State::loading ? QStringLiteral("Looking up lyrics\u2026")
                                                             : QString());
    // The content eases in over 0.25 s at every change of the state.
    fade_.setValue(0);
    fade_.animateTo(1, 0.25);
    update();
}

void NowPlayingLyrics::resizeEvent(QResizeEvent*) {
    // No layout manages the strip, so its size is passed on by hand.
    if (strip_) strip_->setGeometry(rect());
}

void NowPlayingLyrics::paintEvent(QPaintEvent*) {
    if (!showsLoading()) return;
    QPainter p(this);
    p.setOpacity(fade_.value());
    const QFont font = Fonts::system(12, Fonts::Weight::medium);
    p.setFont(font);
    p.setPen(Palette::tertiary());
    LaidOutText::draw(p, QRectF(0, 0, width(), QFontMetricsF(font).height()),
                      Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Looking up lyrics\u2026"));
}

// MARK: LyricsToggle

namespace {
QFont toggleFont() {
    return Fonts::system(9.5, Fonts::Weight::bold, Fonts::Design::standard, 0.8);
}
} // namespace

LyricsToggle::LyricsToggle(LyricsService& lyrics, QColor accent, QWidget* parent)
    : Component(parent), lyrics_(lyrics), accent_(accent) {
    setPressStyle(PressStyle::pressable());
    // A click only changes the service; the texts and colours follow its signal, so a switch made
    // elsewhere shows here too.
    setAction([this] { lyrics_.setEnabled(!lyrics_.enabled()); });
    connect(&lyrics_, &LyricsService::enabledChanged, this, [this] {
        describe();
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    describe();
}

void LyricsToggle::describe() {
    setToolTip(lyrics_.enabled() ? QStringLiteral("Hide lyrics")
                                 : QStringLiteral("Show synced lyrics (looks the song up on LRCLIB)"));
    setAccessibleName(lyrics_.enabled() ? QStringLiteral("Hide lyrics") : QStringLiteral("Show lyrics"));
}

QColor LyricsToggle::foreground() const {
    return lyrics_.enabled() ? accent_ : Palette::tertiary();
}

double LyricsToggle::fillOpacity() const {
    return lyrics_.enabled() ? 0.10 : 0.05;
}

QSize LyricsToggle::sizeHint() const {
    // Padding 8, icon 11, gap 4, text, padding 8. paint() puts the icon at 8 and the text at 8 +
    // 11 + 4 = 23, so both places must change together. Rounding up leaves room for the whole
    // text.
    const double w = 8 + 11 + 4 + LaidOutText::advance(toggleFont(), QStringLiteral("LYRICS")) + 8;
    return QSize(int(std::ceil(w)), int(std::ceil(4 + QFontMetricsF(toggleFont()).height() + 4)));
}

void LyricsToggle::paint(QPainter& p) {
    const QRectF box(0, 0, width(), height());
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::white(fillOpacity()));
    p.drawPath(Shapes::capsule(box));
    const QColor ink = foreground();
    Icons::draw(p, "quote.bubble.fill", QRectF(8, 0, 11, height()), 9, ink);
    p.setFont(toggleFont());
    p.setPen(ink);
    LaidOutText::draw(p, QRectF(8 + 11 + 4, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                      QStringLiteral("LYRICS"));
}

} // namespace Quorvel
