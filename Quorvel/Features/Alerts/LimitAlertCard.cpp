/*
 * Shows a plan-limit alert as text runs and a ring gauge around the agent's logo. Texts are worked
 * out by texts() from the alert and a time, and each run builder calls it with cardNow(), so the
 * countdown follows the clock whenever the lines are rebuilt. The ring follows sweep_, which fills
 * up to the used share for a step and drains to zero for a reset. Tests can pin the clock for all
 * cards at once, as the override is shared.
 */
#include "Quorvel/Features/Alerts/LimitAlertCard.h"

#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Features/Alerts/AgentLogo.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "QuorvelKit/Agents/AILimitText.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QTimeZone>

#include <cmath>

namespace Quorvel {

using QuorvelKit::AIProvider;
using QuorvelKit::Date;
using QuorvelKit::LimitAlertKind;

namespace {

// Built on first use and empty until a test sets it. Returned by reference so that
// setNowForTesting() can replace the stored function; an empty one makes cardNow() read the shared
// clock.
std::function<Date()>& clockOverride() {
    static std::function<Date()> now;
    return now;
}

Date cardNow() {
    return clockOverride() ? clockOverride()() : Clock::shared().now();
}

QString capitalised(std::string_view word) {
    QString text = QString::fromUtf8(word.data(), qsizetype(word.size()));
    // Indexing an empty string would be out of range, hence the check.
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

QString wholePercent(double percent) {
    // The clamp keeps huge values within what llround can return. Halves round away from zero:
    // 86.5 gives 87.
    return QString::number(std::llround(std::clamp(percent, -1e9, 1e9)));
}

} // namespace

void LimitAlertCard::setNowForTesting(std::function<Date()> now) {
    clockOverride() = std::move(now);
}

// The starting sweep reads alert_, not the moved-from parameter, and so needs alert_ declared
// before sweep_. With 80% used, a reset starts at 0.8 and runs to 0, while the other kinds start
// at 0 and run to 0.8. Use above 100% is capped at a full ring.
LimitAlertCard::LimitAlertCard(QuorvelKit::LimitAlert alert, double closedHeight, AgentAlerts& alerts,
                               QWidget* parent)
    : AlertCardView(alerts, closedHeight, parent), alert_(std::move(alert)),
      sweep_(alert_.kind == LimitAlertKind::reset ? std::min(alert_.usedPercent / 100, 1.0) : 0) {
    setObjectName(QStringLiteral("LimitAlertCard"));
    watch(sweep_);
    begin();
    const double target = alert_.kind == LimitAlertKind::reset ? 0 : std::min(alert_.usedPercent / 100, 1.0);
    // With reduced motion the ring takes its final value at once.
    if (AnimationDriver::shared().reduceMotion())
        sweep_.setValue(target);
    else
        sweep_.animateTo(target, 0.9, QuorvelKit::TimingCurve::easeOut(), 0.2);
}

QColor LimitAlertCard::tintFor(LimitAlertKind kind, bool neon) {
    switch (kind) {
    case LimitAlertKind::warning:
        return QColor(255, 214, 10);
    case LimitAlertKind::critical:
    case LimitAlertKind::reached:
        return QColor(255, 69, 58);
    case LimitAlertKind::reset:
        return neon ? QColor(57, 255, 136) : QColor(50, 215, 75);
    }
    // Reached only by a value outside the enum, which gets the warning yellow.
    return QColor(255, 214, 10);
}

QColor LimitAlertCard::tint() const {
    return tintFor(alert_.kind, Theme::isNeon());
}

void LimitAlertCard::settleIcon() {
    // Ends the ring at the value it was heading for: empty for a reset, the used share otherwise.
    sweep_.setValue(sweep_.target());
}

QString LimitAlertCard::resetPhrase(Date reset, Date now) {
    // The time of day as the user's locale writes it; the weekday always in English.
    const QuorvelKit::Calendar& calendar = userCalendar();
    const QString time = QString::fromStdString(calendar.formatShortTime(reset));
    // Compares calendar days, not hours: at 22:00 a reset at 03:00 is five hours off but reads
    // "tomorrow at". Later days get only a weekday, so a reset exactly a week away carries today's
    // name.
    if (calendar.isSameDay(reset, now)) return QStringLiteral("at ") + time;
    if (calendar.isSameDay(reset, calendar.addingDays(now, 1))) return QStringLiteral("tomorrow at ") + time;
    return QString::fromStdString(userCalendar(QStringLiteral("en_US")).format(reset, "EEE")) +
           QStringLiteral(" at ") + time;
}

LimitAlertCard::Texts LimitAlertCard::texts(const QuorvelKit::LimitAlert& alert, Date now) {
    Texts t;
    const QString word = QString::fromUtf8(QuorvelKit::LimitAlertText::window(alert.window).data());
    const QString Word = capitalised(QuorvelKit::LimitAlertText::window(alert.window));
    // A missing reset time, or one equal to or before now, does not count. The texts then leave
    // out the time and the countdown, and resetsAt is read only where this is true.
    const bool counts = alert.resetsAt && *alert.resetsAt > now;
    const QString left =
        counts ? QString::fromStdString(QuorvelKit::AILimitText::duration(alert.resetsAt->secondsSince(now)))
               : QString();
    switch (alert.kind) {
    case LimitAlertKind::warning:
    case LimitAlertKind::critical:
        // 86.6% used gives "87%" here, and the title continues the sentence. The percent is kept
        // apart so that titleRuns() can draw it larger and tinted.
        t.percent = wholePercent(alert.usedPercent) + QLatin1Char('%');
        t.title = QStringLiteral("of your ") + word + QStringLiteral(" limit used");
        t.detail = counts ? QStringLiteral("Resets ") + resetPhrase(*alert.resetsAt, now) +
                                QStringLiteral(" \u00B7 in ") + left
                          : Word + QStringLiteral(" window");
        break;
    case LimitAlertKind::reached:
        t.title = QStringLiteral("Limit reached");
        if (counts) t.resets = QStringLiteral("\u00B7 resets ") + resetPhrase(*alert.resetsAt, now);
        t.detail = counts ? Word + QStringLiteral(" limit is full \u00B7 back in ") + left
                          : Word + QStringLiteral(" limit is full");
        break;
    case LimitAlertKind::reset:
        t.title = QString::fromStdString(QuorvelKit::LimitAlertText::title(alert));
        // usedPercent of a reset alert is the level before the window emptied, the same figure the
        // ring drains from.
        t.detail = QStringLiteral("Back to 0% \u00B7 it was at ") + wholePercent(alert.usedPercent) +
                   QLatin1Char('%');
        break;
    }
    return t;
}

QString LimitAlertCard::accessibleLabel() const {
    return QString::fromStdString(QuorvelKit::LimitAlertText::headline(alert_)) + QStringLiteral(". ") +
           texts(alert_, cardNow()).detail;
}

std::vector<AlertCardView::Run> LimitAlertCard::titleRuns() const {
    const Texts t = texts(alert_, cardNow());
    std::vector<Run> runs;
    // The last argument lets the percent glow under the neon look; the other runs stay plain.
    if (!t.percent.isEmpty()) runs.push_back({t.percent, font(15, 3, true), tint(), true});
    runs.push_back({t.title, font(13.5, 2), Qt::white});
    if (!t.resets.isEmpty()) runs.push_back({t.resets, font(13.5, 2), tint()});
    return runs;
}

std::vector<AlertCardView::Run> LimitAlertCard::detailRuns() const {
    const Texts t = texts(alert_, cardNow());
    std::vector<Run> runs;
    // A reset card has no agent pill; its detail line stands alone.
    if (alert_.kind != LimitAlertKind::reset) {
        const QColor brand =
            alert_.provider == AIProvider::codex ? QColor(0x7A, 0x9D, 0xFF) : QColor(0xD9, 0x77, 0x57);
        runs.push_back({QString::fromUtf8(QuorvelKit::name(alert_.provider).data()), font(10, 3), brand,
                        false, Theme::withOpacity(brand, 0.16)});
    }
    runs.push_back({t.detail, font(12, 0), Theme::white(0.6)});
    return runs;
}

void LimitAlertCard::paintIcon(QPainter& p, const QRectF& icon) {
    const QColor c = tint();
    // Inset by half the 3-point pen so the stroke stays inside the icon.
    const QRectF ring = icon.adjusted(1.5, 1.5, -1.5, -1.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::white(0.09), 3, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(ring);
    const double sweep = std::max(sweep_.value(), 0.001);
    // Near zero no arc is drawn, since the round caps would still leave a dot at the top.
    if (sweep_.value() > 0.004) {
        if (Theme::isNeon()) {
            p.setPen(QPen(Theme::withOpacity(c, 0.35), 7, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arcs in sixteenths of a degree from three o'clock, and negative spans run
            // clockwise. So the arc starts at the top, and a sweep of 0.5 gives -2880, half a turn
            // down to the bottom. This wide, faint stroke goes first to lie under the sharp one as
            // a halo.
            p.drawArc(ring, 90 * 16, -int(std::round(std::min(sweep, 1.0) * 360 * 16)));
        }
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(ring, 90 * 16, -int(std::round(std::min(sweep, 1.0) * 360 * 16)));
    }
    const Brand brand = alert_.provider == AIProvider::codex ? Brand::codex : Brand::claude;
    // In a 44-point icon the ring's inner edge is 19 points from the centre and the tile's corners
    // about 18.4, so the tile just fits inside.
    AgentLogo::paintBrandTile(p, brand, QRectF(icon.center().x() - 13, icon.center().y() - 13, 26, 26));
    paintBadge(p, icon, true);
    const QRectF badge = badgeRect(icon);
    switch (alert_.kind) {
    case LimitAlertKind::warning:
    case LimitAlertKind::critical:
        Icons::draw(p, "exclamationmark", badge, 8, Qt::black);
        break;
    case LimitAlertKind::reached:
        Icons::draw(p, "hourglass", badge, 8, Qt::black);
        break;
    case LimitAlertKind::reset:
        Icons::draw(p, "arrow.counterclockwise", badge, 8, Qt::black);
        break;
    }
}

} // namespace Quorvel
