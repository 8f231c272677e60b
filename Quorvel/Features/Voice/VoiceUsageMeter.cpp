/*
 * Keeps a day total and a month total of characters in step with user defaults. The constructor
 * and record() both go through rollover(), which restarts a stale total and loads the stored
 * values. The members change only in publish(), which signals only a real difference. Cache hits
 * are held in memory alone.
 */
#include "Quorvel/Features/Voice/VoiceUsageMeter.h"

#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Foundation/UserDefaults.h"

#include <limits>

namespace Quorvel {

namespace {
QString usageKey(const char* name) {
    return QString::fromLatin1(name);
}

// Stops at the maximum instead of overflowing when b is positive: the maximum minus 2, plus 5,
// gives the maximum.
long long saturatingAdd(long long a, long long b) {
    if (b > 0 && a > std::numeric_limits<long long>::max() - b) return std::numeric_limits<long long>::max();
    return a + b;
}
} // namespace

VoiceUsageMeter::VoiceUsageMeter(UserDefaults& defaults, QuorvelKit::Date now, CalendarSource calendar,
                                 QObject* parent)
    : QObject(parent), defaults_(defaults), calendar_(std::move(calendar)) {
    if (!calendar_) calendar_ = [] { return currentCalendar(); };
    rollover(now);
}

void VoiceUsageMeter::rollover(QuorvelKit::Date now) {
    const QuorvelKit::Calendar calendar = calendar_();
    const double dayKey = calendar.startOfDay(now).unixSeconds;
    const double monthKey = calendar.startOfMonth(now).unixSeconds;
    // A missing key reads as 0. Any difference restarts the count, even when `now` lies in an
    // earlier day.
    if (defaults_.doubleValue(usageKey(kDayKey)).value_or(0) != dayKey) {
        defaults_.set(usageKey(kDayKey), dayKey);
        defaults_.set(usageKey(kDay), qint64(0));
    }
    if (defaults_.doubleValue(usageKey(kMonthKey)).value_or(0) != monthKey) {
        defaults_.set(usageKey(kMonthKey), monthKey);
        defaults_.set(usageKey(kMonth), qint64(0));
    }
    publish(defaults_.intValue(usageKey(kDay)).value_or(0), defaults_.intValue(usageKey(kMonth)).value_or(0));
}

void VoiceUsageMeter::record(long long count, QuorvelKit::Date at) {
    // Must come first, as it loads the stored totals the sums below build on; a count of zero
    // still rolls over.
    rollover(at);
    if (count <= 0) return;
    publish(saturatingAdd(today_, count), saturatingAdd(month_, count));
    defaults_.set(usageKey(kDay), qint64(today_));
    defaults_.set(usageKey(kMonth), qint64(month_));
}

void VoiceUsageMeter::addCacheHit() {
    ++cacheHits_;
    Q_EMIT changed();
}

void VoiceUsageMeter::setQuota(std::optional<VoiceQuota> quota) {
    if (quota_ == quota) return;
    quota_ = std::move(quota);
    Q_EMIT changed();
}

void VoiceUsageMeter::publish(long long today, long long month) {
    if (today_ == today && month_ == month) return;
    today_ = today;
    month_ = month;
    Q_EMIT changed();
}

} // namespace Quorvel
