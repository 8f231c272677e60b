#pragma once
// Counts the characters sent to the text-to-speech service today and this
// month (kept in user defaults with the start of the day and of the month
// they belong to) and the answers played from the speech cache since start.
//
// The counts are brought up to date only when the meter is made and at each
// record: a running program that passes midnight keeps showing yesterday's
// count until the next record.
#include "QuorvelKit/Base/Calendar.h"

#include <QObject>

#include <functional>
#include <optional>

namespace Quorvel {

class UserDefaults;

// The service plan's allowance.
struct VoiceQuota {
    int used = 0;
    int limit = 0;
    std::optional<QuorvelKit::Date> resets;
    friend bool operator==(const VoiceQuota&, const VoiceQuota&) = default;
};

class VoiceUsageMeter : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDay = "voice.usage.day";
    static constexpr const char* kDayKey = "voice.usage.dayKey";
    static constexpr const char* kMonth = "voice.usage.month";
    static constexpr const char* kMonthKey = "voice.usage.monthKey";

    using CalendarSource = std::function<QuorvelKit::Calendar()>;

    // Rolls over for `now` at once. `calendar` gives the user's calendar as
    // it stands at each call (the zone may change while the program runs).
    // Making it writes the day's and month's keys, so the application makes
    // it only when something first counts or shows the usage.
    VoiceUsageMeter(UserDefaults& defaults, QuorvelKit::Date now, CalendarSource calendar,
                    QObject* parent = nullptr);

    long long today() const { return today_; }
    long long month() const { return month_; }
    int cacheHits() const { return cacheHits_; }
    const std::optional<VoiceQuota>& quota() const { return quota_; }

    // Starts a new day or month count when `now` lies in another day or
    // month than the stored ones, and publishes the stored counts.
    void rollover(QuorvelKit::Date now);
    // Adds `count` characters to both counts, after a rollover for `at`.
    // A negative count adds nothing.
    void record(long long count, QuorvelKit::Date at);
    // One answer played from the speech cache.
    void addCacheHit();
    void setQuota(std::optional<VoiceQuota> quota);

Q_SIGNALS:
    void changed();

private:
    void publish(long long today, long long month);

    UserDefaults& defaults_;
    CalendarSource calendar_;
    long long today_ = 0;
    long long month_ = 0;
    int cacheHits_ = 0;
    std::optional<VoiceQuota> quota_;
};

} // namespace Quorvel
