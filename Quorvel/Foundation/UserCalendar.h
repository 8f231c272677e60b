#pragma once
// The user's calendar for the logic library: the system time zone, the
// first weekday of the user's locale and that locale, read from Qt.
#include "QuorvelKit/Base/Calendar.h"

#include <QString>

namespace Quorvel {

// A fresh calendar as the user's settings stand now, for work on any
// thread (a Calendar belongs to one thread). `localeId` replaces the
// user's locale, for texts that are always written in one language.
QuorvelKit::Calendar currentCalendar(const QString& localeId = QString());

// Main thread: the same, kept and made again only when the zone or the
// locale changed.
const QuorvelKit::Calendar& userCalendar();
const QuorvelKit::Calendar& userCalendar(const QString& localeId);
// For tests: how many calendars userCalendar has made so far.
int userCalendarsMade();

} // namespace Quorvel
