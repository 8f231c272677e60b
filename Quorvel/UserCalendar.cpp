/*
 * Builds calendars from the system time zone, the default locale's first weekday and a locale,
 * with an empty locale id standing for the default one. One function returns a new calendar by
 * value; the others share a static map keyed by the requested id and rebuild an entry once any of
 * the three settings differs. A returned reference therefore lasts only until such a rebuild.
 */
#include "Quorvel/UserCalendar.h"

#include <QLocale>
#include <QTimeZone>

#include <map>
#include <optional>

namespace Quorvel {

namespace {

std::string systemZone() {
    return QTimeZone::systemTimeZoneId().toStdString();
}

// ICU knows no "C" locale: the plain POSIX English stands for it.
std::string icuLocale(const QString& name) {
    if (name.isEmpty() || name == QLatin1String("C")) return "en_US_POSIX";
    return name.toStdString();
}

// Qt counts Monday = 1 … Sunday = 7; the calendar Sunday = 1 … Saturday = 7.
int firstWeekday() {
    // Sunday 7 becomes 0, then 1; Saturday 6 becomes 7.
    return int(QLocale().firstDayOfWeek()) % 7 + 1;
}

} // namespace

QuorvelKit::Calendar currentCalendar(const QString& localeId) {
    return QuorvelKit::Calendar(systemZone(), firstWeekday(),
                                icuLocale(localeId.isEmpty() ? QLocale().name() : localeId));
}

const QuorvelKit::Calendar& userCalendar(const QString& localeId) {
    static std::map<QString, QuorvelKit::Calendar> cache;
    const std::string zone = systemZone();
    const int weekday = firstWeekday();
    const std::string locale = icuLocale(localeId.isEmpty() ? QLocale().name() : localeId);
    auto it = cache.find(localeId);
    if (it == cache.end() || it->second.timeZoneId() != zone || it->second.firstWeekday() != weekday ||
        it->second.localeId() != locale) {
        // emplace would keep an existing entry, so the outdated one goes first.
        cache.erase(localeId);
        it = cache.emplace(localeId, QuorvelKit::Calendar(zone, weekday, locale)).first;
    }
    return it->second;
}

const QuorvelKit::Calendar& userCalendar() {
    return userCalendar(QString());
}

} // namespace Quorvel
