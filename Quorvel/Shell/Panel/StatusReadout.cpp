/*
 * Shows the battery's charge with its glyph, or the time of day when no battery was read. The
 * battery is read on construction and again at each show, and that reading decides what text(),
 * the size and the painting use. Without one, a one-shot timer refreshes the clock just after each
 * minute and arms the next; hiding or destroying the widget cancels it.
 */
#include "Quorvel/Shell/Panel/StatusReadout.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "QuorvelKit/Base/Calendar.h"
#include <QPainter>
#include <cmath>

namespace Quorvel {

namespace {
constexpr double kFontSize = 11;
constexpr double kBatteryGlyphSize = 12;
constexpr double kSpacing = 4;

QFont readoutFont() {
    return Fonts::system(kFontSize, Fonts::Weight::semibold);
}
} // namespace

StatusReadout::StatusReadout(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StatusReadout"));
    battery_ = BatteryInfo::read();
    refreshTime();
}

StatusReadout::~StatusReadout() {
    // The pending callback holds a bare this, so it must not outlive the widget.
    if (tick_) tick_->cancel();
}

QString StatusReadout::timeText(QuorvelKit::Date date) {
    return QString::fromStdString(userCalendar().formatShortTime(date));
}

void StatusReadout::refreshTime() {
    time_ = timeText(Clock::shared().now());
    update();
}

QString StatusReadout::text() const {
    return battery_ ? QString::number(battery_->percent) + QLatin1Char('%') : time_;
}

QSize StatusReadout::sizeHint() const {
    double width = Fonts::tabularWidth(readoutFont(), text());
    // The glyph's box is 12 * 1.6 = 19.2 wide, so with the spacing it adds 23.2 points; paintEvent
    // uses the same sum.
    if (battery_) width += kSpacing + kBatteryGlyphSize * 1.6;
    return {int(std::ceil(width)), 16};
}

void StatusReadout::showEvent(QShowEvent*) {
    // Fresh each time it comes on screen.
    battery_ = BatteryInfo::read();
    refreshTime();
    // The text may have a new width, or the glyph may have come or gone, since the last show.
    updateGeometry();
    scheduleNextMinute();
}

void StatusReadout::hideEvent(QHideEvent*) {
    if (tick_) tick_->cancel();
    tick_.reset();
}

void StatusReadout::scheduleNextMinute() {
    if (tick_) tick_->cancel();
    tick_.reset();
    if (battery_) return; // the charge is read when the panel opens, not polled
    const double now = Clock::shared().now().unixSeconds;
    // At 125 seconds the remainder is 5, so the wait is 55; the extra 0.05 below lands the tick
    // just past the turn of the minute.
    double wait = 60 - std::fmod(now, 60.0);
    // Written as a negation because every comparison with NaN is false.
    if (!(wait > 0.05)) wait = 60; // also guards a clock that reads NaN
    tick_ = MainQueue::after(wait + 0.05, [this] {
        refreshTime();
        updateGeometry();
        scheduleNextMinute();
    });
}

void StatusReadout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = readoutFont();
    p.setFont(font);
    p.setPen(Palette::secondary());
    const QString label = text();
    const double textWidth = Fonts::tabularWidth(font, label);
    const double glyphWidth = battery_ ? kBatteryGlyphSize * 1.6 : 0;
    const double total = textWidth + (battery_ ? kSpacing + glyphWidth : 0);
    // Any spare width stays on the left.
    const double x = width() - total; // trailing edge, next to the buttons
    Fonts::drawTabular(p, QRectF(x, 0, textWidth, height()), Qt::AlignLeft, label);
    if (battery_) {
        Icons::draw(p, Symbol::namedOrFallback(battery_->symbol()),
                    QRectF(x + textWidth + kSpacing, 0, glyphWidth, height()), kBatteryGlyphSize,
                    Palette::secondary());
    }
}

} // namespace Quorvel
