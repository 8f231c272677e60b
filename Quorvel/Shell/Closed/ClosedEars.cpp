/*
 * Builds and paints the two ears beside the closed notch, and turns a click on one into a tool and
 * an open panel. ClosedEars asks ClosedEarRules what each side holds, makes one child widget per
 * side and keeps them at the outer edges. The revenue and limit ears are filled once from the
 * feeds and then follow the feeds' signals, while a live ear reads LiveStatus again at each paint.
 * The children leave mouse events unhandled, so clicks reach ClosedEars, which emits earTapped;
 * create() joins that signal to performTap(). Springs and tickers only ask for repaints, and each
 * paintEvent works out its picture from the current values.
 */
#include "Quorvel/Shell/Closed/ClosedEars.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/NotchState.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace Quorvel {

using QuorvelKit::ClosedStyle;
using QuorvelKit::Ear;
using QuorvelKit::ToolID;

namespace {

constexpr double kEarPadding = 6;
constexpr double kMinimumScale = 0.6;
constexpr double kRingSide = 17, ringGap = 5;

// The revenue figure and the limit percentage.
QFont earFont() {
    return Fonts::system(13, Fonts::Weight::bold, Fonts::Design::rounded);
}

// Draws one line of text centred in `rect`, shrinking it down to 0.6 of its
// size before it would be cut, and eliding only beyond that.
void drawFittedText(QPainter& p, const QRectF& rect, QFont font, const QString& text, const QColor& colour,
                    bool tabular) {
    // Measuring and drawing must use the same digit widths, so `tabular` picks both the ruler here
    // and the drawing call at the end.
    const auto widthOf = [&](const QFont& f) {
        return tabular ? Fonts::tabularWidth(f, text) : QFontMetricsF(f).horizontalAdvance(text);
    };
    const double natural = widthOf(font);
    // In a 66-point box, text 100 wide is scaled by 0.66 and fits. Text 132 wide would need 0.5,
    // is held at 0.6 and still measures about 79, so it goes on to be elided.
    if (natural > rect.width() && natural > 0) {
        const double scale = std::max(kMinimumScale, rect.width() / natural);
        font.setPointSizeF(font.pointSizeF() * scale);
    }
    p.setFont(font);
    p.setPen(colour);
    QString shown = text;
    // The half point of slack keeps text that was just shrunk to fit from gaining an ellipsis
    // through a small rounding difference in the font's metrics.
    if (widthOf(font) > rect.width() + 0.5)
        shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    if (tabular)
        Fonts::drawTabular(p, rect, Qt::AlignHCenter, shown);
    else
        p.drawText(rect, Qt::AlignCenter, shown);
}

} // namespace

QString countdownText(double secondsLeft) {
    // NaN would pass through std::min below and make the cast to an integer undefined, so it
    // counts as zero, as do infinities and times already past.
    if (!std::isfinite(secondsLeft) || secondsLeft < 0) secondsLeft = 0;
    // Beyond a few years a countdown has nothing useful to say; keep it finite.
    const auto total = static_cast<long long>(std::ceil(std::min(secondsLeft, 1e9)));
    const long long h = total / 3600, m = (total / 60) % 60, s = total % 60;
    const auto two = [](long long v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    // Hours show only once more than an hour is left.
    if (total > 3600) return QString::number(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
    // Minutes are not wrapped at 60 here: 3600 seconds gives "60:00", where `m` would give 0.
    // Rounding up means 244.2 seconds shows as "4:05", and "0:00" appears only when no time is
    // left.
    return QString::number(total / 60) + QLatin1Char(':') + two(s);
}

// MARK: AgentBadge

AgentBadge::AgentBadge(QString emoji, QWidget* parent) : QWidget(parent), emoji_(std::move(emoji)) {
    setObjectName(QStringLiteral("AgentBadge"));
    hop_.setOnChange([this] { update(); });
}

void AgentBadge::showEvent(QShowEvent*) {
    // Each new badge drops into place and bounces once.
    if (hopped_) return;
    // The flag lives as long as the widget, so hiding and showing the same badge does not replay
    // the bounce.
    hopped_ = true;
    hop_.setTarget(1, {0.45, 0.5, 0}, 0.15);
}

void AgentBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = hop_.value();
    // At hop 0 the emoji is drawn at 0.8 of its size and 3 points high; at 1 it is full size and
    // centred. A spring value past 1, say 1.1, gives 1.02 and 0.3 points low, which is the bounce.
    // Moving the origin to the centre before scaling makes the emoji grow about its own middle.
    const double scale = 0.8 + 0.2 * h;
    p.translate(width() / 2.0, height() / 2.0 - 3 * (1 - h));
    p.scale(scale, scale);
    p.setFont(Fonts::system(16));
    p.setPen(Palette::text());
    p.drawText(QRectF(-width() / 2.0, -height() / 2.0, width(), height()), Qt::AlignCenter, emoji_);
}

// MARK: RevenueEar

RevenueEar::RevenueEar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RevenueEar"));
    setAccessibleName(text());
    change_.setOnChange([this] { update(); });
    // Once the roll has settled the old text is dropped, so later repaints draw a single text at
    // rest.
    change_.setOnSettled([this] {
        previous_.reset();
        update();
    });
}

void RevenueEar::setFigure(std::optional<QString> figure) {
    // A feed signal that brings the same figure must not restart the roll. This also makes an
    // empty first figure a no-op, leaving the placeholder at rest.
    if (figure == figure_) return;
    // The old text rolls up and out while the new one rolls in.
    previous_ = text();
    // Taken before `figure_` is replaced, because the leaving text keeps its own colour and digit
    // style while it fades.
    previousWasFigure_ = figure_.has_value();
    figure_ = std::move(figure);
    setAccessibleName(text());
    // Progress restarts from 0 even in the middle of a roll: the text that was coming in becomes
    // the one leaving, and the one before it disappears at once.
    change_.setValue(0);
    change_.setTarget(1, Motion::kAppear);
    update();
}

QString RevenueEar::text() const {
    return figure_.value_or(QStringLiteral("$—"));
}

QColor RevenueEar::textColour() const {
    return figure_ ? Theme::accent(ToolID::sales) : Palette::tertiary();
}

void RevenueEar::drawText(QPainter& p, const QString& text, bool figure, double opacity, double dy) {
    if (opacity <= 0.001) return;
    const QRectF box = QRectF(rect()).adjusted(kEarPadding, 0, -kEarPadding, 0).translated(0, dy);
    const QFont font = earFont();
    const QColor colour = figure ? Theme::accent(ToolID::sales) : Palette::tertiary();
    p.setOpacity(opacity);
    // The glow goes under the text, so the sharp glyphs stay on top. The numbers in braces cover
    // what its shape depends on: the text, the box width and the vertical shift. The placeholder
    // gets no glow.
    if (figure && Theme::isNeon()) {
        glow_.paint(p, QRectF(rect()), colour, 5, {double(qHash(text)), box.width(), dy},
                    [&](QPainter& q) { drawFittedText(q, box, font, text, Qt::white, true); });
    }
    drawFittedText(p, box, font, text, colour, figure);
    // paintEvent draws two texts with one painter, so the opacity is put back for the next.
    p.setOpacity(1);
}

void RevenueEar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The spring may overshoot, and 1 - t must stay a valid opacity. At t = 0.25 the old text is
    // at 0.75 opacity and 2 points up, while the new one is at 0.25 and 6 points below its resting
    // place.
    const double t = std::clamp(change_.value(), 0.0, 1.0);
    if (previous_ && t < 1) {
        drawText(p, *previous_, previousWasFigure_, 1 - t, -8 * t);
        drawText(p, text(), figure_.has_value(), t, 8 * (1 - t));
    } else {
        drawText(p, text(), figure_.has_value(), 1, 0);
    }
}

// MARK: LimitEar

LimitEar::LimitEar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LimitEar"));
    // Goes through the setter with no limit so that the accessible name is right before the feed
    // has reported.
    setLimit(std::nullopt);
}

void LimitEar::setLimit(std::optional<ClosedEarFeeds::Limit> limit) {
    // Compared before `limit_` is overwritten. A change of percentage alone keeps the existing
    // mark widget; a change of brand, or to or from no limit, rebuilds it.
    const bool newMark = !limit_ || !limit || limit_->brand != limit->brand;
    limit_ = std::move(limit);
    if (limit_) {
        setAccessibleName(limit_->label);
        setAccessibleDescription(QString::number(limit_->percent) + QStringLiteral(" percent used"));
    } else {
        setAccessibleName(QStringLiteral("AI limit not known yet"));
        setAccessibleDescription({});
    }
    if (newMark) {
        delete mark_;
        mark_ = nullptr;
        if (limit_) {
            // A brand that brandFromRaw() does not know leaves the ring without a mark.
            if (auto brand = brandFromRaw(limit_->brand.toStdString())) {
                mark_ = new BrandLogo(*brand, 8, BrandLogo::Style::glyph, true, this);
                // A click on the mark falls through to the ear, and from there to ClosedEars.
                mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
                mark_->show();
            }
        }
    }
    // Needed even when the mark is kept: the ring moves as the text changes width, for example
    // from "9%" to "10%".
    placeMark();
    update();
}

QString LimitEar::text() const {
    return limit_ ? QString::number(limit_->percent) + QLatin1Char('%') : QStringLiteral("—");
}

// Only the arc is limited: 137 percent fills the ring while text() still says "137%". Negative
// values give an empty arc, and 25 gives 0.25.
double LimitEar::arcFraction() const {
    return limit_ ? std::clamp(limit_->percent, 0, 100) / 100.0 : 0.0;
}

double LimitEar::textWidth() const {
    // In a 78-point ear this leaves 78 - 12 - 17 - 5 = 44 points for the percentage. Wider text is
    // given that room and shrunk by drawFittedText(); a very narrow ear gives zero, not a negative
    // width.
    const double room = width() - 2 * kEarPadding - kRingSide - ringGap;
    return std::max(0.0, std::min(Fonts::tabularWidth(earFont(), text()), room));
}

QRectF LimitEar::ringRect() const {
    // Ring, gap and text are centred as one group. With text 30 wide in a 78-point ear the group
    // is 52 wide, so the ring starts at 13 and the text at 35.
    const double x0 = width() / 2.0 - (kRingSide + ringGap + textWidth()) / 2;
    return {x0, height() / 2.0 - kRingSide / 2, kRingSide, kRingSide};
}

void LimitEar::placeMark() {
    if (!mark_) return;
    const QSize s = mark_->sizeHint();
    const QPointF c = ringRect().center();
    mark_->setGeometry(int(std::round(c.x() - s.width() / 2.0)), int(std::round(c.y() - s.height() / 2.0)),
                       s.width(), s.height());
}

void LimitEar::resizeEvent(QResizeEvent*) {
    placeMark();
}

void LimitEar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kEarPadding, 0, -kEarPadding, 0);
    const QFont font = earFont();
    // Without a limit there is no ring, so the dash is centred in the whole ear.
    if (!limit_) {
        drawFittedText(p, box, font, text(), Palette::tertiary(), false);
        return;
    }
    const QColor c = limit_->colour;
    // Half the 2-point pen falls outside the path, so an inset of 1 keeps the stroke within the
    // 17-point ring.
    const QRectF ring = ringRect().adjusted(1, 1, -1, -1);
    p.setPen(QPen(Palette::track(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    // Zero draws the track alone, with no round cap to suggest some use. For 25 percent the arc
    // starts at twelve o'clock (1440) and spans -1440, clockwise to three o'clock.
    if (limit_->percent > 0) {
        QPen arc(c, 2);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        // Qt's angles run counter-clockwise from three o'clock in 1/16°.
        p.drawArc(ring, 90 * 16, -int(std::round(arcFraction() * 360 * 16)));
    }
    const QString label = text();
    const QRectF textRect(ringRect().right() + ringGap, box.top(), textWidth(), box.height());
    if (Theme::isNeon()) {
        glow_.paint(p, QRectF(rect()), c, 5, {double(limit_->percent), textRect.x()},
                    [&](QPainter& q) { drawFittedText(q, textRect, font, label, Qt::white, true); });
    }
    drawFittedText(p, textRect, font, label, c, true);
}

// MARK: Equalizer

Equalizer::Equalizer(QColor colour, QWidget* parent) : QWidget(parent), colour_(std::move(colour)) {
    setObjectName(QStringLiteral("Equalizer"));
    // Four bars 3 wide with three gaps of 2 make 18, which matches the step of 5 in paintEvent().
    // The tallest bar is 14, so it fits in 16.
    setFixedSize(3 * 4 + 2 * 3, 16);
}

Equalizer::~Equalizer() {
    // The tick calls update() on this widget, so it must not run after the widget is gone.
    if (ticker_) ticker_->cancel();
}

std::array<double, 4> Equalizer::barHeights(double s) {
    // Each height lies between 5 and 14. Bar i swings at its own speed, 3 + i, and starts at its
    // own phase, so the bars do not move together: at s = 0 they are about 5, 12.6, 13.2 and 6.3.
    std::array<double, 4> heights{};
    for (int i = 0; i < 4; ++i)
        heights[size_t(i)] = std::abs(std::sin((3 + i) * s + i)) * 9 + 5;
    return heights;
}

void Equalizer::showEvent(QShowEvent*) {
    // A repeated show replaces the ticker, so two never run side by side.
    if (ticker_) ticker_->cancel();
    ticker_ = MainQueue::every(kInterval, [this] { update(); });
}

void Equalizer::hideEvent(QHideEvent*) {
    if (ticker_) ticker_->cancel();
    ticker_.reset();
}

void Equalizer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    const auto heights = barHeights(Clock::shared().now().referenceSeconds());
    for (int i = 0; i < 4; ++i) {
        const double h = heights[size_t(i)];
        p.drawRoundedRect(QRectF(i * 5.0, (height() - h) / 2, 3, h), 1.5, 1.5);
    }
}

// MARK: LiveEar

LiveEar::LiveEar(Ear side, LiveStatus& live, QWidget* parent) : QWidget(parent), side_(side), live_(live) {
    setObjectName(side == Ear::left ? QStringLiteral("LiveLeft") : QStringLiteral("LiveRight"));
    connect(&live_, &LiveStatus::musicPlayingChanged, this, [this] { refresh(); });
    connect(&live_, &LiveStatus::timerEndsAtChanged, this, [this] { refresh(); });
    connect(&live_, &LiveStatus::musicArtworkChanged, this, [this] { refresh(); });
    refresh();
}

LiveEar::~LiveEar() {
    if (ticker_) ticker_->cancel();
}

LiveEar::Shows LiveEar::shows() const {
    // Both sides use this same test, so they switch between music and timer together. With neither
    // music nor timer they fall back to the music look.
    const bool timerOnly = live_.timerEndsAt() && !live_.musicPlaying();
    if (side_ == Ear::left) {
        if (timerOnly) return Shows::timerGlyph;
        return live_.musicArtwork().isNull() ? Shows::musicNote : Shows::artwork;
    }
    return timerOnly ? Shows::countdown : Shows::equalizer;
}

QString LiveEar::countdown() const {
    // With no timer this passes 0, and an end already past gives a negative number; both read
    // "0:00".
    const auto end = live_.timerEndsAt();
    return countdownText(end ? end->secondsSince(Clock::shared().now()) : 0);
}

// Brings the equaliser child and the countdown ticker in line with shows(). It may be called at
// any time, since it changes only what no longer matches.
void LiveEar::refresh() {
    const bool wantsEqualizer = shows() == Shows::equalizer;
    if (wantsEqualizer && !equalizer_) {
        equalizer_ = new Equalizer(Theme::accent(ToolID::nowPlaying), this);
        equalizer_->move((width() - equalizer_->width()) / 2, (height() - equalizer_->height()) / 2);
        // A child shows with its parent; one added to a shown parent must be
        // shown by hand (hiding it here would keep it hidden for good).
        if (isVisible()) equalizer_->show();
    } else if (!wantsEqualizer && equalizer_) {
        // Deleting the child also stops its quarter-second ticker.
        delete equalizer_;
        equalizer_ = nullptr;
    }
    // The countdown changes once a second while it is on screen.
    const bool wantsTicks = shows() == Shows::countdown && isVisible();
    // A ticker already running is kept, so a status signal does not shift the moment at which the
    // seconds change.
    if (wantsTicks && !(ticker_ && ticker_->isPending())) {
        ticker_ = MainQueue::every(1.0, [this] { update(); });
    } else if (!wantsTicks && ticker_) {
        ticker_->cancel();
        ticker_.reset();
    }
    update();
}

void LiveEar::showEvent(QShowEvent*) {
    // The refresh in the constructor ran while the ear was hidden and could not start the
    // countdown's ticker; by now isVisible() is true.
    refresh();
}

void LiveEar::hideEvent(QHideEvent*) {
    if (ticker_) ticker_->cancel();
    ticker_.reset();
}

void LiveEar::resizeEvent(QResizeEvent*) {
    // The equaliser may have been placed before the ear got its final size, so it is centred
    // again.
    if (equalizer_)
        equalizer_->move((width() - equalizer_->width()) / 2, (height() - equalizer_->height()) / 2);
}

void LiveEar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    switch (shows()) {
    case Shows::timerGlyph:
        Icons::draw(p, Symbol("timer"), box, 13, Theme::accent(ToolID::timers));
        break;
    case Shows::musicNote:
        Icons::draw(p, Symbol("music.note"), box, 12, Theme::accent(ToolID::nowPlaying));
        break;
    case Shows::artwork: {
        const QImage& art = live_.musicArtwork();
        // The artwork fills a 20-point square: a 300 × 200 image is drawn 30 × 20, and the clip
        // cuts 5 points from each side.
        const QRectF frame(box.center().x() - 10, box.center().y() - 10, 20, 20);
        QPainterPath clip;
        clip.addRoundedRect(frame, 5, 5);
        p.setClipPath(clip);
        // Fill the square, keeping the aspect ratio, and crop the rest.
        const QSizeF scaled = QSizeF(art.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(frame.center().x() - scaled.width() / 2, frame.center().y() - scaled.height() / 2,
                           scaled.width(), scaled.height()),
                    art);
        break;
    }
    case Shows::countdown:
        drawFittedText(p, box.adjusted(kEarPadding, 0, -kEarPadding, 0),
                       Fonts::system(12, Fonts::Weight::semibold), countdown(), Theme::accent(ToolID::timers),
                       true);
        break;
    case Shows::equalizer:
        break; // its own child draws it
    }
}

// MARK: ClosedEars

ClosedEars::ClosedEars(ClosedStyle style, QString agentEmoji, QSizeF closed, LiveStatus& live,
                       ClosedEarFeeds& feeds, QWidget* parent)
    : QWidget(parent), style_(style), closed_(closed), live_(live), feeds_(feeds) {
    setObjectName(QStringLiteral("ClosedEars"));
    // The ears must exist before the first resize event, which lays out both of them.
    build(agentEmoji);
    resize(sizeHint());
}

void ClosedEars::build(const QString& agentEmoji) {
    using QuorvelKit::ClosedEarRules;
    using QuorvelKit::EarContent;
    ClosedEarFeeds& feeds = feeds_;
    const auto make = [&](Ear ear) -> QWidget* {
        switch (ClosedEarRules::content(style_, ear)) {
        case EarContent::agentBadge:
            return new AgentBadge(agentEmoji, this);
        case EarContent::revenue: {
            auto* revenue = new RevenueEar(this);
            // The signal tells only of later changes, so the current value is read first. The ear
            // is the connection's receiver, so Qt drops the connection when the ear is destroyed.
            revenue->setFigure(feeds.currentRevenue());
            connect(&feeds, &ClosedEarFeeds::revenueChanged, revenue,
                    [revenue, &feeds] { revenue->setFigure(feeds.currentRevenue()); });
            return revenue;
        }
        case EarContent::limit: {
            auto* limit = new LimitEar(this);
            limit->setLimit(feeds.currentLimit());
            connect(&feeds, &ClosedEarFeeds::limitChanged, limit,
                    [limit, &feeds] { limit->setLimit(feeds.currentLimit()); });
            return limit;
        }
        case EarContent::liveLeft:
            return new LiveEar(Ear::left, live_, this);
        case EarContent::liveRight:
            return new LiveEar(Ear::right, live_, this);
        }
        return nullptr;
    };
    left_ = make(Ear::left);
    right_ = make(Ear::right);
}

ClosedEars* ClosedEars::create(NotchController& controller, AppSettings& settings, LiveStatus& live,
                               QWidget* parent) {
    const auto closed = controller.state().closed();
    // Style, emoji and notch size are read once here; a later change to them needs new ears.
    auto* ears = new ClosedEars(settings.closedStyle(), settings.agentEmoji(),
                                QSizeF(closed.width, closed.height), live, controller.ears(), parent);
    // The controller is held by reference and must outlive the ears' connection.
    connect(ears, &ClosedEars::earTapped, ears,
            [ears, &controller](Ear ear) { performTap(controller, ears->style(), ear); });
    return ears;
}

void ClosedEars::performTap(NotchController& controller, ClosedStyle style, Ear ear) {
    const auto tap = QuorvelKit::ClosedEarRules::tap(style, ear);
    // The provider hook is optional. It runs first, and the tool is set before the panel opens, so
    // the panel opens on the right tool.
    if (tap.withLimitProvider && controller.ears().chooseLimitProvider)
        controller.ears().chooseLimitProvider();
    controller.state().setTool(tap.tool);
    if (!controller.state().open()) controller.setOpen(true);
}

QSize ClosedEars::sizeHint() const {
    // A closed notch of 200 × 32 gives 356 × 32 with a 78-point ear on each side.
    return {int(std::round(closed_.width() + 2 * kEarWidth)), int(std::round(closed_.height()))};
}

QRectF ClosedEars::earRect(Ear ear) const {
    // The gap between the ears is whatever the body gives the camera.
    const double x = ear == Ear::left ? 0 : std::max(kEarWidth, width() - kEarWidth);
    return {x, 0, kEarWidth, double(height())};
}

void ClosedEars::resizeEvent(QResizeEvent*) {
    left_->setGeometry(earRect(Ear::left).toRect());
    right_->setGeometry(earRect(Ear::right).toRect());
}

// Accepting the press makes Qt send the matching release here too; an ignored press travels on to
// the parent.
void ClosedEars::mousePressEvent(QMouseEvent* event) {
    // The gap over the camera belongs to the notch's own tap.
    if (earRect(Ear::left).contains(event->position()) || earRect(Ear::right).contains(event->position()))
        event->accept();
    else
        event->ignore();
}

// The ear under the pointer at release counts, not the one pressed: a press on the left ear
// released over the right one taps the right.
void ClosedEars::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    if (earRect(Ear::left).contains(event->position()))
        Q_EMIT earTapped(Ear::left);
    else if (earRect(Ear::right).contains(event->position()))
        Q_EMIT earTapped(Ear::right);
    else
        event->ignore();
}

} // namespace Quorvel
