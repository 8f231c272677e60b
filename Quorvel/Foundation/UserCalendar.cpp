#include "Quorvel/Foundation/UserCalendar.h"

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
    return int(QLocale().firstDayOfWeek()) % 7 + 1;
}

} // namespace

QuorvelKit::Calendar currentCalendar(const QString& localeId) {
    return QuorvelKit::Calendar(systemZone(), firstWeekday(),
                                icuLocale(localeId.isEmpty() ? QLocale().name() : localeId));
}

namespace {
int calendarsMade = 0;
}

const QuorvelKit::Calendar& userCalendar(const QString& localeId) {
    // Kept by what was asked for, not by what the calendar reports: a zone
    // ICU does not know reads as "UTC" there, and comparing with that would
    // make a new calendar on every call.
    struct Kept {
        std::string zone;
        int weekday = 0;
        std::string locale;
        QuorvelKit::Calendar calendar;
    };
    static std::map<QString, Kept> cache;
    const std::string zone = systemZone();
    const int weekday = firstWeekday();
    const std::string locale = icuLocale(localeId.isEmpty() ? QLocale().name() : localeId);
    auto it = cache.find(localeId);
    if (it == cache.end() || it->second.zone != zone || it->second.weekday != weekday ||
        it->second.locale != locale) {
        ++calendarsMade;
        it = cache
                 .insert_or_assign(localeId,
                                   Kept{zone, weekday, locale, QuorvelKit::Calendar(zone, weekday, locale)})
                 .first;
    }
    return it->second.calendar;
}

int userCalendarsMade() {
    return calendarsMade;
}

const QuorvelKit::Calendar& userCalendar() {
    return userCalendar(QString());
}

} // namespace Quorvel
