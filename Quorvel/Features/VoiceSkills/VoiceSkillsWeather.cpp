/*
 * Answers questions about today's or tomorrow's weather. The coroutine asks the WeatherStore to
 * refresh, waits a limited time for loading to end, then works from whatever report the store
 * holds. Missing pieces end it early, each with its own answer: no city, no report, no entry for
 * tomorrow. Otherwise the day picks the source, mainly the current conditions for today and the
 * day's own entry for tomorrow, and the focus picks the sentence.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Features/Voice/VoiceWait.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"

#include "QuorvelKit/Voice/VoiceSkillMath.h"
#include "QuorvelKit/Weather/WeatherReport.h"

// Today's and tomorrow's weather from the Weather tool's forecast; the skill
// never fetches the forecast itself.

namespace Quorvel {

using QuorvelKit::Date;
using QuorvelKit::ToolID;
using QuorvelKit::VoiceDay;
using QuorvelKit::VoiceWeatherFocus;
using QuorvelKit::WeatherReport;
namespace Math = QuorvelKit::VoiceSkillMath;

namespace {

// Limit on the wait for loading to end; when it runs out, the skill goes on with what the store
// has.
constexpr double kWeatherWait = 1.5;
constexpr std::int64_t kCityWidth = 18;

// Returns the first entry on the same calendar day, or null when the forecast has none. The
// pointer leads into report.days, so the report must stay alive and unchanged while it is used.
const WeatherReport::Day* dayOn(const WeatherReport& report, Date day, const QuorvelKit::Calendar& calendar) {
    for (const auto& d : report.days)
        if (calendar.isSameDay(d.date, day)) return &d;
    return nullptr;
}

} // namespace

QCoro::Task<VoiceAnswer> VoiceSkills::weather(VoiceDay day, VoiceWeatherFocus focus) {
    WeatherStore& store = stores().weather();
    if (!store.place())
        co_return VoiceSkills::toolAnswer(ToolID::weather, QStringLiteral("Pick a city in Weather first."),
                                          std::nullopt, VoiceCardContent::none(), VoiceTone::warning, 6);
    // Must come before the wait, which watches loading(); waiting first could find nothing loading
    // and end too early.
    store.refresh(false);
    co_await VoiceWait::until(
        &store, &WeatherStore::changed, [&store] { return store.loading(); }, kWeatherWait,
        [](bool loading) { return !loading; });
    // Checked again because other code may run while the coroutine is suspended and clear the
    // place, which is dereferenced further down for the city name.
    if (!store.place())
        co_return VoiceSkills::toolAnswer(ToolID::weather, QStringLiteral("Pick a city in Weather first."),
                                          std::nullopt, VoiceCardContent::none(), VoiceTone::warning, 6);
    // The error is looked at only when there is no report: one the store still holds is used even
    // after a failed or slow refresh.
    if (!store.report()) {
        if (store.error())
            co_return VoiceSkills::toolAnswer(ToolID::weather, QStringLiteral("Couldn't load the forecast."),
                                              QStringLiteral("Check the connection."),
                                              VoiceCardContent::none(), VoiceTone::bad, 6);
        co_return VoiceSkills::toolAnswer(ToolID::weather, QStringLiteral("The forecast is still loading."),
                                          QStringLiteral("Ask again in a moment."), VoiceCardContent::none(),
                                          VoiceTone::neutral, 6);
    }

    // A copy, so that the pointers from dayOn() don't depend on the store keeping its report.
    const WeatherReport report = *store.report();
    const Date now = Clock::shared().now();
    const QuorvelKit::Calendar calendar = environment().calendar();
    const QString city = qs(Math::clip(store.place()->name, kCityWidth));
    auto t = [&store](double celsius) { return store.temperatureText(celsius); };
    const QString Cond = qs(WeatherReport::conditionName(report.symbol));
    const QString cond = Cond.toLower();

    if (day == VoiceDay::today) {
        const WeatherReport::Day* today = dayOn(report, now, calendar);
        std::optional<QString> range;
        // Without an entry for today the range stays unset, and the general answer goes out
        // without a detail.
        if (today)
            range = QStringLiteral("High ") + t(today->high) + QStringLiteral(", low ") + t(today->low);
        QString text;
        std::optional<QString> detail;
        switch (focus) {
        case VoiceWeatherFocus::general:
            text = t(report.temperature) + QStringLiteral(" and ") + cond + QStringLiteral(" in ") + city +
                   QLatin1Char('.');
            detail = range;
            break;
        case VoiceWeatherFocus::rain: {
            // Wet weather at this moment settles the answer; the hourly list is searched only when
            // the current symbol is not wet.
            if (Math::isWet(report.symbol)) {
                text = Cond + QStringLiteral(" in ") + city + QStringLiteral(" right now.");
            } else {
                std::vector<Math::ForecastHour> hours;
                for (const auto& h : report.hours)
                    hours.push_back({h.time, h.symbol});
                const auto wet = Math::firstWet(hours);
                text = wet ? QStringLiteral("Rain likely around ") + qs(calendar.formatShortTime(*wet)) +
                                 QLatin1Char('.')
                           : QStringLiteral("No rain expected in the next 12 hours.");
            }
            detail = Cond + QStringLiteral(", ") + t(report.temperature);
            break;
        }
        // The high is added only when it is more than half a degree above the current temperature:
        // at 18 now, a high of 18.4 is left out and one of 21 is spoken. A missing entry for today
        // also leaves it out.
        case VoiceWeatherFocus::temperature:
            // Compared in Celsius whatever unit the texts use.
            text = today && today->high > report.temperature + 0.5
                       ? t(report.temperature) + QStringLiteral(" now in ") + city +
                             QStringLiteral(", up to ") + t(today->high) + QLatin1Char('.')
                       : t(report.temperature) + QStringLiteral(" now in ") + city + QLatin1Char('.');
            detail = Cond;
            break;
        }
        co_return VoiceSkills::toolAnswer(ToolID::weather, text, detail,
                                          VoiceCardContent::widget(QuorvelKit::HomeWidget::weather),
                                          VoiceTone::neutral, 8);
    }

    // Steps on by a calendar day and then matches on the day alone, so the time of day in now
    // doesn't matter.
    const WeatherReport::Day* tomorrow = dayOn(report, calendar.addingDays(now, 1), calendar);
    if (!tomorrow)
        co_return VoiceSkills::toolAnswer(ToolID::weather, QStringLiteral("No forecast for tomorrow yet."),
                                          std::nullopt, VoiceCardContent::none(), VoiceTone::neutral, 6);
    const QString DayCond = qs(WeatherReport::conditionName(tomorrow->symbol));
    const QString dayCond = DayCond.toLower();
    const QString range = t(tomorrow->low) + QStringLiteral(" to ") + t(tomorrow->high);
    QString text;
    // Kept for the rain and temperature questions; the general sentence already contains the
    // condition and the range, so there the city takes this place.
    std::optional<QString> detail = DayCond + QStringLiteral(", ") + range;
    switch (focus) {
    case VoiceWeatherFocus::general:
        text = QStringLiteral("Tomorrow: ") + dayCond + QStringLiteral(", ") + range + QLatin1Char('.');
        detail = city;
        break;
    case VoiceWeatherFocus::rain:
        text = Math::isWet(tomorrow->symbol)
                   ? DayCond + QStringLiteral(" likely tomorrow in ") + city + QLatin1Char('.')
                   : QStringLiteral("Tomorrow looks dry in ") + city + QLatin1Char('.');
        break;
    case VoiceWeatherFocus::temperature:
        text = QStringLiteral("Tomorrow: ") + range + QStringLiteral(" in ") + city + QLatin1Char('.');
        break;
    }
    co_return VoiceSkills::toolAnswer(
        ToolID::weather, text, detail,
        VoiceCardContent::stat(t(tomorrow->high),
                               DayCond + QStringLiteral(" \u00b7 low ") + t(tomorrow->low)),
        VoiceTone::neutral, 8);
}

} // namespace Quorvel
