/*
 * Keeps a repeating refresh of the sales model going while a provider is connected, and turns the
 * model's data into the short text of the closed notch. startTicker() subscribes to the model's
 * change signal once, and from then on follow() starts or cancels the timer whenever that signal
 * arrives. Refresh results are not handled here, since the model publishes them itself.
 * closedFigureText() is static and works from the model, the settings and the clock, so it needs
 * no ticker.
 */
#include "Quorvel/Tools/Revenue/SalesTicker.h"

#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#include "QuorvelKit/Revenue/SalesDaily.h"
#include "QuorvelKit/Revenue/SalesMonth.h"
#include "QuorvelKit/Revenue/SalesTotals.h"

#include <cmath>

namespace Quorvel {

using namespace QuorvelKit;

SalesTicker::SalesTicker(SalesModel& model, UserDefaults& defaults) : model_(model), defaults_(defaults) {}

SalesTicker::~SalesTicker() {
    // The connected lambda captures this, but its context object is the model, so the ticker's own
    // end would not cut the connection. The timer's callback captures this too and is cancelled
    // next.
    QObject::disconnect(watch_);
    stopTimer();
}

void SalesTicker::startTicker() {
    if (!started_) {
        started_ = true;
        watch_ = QObject::connect(&model_, &SalesModel::changed, &model_, [this] { follow(); });
    }
    // A second call drops a running timer, so the 300 seconds count again from this call.
    stopTimer();
    model_.reloadConnected();
    refreshIfConnected();
    follow();
}

void SalesTicker::follow() {
    if (model_.connected().empty()) {
        stopTimer();
        return;
    }
    // Change signals can come often; leaving a pending timer alone stops them from pushing the
    // next refresh back by another 300 seconds.
    if (running()) return;
    timer_ = Clock::shared().every(kInterval, [this] { refreshIfConnected(); });
}

void SalesTicker::stopTimer() {
    if (timer_) timer_->cancel();
    timer_.reset();
}

void SalesTicker::refreshIfConnected() {
    if (model_.connected().empty()) return;
    (void)model_.refresh(); // runs on; the model publishes when it ends
}

void SalesTicker::refreshIfStale() {
    if (model_.connected().empty() || model_.loading()) return;
    const auto last = model_.lastRefreshed();
    // A refresh exactly 60 seconds old still counts as fresh. Before the first refresh last is
    // empty and the refresh goes ahead.
    if (last && Clock::shared().now().secondsSince(*last) <= kFreshSeconds) return;
    (void)model_.refresh();
}

bool SalesTicker::shapesClosedFigure(const QString& key) {
    return key == QLatin1String("sales.closedShows") || key == QLatin1String("sales.goal");
}

namespace {

QString compact(std::int64_t minor, const std::string& currency) {
    return QString::fromStdString(RevenueText::compact(minor, currency, SalesTotals::minorDigits(currency)));
}

// Rounded half away from zero; none outside the 64-bit range.
std::optional<std::int64_t> rounded(double value) {
    const double r = std::round(value);
    // The bound lies just under 2^63, about 9.22e18, because casting a larger double to a 64-bit
    // integer is undefined. NaN and infinity give none as well.
    if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(r);
}

} // namespace

std::optional<QString> SalesTicker::closedFigureText(const SalesModel& model, UserDefaults& defaults) {
    if (model.connected().empty() || !model.lastRefreshed()) return std::nullopt;
    const QString choice =
        defaults.stringValue(QStringLiteral("sales.closedShows")).value_or(QStringLiteral("today"));
    const Date now = Clock::shared().now();
    const std::string main = SalesDaily::mainCurrency(model.entries());

    if (choice == QLatin1String("month") || choice == QLatin1String("goal")) {
        const auto summary =
            SalesMonth::summary(model.entries(), main, now, model.historyFrom(), userCalendar());
        const std::int64_t monthToDate = summary.monthToDate;
        const double goal = defaults.doubleValue(QStringLiteral("sales.goal")).value_or(0);
        if (choice == QLatin1String("goal") && goal > 0) {
            const auto goalMinor = rounded(goal * std::pow(10.0, SalesTotals::minorDigits(main)));
            // A goal too large for 64 bits shows 0 %, never a crash.
            if (!goalMinor || *goalMinor < 1) return QStringLiteral("0%");
            // With 125000 so far and a goal of 500000 minor units this gives 25; past the goal it
            // rises above 100.
            const auto percent = rounded(double(monthToDate) / double(*goalMinor) * 100.0);
            return QString::number(percent.value_or(0)) + QLatin1Char('%');
        }
        // The choice "goal" without a goal above 0 also ends here and shows the month's amount.
        return compact(monthToDate, main);
    }
    if (choice == QLatin1String("mrr")) {
        if (const auto& summary = model.subscriptionSummary())
            return compact(summary->mrr, summary->currency);
    }
    // Serves "today", an unknown choice, and "mrr" without a subscription summary. Only the first
    // currency of the sorted order is shown.
    const CurrencyTotals today = model.todayTotals();
    const auto order = SalesTotals::sortedCurrencies(today);
    if (order.empty()) return compact(0, main);
    return compact(today.at(order.front()), order.front());
}

} // namespace Quorvel
