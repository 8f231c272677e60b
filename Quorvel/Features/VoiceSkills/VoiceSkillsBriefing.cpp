/*
 * Builds the daily answer in one coroutine: it asks the stores to refresh, waits for them in turn,
 * then turns what they hold into rows and sentences. Rows make up the card, while the sentences,
 * which come just from sales and from a current or coming meeting, supply the text and the speech.
 * The waits draw on one allowance in a fixed order, so time used by an early store is gone for the
 * later ones. Nothing suspends after the last wait.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsAIWords.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Features/Voice/VoiceWait.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"

#include "QuorvelKit/Voice/VoiceSkillMath.h"
#include "QuorvelKit/Weather/WeatherReport.h"

#include <QStringList>

#include <algorithm>

// One card that sums up the day: yesterday's and today's sales, what is
// left of today's calendar, the AI plan's session and today's weather. The
// stores are asked to refresh and waited for within one shared budget; a
// store that is not ready by then only loses its section.

namespace Quorvel {

using QuorvelKit::AILimitSnapshot;
using QuorvelKit::AIProvider;
using QuorvelKit::Date;
using QuorvelKit::ToolID;
using QuorvelKit::VoicePeriod;
using QuorvelKit::WeatherReport;
namespace Math = QuorvelKit::VoiceSkillMath;

namespace {

constexpr double kBudget = 1.5;
// Upper limit in seconds for the AI limits wait alone, so that a store that signals no change
// can't use up what weather and calendar still need.
constexpr double kLimitsShare = 0.5;
// Applies to the title in the sentence; the row gets the title in full.
constexpr std::int64_t kTitleWidth = 26;

using UpcomingList = std::vector<PortedEventStore::Upcoming>;

// Its own frame holds the callback, so it may outlive the briefing's wait.
QCoro::Task<UpcomingList> awaitUpcoming(CallbackResult<UpcomingList> pending) {
    co_return co_await pending;
}

} // namespace

QCoro::Task<VoiceAnswer> VoiceSkills::briefing() {
    const VoiceSkillStores& table = stores();
    SalesModel& sales = table.sales();
    AIUsageStore& ai = table.aiUsage();
    WeatherStore& weather = table.weather();
    PortedEventStore& events = table.events();

    const Date start = Clock::shared().now();
    // What remains of the budget, never below zero. If sales takes 1.1 s, 0.4 s is left, so the AI
    // wait gets min(0.5, 0.4) = 0.4 s; once 1.5 s have passed, the remaining waits get a limit of
    // 0.
    auto left = [start] { return std::max(0.0, kBudget - Clock::shared().now().secondsSince(start)); };
    const QuorvelKit::Calendar calendar = environment().calendar();

    // All requests go out before the first wait, so the time spent waiting for one store also
    // counts for the others.
    sales.reloadConnected();
    ai.refresh();
    weather.refresh(false);
    events.refreshAccess();

    // The calendar is read on the store's worker: start it now so that it
    // runs while the other stores are waited for.
    const bool calendarOn = events.calendarAccess() == PortedEventStore::Access::granted;
    CallbackResult<UpcomingList> upcoming;
    if (calendarOn) {
        const Date dayEnd = calendar.addingDays(calendar.startOfDay(start), 1);
        events.upcoming(start, dayEnd, upcoming.deliver());
    }

    co_await freshenSales(left());
    // Both lambdas return true whatever happens, so they test nothing: with nextChange, it is the
    // next snapshotsChanged signal or the time limit that ends this wait.
    co_await VoiceWait::until(
        &ai, &AIUsageStore::snapshotsChanged, [] { return true; }, std::min(kLimitsShare, left()),
        [](bool) { return true; }, VoiceWait::Start::nextChange);
    co_await VoiceWait::until(
        &weather, &WeatherStore::changed, [&weather] { return weather.loading(); }, left(),
        [](bool loading) { return !loading; });
    // None means the calendar is off, did not answer in time or lost its access; an empty list
    // means a day with nothing left, which gets a row of its own.
    std::optional<UpcomingList> todays;
    if (calendarOn) {
        std::function<QCoro::Task<UpcomingList>()> read = [upcoming] { return awaitUpcoming(upcoming); };
        todays = co_await VoiceWait::result<UpcomingList>(left(), read);
        // A service that did not answer reads as an empty day: leave the
        // line out rather than say there are no more meetings.
        if (events.calendarAccess() != PortedEventStore::Access::granted) todays.reset();
    }

    // Read again because the waits may have taken over a second: a meeting that ended meanwhile
    // must not count as current.
    const Date now = Clock::shared().now();
    std::vector<VoiceRow> rows;
    QStringList sentences;

    // A connected account that has never been refreshed could otherwise show up as a day without
    // sales.
    if (!sales.connected().empty() && sales.lastRefreshed()) {
        const auto yesterday = Math::revenue(sales.entries(), VoicePeriod::yesterday, now, calendar, 30);
        const auto today = Math::revenue(sales.entries(), VoicePeriod::today, now, calendar, 30);
        rows.emplace_back(qs(QuorvelKit::symbol(ToolID::sales)), QStringLiteral("Yesterday"),
                          QStringLiteral("Today so far ") + qs(Math::money(today.total, today.currency)),
                          qs(Math::money(yesterday.total, yesterday.currency)), ToolID::sales);
        sentences << (yesterday.total <= 0 ? QStringLiteral("No sales yesterday.")
                                           : QStringLiteral("You made ") +
                                                 qs(Math::money(yesterday.total, yesterday.currency)) +
                                                 QStringLiteral(" yesterday."));
    }

    if (calendarOn && todays) {
        UpcomingList timed;
        for (const auto& item : *todays)
            if (!item.event.allDay) timed.push_back(item);
        // Tests the end, not the start, so a meeting in progress is found. At 10:15, with 9:00 to
        // 10:00 and 10:00 to 11:00 in the list, the second is picked and reads as running until
        // 11:00. This relies on the list being in order of start.
        const auto first =
            std::find_if(timed.begin(), timed.end(), [now](const auto& u) { return u.event.end > now; });
        const QString symbol = qs(QuorvelKit::symbol(ToolID::calendar));
        if (first == timed.end()) {
            rows.emplace_back(symbol, QStringLiteral("No more meetings today"), std::nullopt, std::nullopt,
                              ToolID::calendar);
        } else {
            const auto& e = first->event;
            const bool begun = e.start <= now;
            const QString startText = qs(calendar.formatShortTime(e.start));
            const QString endText = qs(calendar.formatShortTime(e.end));
            // The count covers the whole list of timed events, the shown one included, and is left
            // out when that is the only one.
            rows.emplace_back(
                symbol, qs(e.title), begun ? QStringLiteral("Now, until ") + endText : startText,
                timed.size() >= 2
                    ? std::optional<QString>(QString::number(timed.size()) + QStringLiteral(" today"))
                    : std::nullopt,
                ToolID::calendar);
            const QString title = qs(Math::clip(e.title, kTitleWidth));
            sentences << (begun ? QStringLiteral("You're in ") + title + QStringLiteral(" until ") + endText +
                                      QLatin1Char('.')
                                : QStringLiteral("First up: ") + title + QStringLiteral(" at ") + startText +
                                      QLatin1Char('.'));
        }
    }

    QStringList limits;
    for (const AIProvider provider : {AIProvider::claude, AIProvider::codex}) {
        const AILimitSnapshot snapshot = ai.snapshot(provider);
        if (snapshot.status != AILimitSnapshot::Status::connected) continue;
        if (const auto text = AIWords::sessionPercentText(snapshot, now)) limits << *text;
    }
    if (!limits.isEmpty())
        rows.emplace_back(qs(QuorvelKit::symbol(ToolID::aiUsage)), limits.join(QStringLiteral(" \u00b7 ")),
                          QStringLiteral("AI limits, this session"), std::nullopt, ToolID::aiUsage);

    if (const auto& report = weather.report()) {
        // Matched by date rather than by position, since the first day of a report need not be
        // today. The pointer leads into the report, so nothing may suspend between here and its
        // use.
        const WeatherReport::Day* today = nullptr;
        for (const auto& d : report->days)
            if (calendar.isSameDay(d.date, now)) {
                today = &d;
                break;
            }
        std::vector<Math::ForecastHour> hours;
        for (const auto& h : report->hours)
            hours.push_back({h.time, h.symbol});
        // Rain wins over the temperatures; with neither a wet hour nor an entry for today this
        // stays empty and the detail line has only the place to show.
        std::optional<QString> first;
        if (const auto wet = Math::firstWet(hours))
            first = QStringLiteral("Rain around ") + qs(calendar.formatShortTime(*wet));
        else if (today)
            first = QStringLiteral("High ") + weather.temperatureText(today->high) +
                    QStringLiteral(", low ") + weather.temperatureText(today->low);
        const std::optional<QString> place =
            weather.place() ? std::optional<QString>(qs(weather.place()->name)) : std::nullopt;
        rows.emplace_back(qs(WeatherReport::iconName(report->symbol)),
                          weather.temperatureText(report->temperature) + QLatin1Char(' ') +
                              qs(WeatherReport::conditionName(report->symbol)).toLower(),
                          detailLine({first, place}), std::nullopt, ToolID::weather);
    }

    const QString salutation = qs(Math::greeting(calendar.components(now).hour));
    // Rows can exist without a sentence, for example with weather alone, so the fallback depends
    // on the rows. It must be chosen before the card below moves them away.
    const QString fallback =
        rows.empty() ? QStringLiteral("Nothing new so far.") : QStringLiteral("Here's your day.");
    // The text takes the greeting and the first sentence only, so with sales and a meeting the
    // meeting is left to the speech and the card.
    const QString text =
        salutation + QStringLiteral(". ") + (sentences.isEmpty() ? fallback : sentences.first());
    const QString spoken = sentences.isEmpty() ? fallback : sentences.join(QLatin1Char(' '));
    co_return VoiceAnswer(
        text,
        {.intent = QuorvelKit::VoiceIntent::bare(QuorvelKit::VoiceIntent::Case::briefing),
         .tool = ToolID::home,
         .spoken = spoken,
         .detail = sales.connected().empty()
                       ? std::optional<QString>(QStringLiteral("Connect Stripe or Dodo to add revenue."))
                       : std::nullopt,
         .card = rows.empty() ? VoiceCardContent::none() : VoiceCardContent::rows(std::move(rows)),
         .chips = {VoiceChip::open(ToolID::home)},
         .seconds = 14});
}

} // namespace Quorvel
