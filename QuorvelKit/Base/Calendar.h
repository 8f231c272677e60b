#pragma once
// Dates and the Gregorian calendar on ICU. The logic library never reads the
// clock, the system zone or the user's locale: a Date for "now" and a
// Calendar (zone, first weekday, locale) are always passed in.
#include <compare>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/uversion.h> // ICU's versioned namespace, for the declaration below

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

namespace QuorvelKit {

// An instant, as seconds since 1970-01-01T00:00:00Z (fractions allowed).
// Some numbers count seconds from 2001-01-01T00:00:00Z instead of 1970:
// dates in the JSON files Quorvel stores (settings, lists, history), the
// card keys of the notch's alerts and the phases of clock-driven drawings.
// Convert those with fromReference/referenceSeconds.
struct Date {
    double unixSeconds = 0;

    static constexpr double kReferenceOffset = 978307200.0; // 2001-01-01T00:00:00Z
    static constexpr Date fromUnix(double s) { return Date{s}; }
    static constexpr Date fromReference(double s) { return Date{s + kReferenceOffset}; }
    constexpr double referenceSeconds() const { return unixSeconds - kReferenceOffset; }
    constexpr Date adding(double seconds) const { return Date{unixSeconds + seconds}; }
    constexpr double secondsSince(Date other) const { return unixSeconds - other.unixSeconds; }

    friend constexpr auto operator<=>(const Date&, const Date&) = default;
};

// Wall-clock fields in a calendar's zone. month 1...12, day 1...31,
// weekday 1 = Sunday ... 7 = Saturday (read-only: ignored by Calendar::date).
struct DateComponents {
    int year = 2001;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;
    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

class Calendar {
public:
    // timeZoneId: an IANA zone ("UTC", "Europe/Berlin"); an unknown id reads
    // as UTC. firstWeekday: 1 = Sunday ... 7 = Saturday; out of range reads
    // as 1. localeId: an ICU locale ("en_US", "de_DE") used for formatting.
    explicit Calendar(std::string timeZoneId = "UTC", int firstWeekday = 1, std::string localeId = "en_US");
    Calendar(const Calendar&);
    Calendar& operator=(const Calendar&);
    Calendar(Calendar&&) noexcept;
    Calendar& operator=(Calendar&&) noexcept;
    ~Calendar();

    const std::string& timeZoneId() const { return zone_; }
    int firstWeekday() const { return firstWeekday_; }
    const std::string& localeId() const { return locale_; }
    Calendar withFirstWeekday(int firstWeekday) const;

    DateComponents components(Date date) const;
    // The instant of the given wall-clock time; a time that does not exist
    // (spring-forward gap) moves forward by the gap, a repeated time takes
    // the first occurrence. Fields out of range roll over (month 13 is next
    // January). Empty only for values beyond ICU's range.
    std::optional<Date> date(const DateComponents& components) const;

    Date startOfDay(Date date) const;
    Date startOfWeek(Date date) const; // by firstWeekday
    Date startOfMonth(Date date) const;
    // Calendar arithmetic that keeps the wall-clock time across DST changes;
    // adding months clamps the day (31 Jan + 1 month = 28/29 Feb).
    Date addingDays(Date date, int days) const;
    Date addingMonths(Date date, int months) const;
    int weekday(Date date) const; // 1 = Sunday ... 7 = Saturday
    // Whether the locale counts the date's day as a weekend day (Saturday and
    // Sunday in en_US, Friday and Saturday in some locales).
    bool isWeekend(Date date) const;
    // 0 for the week's first day ... 6 for its last, by firstWeekday.
    int weekdayIndex(Date date) const;
    int daysInMonth(Date date) const;
    bool isSameDay(Date a, Date b) const;
    // Whole calendar days from the day of `from` to the day of `to`
    // (negative when `to` is earlier), independent of the time of day.
    int daysBetween(Date from, Date to) const;
    double utcOffsetSeconds(Date date) const;

    // "yyyy-MM-dd" of the date in this zone.
    std::string dayKey(Date date) const;
    // Parses "yyyy-MM-dd" to the start of that day in this zone.
    std::optional<Date> dateFromDayKey(std::string_view key) const;

    // Formatting in this calendar's zone and locale. `skeleton` is a CLDR
    // skeleton ("jmm", "MMMd", "EEEE"); `pattern` is a fixed ICU pattern.
    std::string format(Date date, std::string_view skeleton) const;
    std::string formatPattern(Date date, std::string_view pattern) const;
    std::string formatShortTime(Date date) const;

private:
    std::string zone_;
    int firstWeekday_;
    std::string locale_;
    std::unique_ptr<icu::Calendar> cal_; // not thread-safe: one Calendar per thread
    // Recently seen days and the formatters, built lazily and reused so that
    // converting many timestamps costs no allocation per call.
    struct Caches;
    std::unique_ptr<Caches> caches_;

    struct Day;
    const Day& dayOf(double millis) const;
};

} // namespace QuorvelKit
