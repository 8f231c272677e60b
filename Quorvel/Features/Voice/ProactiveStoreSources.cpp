/*
 * Turns what the application's stores hold into the plain values that the notice rules compare.
 * refresh() sets the stores reading once per check, and the getters afterwards only convert what
 * has arrived, so an answer can come from an earlier check. A store that is not supplied, or has
 * nothing to report, gives none, an empty list or false. Calendar entries arrive through a
 * callback and wait in the shared block until meetings() copies them out. Agent reports skip this
 * polling: connectAgents() forwards them to the center whenever the alert history changes.
 */
#include "Quorvel/Features/Voice/ProactiveStoreSources.h"

#include "Quorvel/Features/Alerts/AgentAlerts.h"
#include "Quorvel/Features/Voice/ProactiveCenter.h"
#include "Quorvel/Platform/CallActivity.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Platform/UserIdle.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Tools/Timers/TimersStore.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"

#include "QuorvelKit/Agents/AILimitText.h"
#include "QuorvelKit/Agents/AILimits.h"
#include "QuorvelKit/Agents/AgentEvent.h"
#include "QuorvelKit/Revenue/SaleDetector.h"
#include "QuorvelKit/Voice/VoiceSkillMath.h"
#include "QuorvelKit/Weather/WeatherReport.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Quorvel {

using QuorvelKit::Date;
namespace Rules = QuorvelKit::ProactiveRules;
namespace Math = QuorvelKit::VoiceSkillMath;

namespace {

// How far ahead the calendar is asked: the meeting notice looks five and a
// half minutes ahead, and the answer lands a check later.
constexpr double kMeetingLookahead = 15 * 60;
// Sales older than this are not "new" to the notice.
constexpr double kRecentSales = 2 * 86400;
// Passed to each revenue calculation here, so the month figure and the summary lines work from the
// same length of history.
constexpr int kSalesHistoryDays = 30;

} // namespace

// Held by a shared_ptr apart from the object itself, so a calendar answer that arrives after the
// object is gone can find that out through its weak pointer.
struct ProactiveStoreSources::Shared {
    std::vector<ProactiveMeeting> meetings;
};

// The shared block is created here, so meetings() can read it before the calendar has answered
// once.
ProactiveStoreSources::ProactiveStoreSources(Stores stores, std::function<QuorvelKit::Calendar()> calendar)
    : stores_(stores), calendar_(std::move(calendar)), shared_(std::make_shared<Shared>()) {}

ProactiveStoreSources::~ProactiveStoreSources() = default;

// The number is cast back without a check, so pass only values taken from AILimitWindow::Kind, as
// limitWindows() does.
std::string ProactiveStoreSources::windowWord(int kind) {
    return std::string(
        QuorvelKit::AILimitText::windowWord(static_cast<QuorvelKit::AILimitWindow::Kind>(kind)));
}

// Must run before the getters of the same check: busiestProcess() and inCall() read what is
// sampled here, and only when the wants ask for it.
void ProactiveStoreSources::refresh(Date now, const ProactiveWants& wants) {
    if (stores_.idle) stores_.idle->refresh();
    if (stores_.calls && wants.callState) stores_.calls->refresh();
    // Process shares are measured from one such sample to the next, so with
    // a check a minute each reading is the last minute's average.
    if (stores_.system)
        stores_.system->sampleNow(wants.wants(QuorvelKit::ProactiveMoment::runawayProcess) ? kBusiestSampled
                                                                                           : 0);
    if (stores_.aiUsage) stores_.aiUsage->pollLimits(now);
    // Both stores reuse a recent answer (half an hour, five minutes), so
    // asking every minute costs a request only when theirs has aged.
    if (stores_.weather) stores_.weather->refresh(false);
    if (stores_.stocks) stores_.stocks->refresh(false);
    // Without granted access the calendar is not queried at all, so a check does not depend on the
    // permission being there.
    if (stores_.events && stores_.events->calendarAccess() == PortedEventStore::Access::granted) {
        // The callback captures neither this nor a strong reference: it must not touch a destroyed
        // object, nor keep the list alive for an answer nobody will read.
        std::weak_ptr<Shared> weak = shared_;
        stores_.events->upcoming(
            now, now.adding(kMeetingLookahead), [weak](std::vector<PortedEventStore::Upcoming> list) {
                auto shared = weak.lock();
                if (!shared) return;
                // Each answer replaces the previous one completely, so an empty answer empties the
                // list and cancelled meetings disappear.
                shared->meetings.clear();
                for (const auto& item : list)
                    shared->meetings.push_back(
                        {Rules::Meeting{item.event.id, item.event.title, item.event.start, item.event.allDay},
                         item.link});
            });
    }
}

// Skips providers that are not connected, whose windows would say nothing current.
// morningSummary() uses the same list, so its highest limit follows this filter too.
std::vector<Rules::LimitWindow> ProactiveStoreSources::limitWindows() {
    std::vector<Rules::LimitWindow> windows;
    if (!stores_.aiUsage) return windows;
    for (const auto& [provider, snapshot] : stores_.aiUsage->snapshots()) {
        if (snapshot.status != QuorvelKit::AILimitSnapshot::Status::connected) continue;
        for (const auto& window : snapshot.windows)
            windows.push_back({std::string(QuorvelKit::AILimitText::providerWord(provider)),
                               windowWord(static_cast<int>(window.kind)), window.usedPercent,
                               window.resetsAt});
    }
    return windows;
}

// Gives none until an account is connected and a first refresh has finished. An empty list would
// instead mean "no recent sales", and the center's first run would record that as its starting
// point.
std::optional<ProactiveSales> ProactiveStoreSources::sales() {
    if (!stores_.sales || stores_.sales->connected().empty() || !stores_.sales->lastRefreshed())
        return std::nullopt;
    const Date now = Clock::shared().now();
    const auto calendar = calendar_();
    const auto& entries = stores_.sales->entries();
    ProactiveSales out;
    const auto month =
        Math::revenue(entries, QuorvelKit::VoicePeriod::thisMonth, now, calendar, kSalesHistoryDays);
    out.currency = month.currency;
    // The total counts hundredths while ProactiveSales wants major units: 124000 becomes 1240.0.
    out.monthRevenue = static_cast<double>(month.total) / 100.0;
    for (const auto& entry : entries) {
        if (!entry.paid || entry.kind != QuorvelKit::SalesEntry::Kind::sale) continue;
        // A sale exactly two days old (172800 seconds) still passes; one second more and it is
        // dropped.
        if (now.secondsSince(entry.date) > kRecentSales) continue;
        std::string text = Math::money(entry.amount, entry.currency);
        if (entry.product && !entry.product->empty()) text += " for " + Math::clip(*entry.product, 30);
        // The signature is computed from the entry rather than its position, so the same sale can
        // be recognised when the list is rebuilt at the next check.
        out.recentPaid.push_back({QuorvelKit::SaleDetector::signature(entry), std::move(text)});
    }
    return out;
}

// The date is ignored because the range was fixed when refresh() asked. The list may therefore
// still hold a meeting that has started since.
std::vector<ProactiveMeeting> ProactiveStoreSources::meetings(Date) {
    return shared_->meetings;
}

std::optional<ProactiveBattery> ProactiveStoreSources::battery() {
    if (!stores_.system) return std::nullopt;
    const auto& battery = stores_.system->reading().battery;
    if (!battery) return std::nullopt;
    // Clamped while still 64 bits wide, so an absurd reading cannot wrap when narrowed to int:
    // 5000000000 becomes 1000. Values outside 0 to 100 can still come through.
    return ProactiveBattery{static_cast<int>(std::clamp<std::int64_t>(battery->percent, -1, 1000)),
                            battery->charging};
}

std::optional<std::int64_t> ProactiveStoreSources::diskFree() {
    if (!stores_.system) return std::nullopt;
    const auto& reading = stores_.system->reading();
    // A disk that was not read reports no size at all.
    if (reading.diskTotal <= 0) return std::nullopt;
    return reading.diskFree;
}

std::optional<ProactiveWeather> ProactiveStoreSources::weather() {
    if (!stores_.weather || !stores_.weather->report()) return std::nullopt;
    const auto& report = *stores_.weather->report();
    ProactiveWeather out{report.symbol, {}};
    for (const auto& hour : report.hours)
        out.hours.push_back({hour.time, hour.symbol});
    return out;
}

std::vector<Rules::StockMove> ProactiveStoreSources::stockMoves() {
    std::vector<Rules::StockMove> moves;
    if (!stores_.stocks) return moves;
    for (const auto& symbol : stores_.stocks->symbols()) {
        auto found = stores_.stocks->quotes().find(symbol);
        // A symbol without a quote is left out, and so is one without a positive previous close,
        // since a relative change needs that as its base.
        if (found == stores_.stocks->quotes().end() || found->second.previousClose <= 0) continue;
        const double change = found->second.changeFraction() * 100;
        // The fraction has become per cent by now (0.05 is 5). A NaN would make every threshold
        // comparison false, so it is dropped here.
        if (std::isfinite(change)) moves.push_back({symbol, change});
    }
    return moves;
}

std::optional<ProactiveTimers> ProactiveStoreSources::timers() {
    if (!stores_.timers) return std::nullopt;
    ProactiveTimers out;
    // Any phase other than focus counts as rest, so a change between two kinds of break does not
    // look like a phase ending.
    out.phase = stores_.timers->phase() == TimersStore::Phase::focus ? ProactiveTimers::Phase::focus
                                                                     : ProactiveTimers::Phase::rest;
    out.countdownEnd = stores_.timers->countdown().endsAt;
    return out;
}

std::optional<double> ProactiveStoreSources::idleSeconds() {
    return stores_.idle ? stores_.idle->seconds() : std::nullopt;
}

std::optional<Rules::BusyProcess> ProactiveStoreSources::busiestProcess() {
    if (!stores_.system) return std::nullopt;
    auto top = Math::topProcess(stores_.system->busiest());
    // Reads the sample taken by refresh(); without a top process, or with a share that is not a
    // finite number, there is no answer.
    if (!top || !std::isfinite(top->percent)) return std::nullopt;
    return Rules::BusyProcess{std::move(top->name), top->percent};
}

bool ProactiveStoreSources::inCall() {
    return stores_.calls && stores_.calls->inCall();
}

std::vector<ProactiveSummaryLine>
ProactiveStoreSources::morningSummary(Date now, const QuorvelKit::Calendar& calendar) {
    std::vector<ProactiveSummaryLine> lines;
    if (stores_.sales && stores_.sales->lastRefreshed()) {
        // On weekday 2 the line covers the past week instead of one day. The title is chosen from
        // the same period, so label and amount cannot disagree.
        const auto period = calendar.weekday(now) == 2 ? QuorvelKit::VoicePeriod::lastWeek
                                                       : QuorvelKit::VoicePeriod::yesterday;
        const auto revenue =
            Math::revenue(stores_.sales->entries(), period, now, calendar, kSalesHistoryDays);
        lines.push_back(
            {"dollarsign.circle.fill",
             period == QuorvelKit::VoicePeriod::lastWeek ? "Revenue last week" : "Revenue yesterday",
             Math::money(revenue.total, revenue.currency)});
    }
    if (stores_.events && stores_.events->calendarAccess() == PortedEventStore::Access::granted) {
        // All-day entries are not counted as meetings: two calls and a holiday give 2. A day
        // without meetings still gets its line, with 0.
        std::int64_t count = 0;
        for (const auto& event : stores_.events->eventsToday(now))
            if (!event.allDay) ++count;
        lines.push_back({"calendar", "Meetings today", std::to_string(count)});
    }
    // Starts below zero so that "no windows" differs from "nothing used": a single window at 0
    // still gives a 0% line, and 72.6 with 41 gives 73%.
    double highest = -1;
    for (const auto& window : limitWindows())
        highest = std::max(highest, window.used);
    if (highest >= 0)
        lines.push_back({"gauge.with.dots.needle.67percent", "Highest AI limit",
                         std::to_string(static_cast<long long>(std::llround(highest))) + "%"});
    if (stores_.weather && stores_.weather->report()) {
        const auto& report = *stores_.weather->report();
        lines.push_back({"cloud.sun.fill", QuorvelKit::WeatherReport::conditionName(report.symbol),
                         stores_.weather->temperatureText(report.temperature).toStdString()});
    }
    return lines;
}

std::vector<ProactiveSummaryLine>
ProactiveStoreSources::eveningSummary(Date now, const QuorvelKit::Calendar& calendar) {
    std::vector<ProactiveSummaryLine> lines;
    if (stores_.sales && stores_.sales->lastRefreshed()) {
        const auto revenue = Math::revenue(stores_.sales->entries(), QuorvelKit::VoicePeriod::today, now,
                                           calendar, kSalesHistoryDays);
        lines.push_back(
            {"dollarsign.circle.fill", "Revenue today", Math::money(revenue.total, revenue.currency)});
    }
    if (stores_.timers)
        lines.push_back({"timer", "Focus sessions", std::to_string(stores_.timers->sessions())});
    if (stores_.aiUsage && stores_.aiUsage->usageLoaded()) {
        std::int64_t tokens = 0;
        // Takes the last entry of each provider's days as today's count and adds them up. back()
        // needs days to hold at least one entry.
        for (const auto& [provider, summary] : stores_.aiUsage->usage())
            tokens += summary.days.back();
        lines.push_back({"sparkles", "AI tokens today", Math::tokenWords(tokens)});
    }
    return lines;
}

// The center is the connection's context object, so Qt drops the connection when the center is
// destroyed and the captured reference is not used after that. The returned handle lets the caller
// disconnect earlier.
QMetaObject::Connection ProactiveStoreSources::connectAgents(AgentAlerts& alerts, ProactiveCenter& center) {
    QPointer<AgentAlerts> source(&alerts);
    // Shared so that the handler remembers the last report between signals. It starts with the
    // newest entry already in the history, which is therefore not announced as new.
    auto last = std::make_shared<std::optional<QuorvelKit::AgentEvent>>();
    if (!alerts.history().empty()) *last = alerts.history().front();
    return QObject::connect(&alerts, &AgentAlerts::historyChanged, &center, [source, last, &center] {
        if (!source || source->history().empty()) return;
        const auto& newest = source->history().front();
        // The signal says only that the history changed. If the front entry is the same as before,
        // for instance after an older one was removed, nothing is sent.
        if (*last && **last == newest) return;
        *last = newest;
        ProactiveAgentEvent event;
        event.agent = std::string(QuorvelKit::name(newest.agent == QuorvelKit::AgentKind::claude
                                                       ? QuorvelKit::AIProvider::claude
                                                       : QuorvelKit::AIProvider::codex));
        // Whatever is neither done nor needsYou is reported as an error, so a new event kind needs
        // its own case here.
        event.kind = newest.kind == QuorvelKit::AgentEventKind::done ? ProactiveAgentEvent::Kind::done
                     : newest.kind == QuorvelKit::AgentEventKind::needsYou
                         ? ProactiveAgentEvent::Kind::needsYou
                         : ProactiveAgentEvent::Kind::error;
        event.project = newest.project;
        event.date = newest.date;
        center.agentEvent(event);
    });
}

} // namespace Quorvel
