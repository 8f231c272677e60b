#pragma once
// The calendars tests read dates against, and wall-clock times in them.
// Header only: the logic areas' tests use it without the application.
#include "QuorvelKit/Base/Calendar.h"

namespace QuorvelTest {

// Lengths of time in seconds.
inline constexpr double kMinute = 60;
inline constexpr double kHour = 3600;
inline constexpr double kDay = 86400;

inline const QuorvelKit::Calendar utc("UTC");
inline const QuorvelKit::Calendar berlin("Europe/Berlin");

// The moment the wall clock in `calendar`'s zone shows this time.
inline QuorvelKit::Date at(const QuorvelKit::Calendar& calendar, int y, int mo, int d, int h = 0, int mi = 0,
                           int s = 0) {
    return *calendar.date({y, mo, d, h, mi, s});
}

inline QuorvelKit::Date utcTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return at(utc, y, mo, d, h, mi, s);
}

inline QuorvelKit::Date berlinTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return at(berlin, y, mo, d, h, mi, s);
}

} // namespace QuorvelTest
