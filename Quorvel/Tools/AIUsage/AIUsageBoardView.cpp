/*
 * Splits one bundle of values among nine child widgets and places them by hand in three rows,
 * without a Qt layout. The constructor and setValues feed the cards the same inputs, but only the
 * constructor creates them and sets their entrance order, so a refresh changes contents alone.
 * Sizes are worked out as doubles in resizeEvent and rounded only when a widget is placed.
 */
#include "Quorvel/Tools/AIUsage/AIUsageBoardView.h"

#include "Quorvel/Tools/AIUsage/AIUsageCards.h"
#include "Quorvel/Tools/AIUsage/AIUsageColors.h"
#include "Quorvel/Tools/AIUsage/AIUsageConsistencyCard.h"
#include "Quorvel/Tools/AIUsage/AIUsageLimitsCard.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "QuorvelKit/AIUsage/AIUsageBoard.h"

#include <QLocale>

namespace Quorvel {

using QuorvelKit::AIUsageBoard;

namespace {
std::string localeId() {
    return QLocale().name().toStdString();
}
int currentHour(QuorvelKit::Date now) {
    return userCalendar().components(now).hour;
}
} // namespace

AIUsageBoardView::AIUsageBoardView(QuorvelKit::AIProvider provider, Values values,
                                   std::function<void()> connect, QWidget* parent)
    : QWidget(parent), provider_(provider) {
    const QColor accent = providerAccent(provider_);
    streak_ = new AIUsageStreakCard(values.usage, values.loaded, accent, this);
    tokens_ = new AIUsageTokensCard(values.usage, values.loaded, accent, currentHour(values.now), this);
    limits_ = new AIUsageLimitsCard(values.snapshot, values.now, accent, std::move(connect), this);
    // stats_ has five slots and each one is dereferenced below, so AIUsageBoard::stats must give
    // exactly five entries.
    const auto stats = AIUsageBoard::stats(values.usage, values.loaded, localeId());
    for (size_t i = 0; i < stats.size(); ++i)
        stats_[i] = new AIUsageStat(stats[i], accent, this);
    consistency_ = new AIUsageConsistencyCard(
        std::move(values.usage), values.loaded, accent,
        provider_ == QuorvelKit::AIProvider::claude ? Brand::claude : Brand::codex, this);

    // Staggered entrance: streak 0, tokens 1, limits 2, figures 3, consistency 4.
    streak_->setAppearIndex(0);
    tokens_->setAppearIndex(1);
    limits_->setAppearIndex(2);
    for (auto* stat : stats_)
        stat->setAppearIndex(3);
    consistency_->setAppearIndex(4);
}

void AIUsageBoardView::setValues(Values values) {
    const QColor accent = providerAccent(provider_);
    streak_->setValues(values.usage, values.loaded, accent);
    tokens_->setValues(values.usage, values.loaded, accent, currentHour(values.now));
    limits_->setValues(values.snapshot, values.now, accent);
    const auto stats = AIUsageBoard::stats(values.usage, values.loaded, localeId());
    for (size_t i = 0; i < stats.size(); ++i)
        stats_[i]->setValues(stats[i], accent);
    // The summary is moved out last: the calls above still read it, and after the move its
    // contents can't be relied on.
    consistency_->setValues(std::move(values.usage), values.loaded, accent);
}

void AIUsageBoardView::resizeEvent(QResizeEvent*) {
    const double w = width();
    const double h = height();
    const auto rows = AIUsageBoard::rows(h);
    const double limitsWidth = AIUsageBoard::limitsWidth(w);
    // The two left cards share what the limits card and two gaps leave. With w 616 and limitsWidth
    // 200 each gets (616 - 200 - 16) / 2 = 200, so the cards start at 0, 208 and 416.
    const double cardWidth = std::max(0.0, (w - limitsWidth - 2 * kSpacing) / 2);
    // Rounds both edges and takes the size from their difference, so rounding errors don't add up
    // along a row. For x 10.4 and width 20.3 the edges are 10 and 31, which gives a width of 21,
    // not 20.
    auto place = [](QWidget* widget, double x, double y, double width, double height) {
        widget->setGeometry(int(std::lround(x)), int(std::lround(y)),
                            int(std::lround(x + width) - std::lround(x)),
                            int(std::lround(y + height) - std::lround(y)));
    };
    place(streak_, 0, 0, cardWidth, rows.top);
    place(tokens_, cardWidth + kSpacing, 0, cardWidth, rows.top);
    place(limits_, w - limitsWidth, 0, limitsWidth, rows.top);

    const double figuresTop = rows.top + kSpacing;
    const double statWidth = std::max(0.0, (w - 4 * kSpacing) / 5);
    for (size_t i = 0; i < stats_.size(); ++i)
        place(stats_[i], double(i) * (statWidth + kSpacing), figuresTop, statWidth, rows.figures);

    // The last card takes the height that is left, or none on a board too short for it.
    const double consistencyTop = figuresTop + rows.figures + kSpacing;
    place(consistency_, 0, consistencyTop, w, std::max(0.0, h - consistencyTop));
}

} // namespace Quorvel
