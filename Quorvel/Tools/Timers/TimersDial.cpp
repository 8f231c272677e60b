/*
 * Draws the timer dial: a progress ring around a caption, the time and a note. setState() takes
 * each new state and picks how the ring travels to it, using one of two animated values, a linear
 * one or a spring, with linear_ recording which was driven last. Their change callbacks request
 * repaints, and paintEvent() reads the progress as drawn at that moment. A moving ring is painted
 * directly, while a resting one comes from a picture shared by all dials.
 */
#include "Quorvel/Tools/Timers/TimersDial.h"
#include "Quorvel/Design/Tokens/KeptPicture.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/TextFit.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace Quorvel {

double TimerRing::shownFraction(double p) {
    if (!std::isfinite(p) || p < 0) return 0;
    if (p <= 1) return p;
    return p - std::floor(p);
}

void TimerRing::paint(QPainter& painter, const QRectF& rect, double progress, const QColor& color,
                      NeonGlow& glow) {
    const double c = shownFraction(progress);
    // The floor keeps the arc from vanishing at zero: 0.0001 of a turn rounds to one sixteenth of
    // a degree, which the round caps turn into a dot. It also keeps the last two gradient stops
    // apart.
    const double arcEnd = std::max(c, 0.0001);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Track.
    painter.setPen(QPen(Theme::white(0.09), kLineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(rect);
    // Arc from 12 o'clock, clockwise, fading in towards its head.
    // Qt's conical gradient runs anticlockwise from its angle: position 1
    // is the arc's start just after 12 o'clock, 1 − arcEnd its head.
    QConicalGradient gradient(rect.center(), 90);
    // At a quarter turn the head lies at position 0.75, so the colour is full from 0 to 0.75 and
    // thins to 0.12 at position 1, the arc's start.
    gradient.setColorAt(0, color);
    gradient.setColorAt(std::clamp(1 - arcEnd, 0.0, 1.0), color);
    gradient.setColorAt(1, Theme::withOpacity(color, 0.12));
    QBrush brush(gradient);
    painter.setPen(QPen(brush, kLineWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, with negative spans running clockwise: a quarter
    // turn is -1440.
    painter.drawArc(rect, 90 * 16, -int(std::round(arcEnd * 360 * 16)));
    // The dot rides the arc's head.
    if (c > 0.002) {
        // With y growing downwards, larger angles go clockwise from 3 o'clock, hence the 90 taken
        // off: a quarter turn gives angle 0, the rightmost point. The radius comes from the width
        // alone, so the rect must be square.
        const double angle = (c * 360 - 90) * M_PI / 180;
        const double r = rect.width() / 2;
        const QPointF centre(rect.center().x() + r * std::cos(angle),
                             rect.center().y() + r * std::sin(angle));
        const double d = 1.45 * kLineWidth;
        const QRectF dot(centre.x() - d / 2, centre.y() - d / 2, d, d);
        glow.paint(painter, dot.adjusted(-12, -12, 12, 12), color, 10, {c}, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(dot);
        });
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(dot);
        const double w = 0.55 * kLineWidth;
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(centre.x() - w / 2, centre.y() - w / 2, w, w));
    }
    painter.restore();
}

namespace {

// The still ring's picture, shared by every dial: the Timers view is made
// again on each visit, and a switch to it repaints the dial on every frame
// of the panel's glide and of its entrance while the ring stands still.
struct RingPicture {
    // The fields from size to progress are the key the image was drawn under; paintEvent() draws
    // it again when one of them differs.
    QSize size;
    double ratio = 0;
    ThemeStyle look{};
    QRgb accent = 0;
    QRectF rect;
    double progress = -1;
    QImage image;
    int renders = 0;
};

// There is a single slot, so two visible dials with different sizes, accents or progress replace
// each other's picture. It has no lock and relies on widgets being painted on the GUI thread.
RingPicture& ringPicture() {
    static RingPicture picture;
    return picture;
}

} // namespace

int TimersDial::ringPictures() {
    return ringPicture().renders;
}

TimersDial::TimersDial(QColor accent, QWidget* parent) : QWidget(parent), accent_(accent) {
    setObjectName(QStringLiteral("TimersDial"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ringLinear_.setOnChange([this] { update(); });
    ringSpring_.setOnChange([this] { update(); });
    digits_.setOnChange([this] { update(); });
}

void TimersDial::setState(const TimersDialState& state, bool running, const QString& note) {
    // Both comparisons need the old fields, so they come before the assignments. The first state
    // always counts as changed progress, even if it equals the default.
    const bool progressChanged = state.progress != state_.progress || first_;
    const bool changed = !(state == state_) || running != running_ || note != note_;
    running_ = running;
    note_ = note;
    // Taken before either animated value is touched, so a new movement starts from what is on
    // screen.
    const double drawn = drawnProgress();
    state_ = state;
    if (progressChanged) {
        if (first_) {
            ringSpring_.setValue(state.progress);
            ringLinear_.setValue(state.progress);
            linear_ = false;
        } else if (running) {
            // Between the once-a-second updates the ring moves steadily.
            ringSpring_.setValue(state.progress);
            // If the ring is drawn at 0.495 when 0.51 arrives, it glides from 0.495 to 0.51 over
            // the next second without a jump. The spring is parked on the target meanwhile.
            ringLinear_.setValue(drawn);
            ringLinear_.animateTo(state.progress, 1.0, QuorvelKit::TimingCurve::linear());
            linear_ = true;
        } else {
            // A reset or a mode change sweeps the ring with a spring.
            ringLinear_.setValue(state.progress);
            // The spring takes over the drawn position only from a linear glide; if it was already
            // in charge, it is simply given a new target.
            if (linear_) ringSpring_.setValue(drawn);
            ringSpring_.setTarget(state.progress, QuorvelKit::Spring{0.7, 0.8, 0});
            linear_ = false;
        }
    }
    if (first_)
        digits_.jumpTo(state.text);
    else
        digits_.setText(state.text, QuorvelKit::Spring{0.35, 0.8, 0}, countsDown_);
    first_ = false;
    setAccessibleName(state.caption);
    setAccessibleDescription(state.text + QStringLiteral(", ") + note);
    if (changed) update();
}

// The largest centred square: a 400 by 300 widget gives side 300 at x 50, y 0.
QRectF TimersDial::square() const {
    const double side = std::min(width(), height());
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

void TimersDial::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sq = square();
    // The stroke is centred on the ring's outline, so half its width, plus 4 to spare, is kept
    // inside the square.
    const double inset = TimerRing::kLineWidth / 2 + 4;
    const QRectF ring = sq.adjusted(inset, inset, -inset, -inset);
    const double progress = drawnProgress();
    if (ringIsMoving()) {
        TimerRing::paint(p, ring, progress, accent_, ringGlow_);
    } else {
        // A ring at rest is drawn once (its wide antialiased strokes are
        // costly) and placed on each frame that repaints the dial.
        RingPicture& kept = ringPicture();
        const double ratio = devicePixelRatioF();
        // The theme and pixel ratio are part of the key because they change the picture without
        // changing the dial's state.
        if (kept.renders == 0 || kept.size != size() || kept.ratio != ratio ||
            kept.look != Theme::current() || kept.accent != accent_.rgba() || kept.rect != ring ||
            kept.progress != progress) {
            // The picture covers the whole widget, not just the square, so it is placed at the
            // origin with the ring already in position.
            kept.image = KeptPicture::draw(
                size(), ratio, [&](QPainter& q) { TimerRing::paint(q, ring, progress, accent_, ringGlow_); });
            kept.size = size();
            kept.ratio = ratio;
            kept.look = Theme::current();
            kept.accent = accent_.rgba();
            kept.rect = ring;
            kept.progress = progress;
            ++kept.renders;
        }
        p.drawImage(QPointF(0, 0), kept.image);
    }

    const double textWidth = sq.width() - 60;
    const QFont captionFont = Fonts::system(10.5, Fonts::Weight::bold, Fonts::Design::standard, 1.2);
    const QFont timeFont = Fonts::system(46, Fonts::Weight::bold, Fonts::Design::rounded);
    const QFont noteFont = Fonts::system(11, Fonts::Weight::medium);
    // The fitted font and text replace the originals from here on, so the line height below is
    // measured from what is really drawn.
    const auto time = TextFit::line(timeFont, state_.text, textWidth, 0.5, true);
    const QFontMetricsF cm(captionFont), tm(time.font), nm(noteFont);
    // The three lines and their two gaps of 4 are centred as one block: heights of 13, 55 and 14
    // total 90, so the caption starts 45 above the centre.
    const double total = cm.height() + 4 + tm.height() + 4 + nm.height();
    double y = sq.center().y() - total / 2;
    p.setFont(captionFont);
    p.setPen(accent_);
    p.drawText(QRectF(sq.left() + 30, y, textWidth, cm.height()), Qt::AlignCenter, state_.caption.toUpper());
    y += cm.height() + 4;
    const QRectF timeRect(sq.left() + 30, y, textWidth, tm.height());
    if (Theme::isNeon()) {
        textGlow_.paint(p, timeRect.adjusted(-14, -14, 14, 14), Theme::withOpacity(accent_, 0.6), 10,
                        {timeRect.width(), double(qHash(time.text))}, [&](QPainter& g) {
                            g.setFont(time.font);
                            g.setPen(Qt::white);
                            Fonts::drawTabular(g, timeRect, Qt::AlignHCenter, time.text);
                        });
    }
    p.setFont(time.font);
    p.setPen(Qt::white);
    paintTime(p, timeRect, time.font, time.text);
    y += tm.height() + 4;
    p.setFont(noteFont);
    p.setPen(Theme::white(0.36));
    p.drawText(QRectF(sq.left() + 30, y, textWidth, nm.height()), Qt::AlignCenter, note_);
}

void TimersDial::paintTime(QPainter& p, const QRectF& rect, const QFont& font, const QString& text) {
    if (!digits_.isRolling()) return Fonts::drawTabular(p, rect, Qt::AlignHCenter, text);
    // The digits that changed roll a line's height in the counting
    // direction, inside a window just taller than their capitals, so they
    // never cross the caption or the note.
    const double cap = QFontMetricsF(font).capHeight();
    p.save();
    // The window reaches a full width past each side, so only its top and bottom cut: a capital
    // height of 33 gives a window 45 tall, 6 beyond the capitals above and below.
    p.setClipRect(
        QRectF(rect.left() - rect.width(), rect.center().y() - cap / 2 - 6, 3 * rect.width(), cap + 12));
    digits_.paint(p, rect, Qt::AlignHCenter, font, cap + 12);
    p.restore();
}

} // namespace Quorvel
