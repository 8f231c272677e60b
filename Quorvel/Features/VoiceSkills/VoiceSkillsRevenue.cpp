/*
 * Waits briefly for the shared SalesModel to settle, then turns its entries into a headline, a
 * detail line and a card for one period. The provider list is reloaded first, because both the
 * early "connect" answer and the freshness wait depend on it. The wait only reports whether time
 * ran out; figures and errors are read from the model afterwards. Old figures are still answered
 * when a refresh is late, and one failing provider only adds a note while there is something else
 * to report.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Features/Voice/VoiceWait.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"

#include "QuorvelKit/Revenue/RevenueProvider.h"
#include "QuorvelKit/Revenue/SalesTotals.h"
#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include <QStringList>

// How much the payment providers took in over a period, after making sure
// the sales are fresh within a short limit.

namespace Quorvel {

using QuorvelKit::HomeWidget;
using QuorvelKit::ToolID;
using QuorvelKit::VoicePeriod;
namespace Math = QuorvelKit::VoiceSkillMath;

namespace {

// Sales refreshed this recently are answered as they are.
constexpr double kFreshSeconds = 60;
// In seconds: how long an answer may be held up by a load.
constexpr double kRevenueLimit = 1.5;
// The texts below spell out "30 days", so they must change together with this number.
constexpr int kHistoryDays = 30;

} // namespace

// True means that a load was still running when the limit ran out. False does not prove that data
// exists: it also covers no connected provider and a load that ended in time by failing, so the
// caller checks lastRefreshed itself.
QCoro::Task<bool> VoiceSkills::freshenSales(double within) {
    SalesModel& model = stores().sales();
    if (model.connected().empty()) co_return false;
    // A load already under way is waited for instead of starting a second one.
    if (model.loading()) {
        // The wait yields true when the last lambda accepts the loading flag in time, hence the
        // inverted return value.
        const bool met = co_await VoiceWait::until(
            &model, &SalesModel::changed, [&model] { return model.loading(); }, within,
            [](bool loading) { return !loading; });
        co_return !met;
    }
    // A model that was never refreshed counts as stale. An age of exactly 60 seconds is still
    // fresh; 61 starts a refresh.
    const auto refreshed = model.lastRefreshed();
    if (!refreshed || Clock::shared().now().secondsSince(*refreshed) > kFreshSeconds) {
        // The refresh runs on by itself if the wait ends first. The wait is
        // for the model to settle, not for this one refresh: one started
        // meanwhile (the ticker's first, at launch) overtakes it, and this
        // one then ends without publishing, while the newest still loads.
        (void)model.refresh();
        const bool met = co_await VoiceWait::until(
            &model, &SalesModel::refreshEnded, [&model] { return model.loading(); }, within,
            [](bool loading) { return !loading; });
        co_return !met;
    }
    co_return false;
}

QCoro::Task<VoiceAnswer> VoiceSkills::revenue(VoicePeriod period, bool compare) {
    SalesModel& model = stores().sales();
    // Reloading comes before the first look at connected(), so the check below and freshenSales
    // work from the same list.
    model.reloadConnected();
    if (model.connected().empty())
        co_return VoiceSkills::toolAnswer(ToolID::sales,
                                          QStringLiteral("Connect Stripe or Dodo to see revenue."),
                                          QStringLiteral("Add a key in Settings \u2192 Revenue."),
                                          VoiceCardContent::none(), VoiceTone::warning, 6);

    const bool late = co_await freshenSales(kRevenueLimit);
    // Being late is no reason to stop if an earlier refresh left figures; only a model without any
    // refresh ends here. The revenue widget goes with today alone, here as in the final card.
    if (!model.lastRefreshed())
        co_return VoiceSkills::toolAnswer(ToolID::sales, QStringLiteral("Revenue is still loading."),
                                          QStringLiteral("Ask again in a moment."),
                                          period == VoicePeriod::today
                                              ? VoiceCardContent::widget(HomeWidget::revenue)
                                              : VoiceCardContent::none(),
                                          VoiceTone::neutral, 8);

    QStringList problems;
    for (const auto provider : model.connected()) {
        // A connected provider may have no result yet, so it is looked up with find; a missing
        // result is not counted as a problem.
        const auto it = model.results().find(provider);
        if (it != model.results().end() && it->second.error)
            problems << qs(QuorvelKit::SalesProviders::title(provider)) + QStringLiteral(": ") +
                            *it->second.error;
    }
    // Gives up only if there are no entries and every connected provider reported an error. With
    // two connected and one failing, the count is 1 against 2 and the answer goes on, with the
    // error as its last detail.
    if (model.entries().empty() && !problems.isEmpty() &&
        std::size_t(problems.size()) == model.connected().size())
        co_return VoiceSkills::toolAnswer(ToolID::sales, QStringLiteral("Couldn't load revenue."),
                                          problems.first(), VoiceCardContent::none(), VoiceTone::bad, 6);

    const QuorvelKit::Calendar calendar = environment().calendar();
    // One instant serves the whole calculation, so the period cannot shift between two clock
    // readings.
    const QuorvelKit::Date now = Clock::shared().now();
    const Math::Revenue figures = Math::revenue(model.entries(), period, now, calendar, kHistoryDays);

    std::vector<std::optional<QString>> parts;
    if (late) parts.push_back(QStringLiteral("Updating\u2026"));
    // At most one of the two notes on the loaded history is given; a partial period takes
    // precedence over a comparison that cannot be made.
    if (figures.partial)
        parts.push_back(QStringLiteral("Since ") + qs(calendar.format(figures.historyStart, "MMMd")) +
                        QStringLiteral("; only 30 days are loaded"));
    else if (compare && !figures.previous)
        parts.push_back(QStringLiteral("Can't compare: only 30 days are loaded"));
    parts.push_back(qs(Math::plural(figures.paid, "sale")));
    // Amounts in other currencies are listed beside the total, not added to it. The list stops at
    // two, so of three currencies the last in sorted order goes unmentioned.
    if (!figures.others.empty()) {
        QStringList amounts;
        for (const auto& code : QuorvelKit::SalesTotals::sortedCurrencies(figures.others)) {
            if (amounts.size() == 2) break;
            const auto it = figures.others.find(code);
            amounts << qs(Math::money(it == figures.others.end() ? 0 : it->second, code));
        }
        parts.push_back(QStringLiteral("also ") + amounts.join(QStringLiteral(", ")));
    }
    if (!problems.isEmpty()) parts.push_back(problems.first());

    VoiceCardContent card = VoiceCardContent::widget(HomeWidget::revenue);
    // The caption shows the previous figure whenever there is one, whether or not a comparison was
    // asked for; compare only decides about the note above.
    if (period != VoicePeriod::today) {
        QString caption = qs(Math::title(period));
        if (figures.previous)
            caption += QStringLiteral(" \u00b7 ") + qs(Math::money(*figures.previous, figures.currency)) +
                       QLatin1Char(' ') + qs(Math::previousLabel(period));
        card = VoiceCardContent::stat(qs(Math::money(figures.total, figures.currency)), caption);
    }
    // A fall is never shown as bad: only growth changes the tone.
    const bool grew = figures.previous && *figures.previous > 0 && figures.total > *figures.previous;
    // Growth needs a previous figure above zero: from 100 to 120 is good, from 0 to 50 stays
    // neutral.
    co_return VoiceSkills::toolAnswer(ToolID::sales, qs(Math::revenueHeadline(figures, period)),
                                      detailLine(parts), std::move(card),
                                      grew ? VoiceTone::good : VoiceTone::neutral, 8);
}

} // namespace Quorvel
