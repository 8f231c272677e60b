/*
 * Converts instants to wall-clock fields and back, and does day, week and month arithmetic and
 * text formatting, on one ICU Gregorian calendar. Conversions to fields go mostly through dayOf,
 * which keeps the bounds of recently used days so that later timestamps on the same day need no
 * ICU call; the reverse direction goes through wallMillis. The const methods share and overwrite
 * the state of cal_, so each sets a time or fields before it reads anything back. Instants enter
 * through toMillis, which confines them to the supported range. Formatters are built on first use
 * with a copy of cal_ and then kept.
 */
#include "QuorvelKit/Base/Calendar.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include <unicode/basictz.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>
#include <unicode/unistr.h>

namespace QuorvelKit {

namespace {

constexpr double kMillisPerDay = 86'400'000.0;
// About ±275,000 years around 1970: far beyond any real date, well inside
// what ICU computes without overflow.
constexpr double kMaxMillis = 8.64e15;

// Accepts any double. NaN, infinity and values that overflow when multiplied become 0, which is
// 1970, while finite values out of range stop at the nearest limit: 1e13 seconds gives 8.64e15 ms.
double toMillis(Date date) {
    double ms = date.unixSeconds * 1000.0;
    if (!std::isfinite(ms)) return 0;
    return std::clamp(ms, -kMaxMillis, kMaxMillis);
}

Date fromMillis(double ms) {
    return Date{ms / 1000.0};
}

icu::UnicodeString unicode(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The width counts digits only, with the sign in front: -5 at width 4 gives "-0005". A longer
// number is never cut.
void appendPadded(std::string& out, int value, int width) {
    if (value < 0) {
        out.push_back('-');
        value = -value;
    }
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    for (auto length = end - buffer; length < width; ++length)
        out.push_back('0');
    out.append(buffer, end);
}

// Never returns null. ICU answers an id it does not recognise with its special unknown zone
// instead of an error, hence the comparison; GMT then takes its place and `known` tells the caller
// to correct the stored name.
std::unique_ptr<icu::TimeZone> makeZone(const std::string& id, bool& known) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(id)));
    known = zone && *zone != icu::TimeZone::getUnknown();
    if (!known) zone.reset(icu::TimeZone::getGMT()->clone());
    return zone;
}

} // namespace

// One calendar day in this calendar's zone: [start, end) in milliseconds.
struct Calendar::Day {
    double start = 0;
    double end = -1; // end <= start marks an empty slot
    int year = 0;
    int month = 0;
    int day = 0;
    int weekday = 0;
    // Counts local calendar days without gaps at month or year ends, so subtracting two of these
    // gives a day distance that 23 or 25 hour days cannot distort.
    int julianDay = 0;
    // No UTC-offset change inside the day, so the wall time is the start plus
    // the time elapsed since it.
    bool uniform = false;
};

// Mutable working state behind a pointer, which lets const methods fill it.
struct Calendar::Caches {
    static constexpr std::size_t kDays = 8;
    // Slots are refilled in rotation through nextSlot, so the entry stored longest ago goes first,
    // even if it was used recently.
    std::array<Day, kDays> days;
    std::size_t nextSlot = 0;
    std::size_t lastHit = 0;
    // Holds a result that must not be cached; the next such result overwrites it.
    Day scratch;

    std::unique_ptr<icu::DateTimePatternGenerator> generator;
    // Skeletons and patterns come from code, so these stay small; the bound
    // only guards against a caller that builds them from data.
    static constexpr std::size_t kMaxFormatters = 64;
    // std::less<> allows lookup by string_view, so a hit builds no temporary string.
    std::map<std::string, std::unique_ptr<icu::DateFormat>, std::less<>> bySkeleton;
    std::map<std::string, std::unique_ptr<icu::DateFormat>, std::less<>> byPattern;
    std::unique_ptr<icu::DateFormat> shortTime;
};

Calendar::Calendar(std::string timeZoneId, int firstWeekday, std::string localeId)
    : zone_(std::move(timeZoneId)), firstWeekday_(firstWeekday >= 1 && firstWeekday <= 7 ? firstWeekday : 1),
      locale_(std::move(localeId)), caches_(std::make_unique<Caches>()) {
    bool known = false;
    auto zone = makeZone(zone_, known);
    if (!known) zone_ = "UTC";
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the zone, hence release(). Naming GregorianCalendar directly
    // keeps the Gregorian system even for locales that prefer another one.
    auto calendar =
        std::make_unique<icu::GregorianCalendar>(zone.release(), icu::Locale(locale_.c_str()), status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(),
                                                            icu::Locale::getRoot(), status);
    }
    // Rollover depends on lenient mode: dayOf asks for day 32 of a month and startOfWeek for zero
    // or negative days.
    calendar->setLenient(true);
    // Proleptic Gregorian: day keys are ISO dates even before 1582.
    calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
    calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday_));
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);   // 02:30 in a gap reads as 03:30
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST); // a repeated hour takes its first pass
    cal_ = std::move(calendar);
}

// Cached days depend on the zone and not on the first weekday or locale, so the copy can keep
// them. Formatters are left out and built again on demand. The null checks allow copying a
// moved-from calendar, whose pointers are empty.
Calendar::Calendar(const Calendar& other)
    : zone_(other.zone_), firstWeekday_(other.firstWeekday_), locale_(other.locale_),
      cal_(other.cal_ ? other.cal_->clone() : nullptr), caches_(std::make_unique<Caches>()) {
    if (other.caches_) {
        caches_->days = other.caches_->days;
        caches_->nextSlot = other.caches_->nextSlot;
    }
}

Calendar& Calendar::operator=(const Calendar& other) {
    if (this != &other) {
        // The copy is finished before anything here changes, so an exception while copying leaves
        // this calendar as it was.
        Calendar copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Defaulted here and not in the header because destroying the unique_ptr members needs the
// complete Caches and ICU calendar types. A moved-from calendar has no cal_ or caches_ and must be
// assigned to before it converts dates again.
Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

Calendar Calendar::withFirstWeekday(int firstWeekday) const {
    Calendar copy(*this);
    copy.firstWeekday_ = firstWeekday >= 1 && firstWeekday <= 7 ? firstWeekday : 1;
    copy.cal_->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(copy.firstWeekday_));
    // Formatters of the copy are built from its own calendar on first use.
    return copy;
}

namespace {

// The instant of a wall-clock time, fields rolling over; empty beyond range.
std::optional<double> wallMillis(icu::Calendar& cal, long long year, long long month, long long day,
                                 long long hour, long long minute, long long second) {
    auto within = [](long long value, long long bound) { return value >= -bound && value <= bound; };
    // These bounds keep every value inside int32_t for the casts below.
    if (!within(year, 300'000) || !within(month, 3'600'000) || !within(day, 100'000'000) ||
        !within(hour, 2'000'000'000) || !within(minute, 2'000'000'000) || !within(second, 2'000'000'000))
        return std::nullopt;
    // Removes fields left by an earlier setTime, such as the weekday, which could otherwise
    // compete with the ones set here.
    cal.clear();
    // The extended year runs through zero into negatives without an era: 0 is 1 BC.
    cal.set(UCAL_EXTENDED_YEAR, static_cast<int32_t>(year));
    // ICU counts months from 0.
    cal.set(UCAL_MONTH, static_cast<int32_t>(month - 1));
    cal.set(UCAL_DATE, static_cast<int32_t>(day));
    cal.set(UCAL_HOUR_OF_DAY, static_cast<int32_t>(hour));
    cal.set(UCAL_MINUTE, static_cast<int32_t>(minute));
    cal.set(UCAL_SECOND, static_cast<int32_t>(second));
    cal.set(UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    double ms = cal.getTime(status);
    if (U_FAILURE(status) || !std::isfinite(ms) || ms < -kMaxMillis || ms > kMaxMillis) return std::nullopt;
    return ms;
}

} // namespace

// Finds the day containing `ms`, trying the last hit, then all slots, then ICU. The reference
// points into the cache and a later call may overwrite it, so take what you need before calling
// again.
const Calendar::Day& Calendar::dayOf(double ms) const {
    Caches& c = *caches_;
    auto contains = [ms](const Day& d) { return ms >= d.start && ms < d.end; };
    if (contains(c.days[c.lastHit])) return c.days[c.lastHit];
    for (std::size_t i = 0; i < Caches::kDays; ++i) {
        if (contains(c.days[i])) {
            c.lastHit = i;
            return c.days[i];
        }
    }

    Day d;
    UErrorCode status = U_ZERO_ERROR;
    cal_->setTime(ms, status);
    d.year = cal_->get(UCAL_EXTENDED_YEAR, status);
    d.month = cal_->get(UCAL_MONTH, status) + 1;
    d.day = cal_->get(UCAL_DATE, status);
    d.weekday = cal_->get(UCAL_DAY_OF_WEEK, status);
    d.julianDay = cal_->get(UCAL_JULIAN_DAY, status);
    // wallMillis overwrites the fields of cal_, so they had to be copied into `d` first. Day + 1
    // may pass the month's end: 31 January asks for 32 January, which is 1 February.
    auto start = wallMillis(*cal_, d.year, d.month, d.day, 0, 0, 0);
    auto end = wallMillis(*cal_, d.year, d.month, d.day + 1, 0, 0, 0);
    // A day whose next midnight lies beyond kMaxMillis also ends up here; its start is then the
    // instant itself.
    if (U_FAILURE(status) || !start || !end || !(*start <= ms && ms < *end)) {
        // Not cacheable (never seen in real zones); answer for this instant only.
        d.start = ms;
        d.end = ms;
        c.scratch = d;
        return c.scratch;
    }
    d.start = *start;
    d.end = *end;
    if (auto* zone = dynamic_cast<const icu::BasicTimeZone*>(&cal_->getTimeZone())) {
        icu::TimeZoneTransition transition;
        // A change exactly at the start is not counted, since the new offset then holds all day.
        bool changes = zone->getNextTransition(d.start, false, transition) && transition.getTime() < d.end;
        // The length check catches a day whose midnight was skipped: it starts at 01:00 and lasts
        // 23 hours, so elapsed time would read one hour low. Without a BasicTimeZone the flag
        // stays false and components asks ICU.
        d.uniform = !changes && d.end - d.start == kMillisPerDay;
    }
    std::size_t slot = c.nextSlot;
    c.nextSlot = (c.nextSlot + 1) % Caches::kDays;
    c.days[slot] = d;
    c.lastHit = slot;
    return c.days[slot];
}

DateComponents Calendar::components(Date date) const {
    double ms = toMillis(date);
    const Day& d = dayOf(ms);
    DateComponents out{d.year, d.month, d.day, 0, 0, 0, d.weekday};
    if (d.uniform) {
        // Example: 5,025,678 ms after the start gives hour 1, minute 83 % 60 = 23 and second 5025
        // % 60 = 45.
        auto elapsed = static_cast<long long>(std::floor(ms - d.start));
        out.hour = static_cast<int>(elapsed / 3'600'000);
        out.minute = static_cast<int>(elapsed / 60'000 % 60);
        out.second = static_cast<int>(elapsed / 1000 % 60);
    } else {
        UErrorCode status = U_ZERO_ERROR;
        cal_->setTime(ms, status);
        out.hour = cal_->get(UCAL_HOUR_OF_DAY, status);
        out.minute = cal_->get(UCAL_MINUTE, status);
        out.second = cal_->get(UCAL_SECOND, status);
    }
    return out;
}

std::optional<Date> Calendar::date(const DateComponents& c) const {
    auto ms = wallMillis(*cal_, c.year, c.month, c.day, c.hour, c.minute, c.second);
    if (!ms) return std::nullopt;
    return fromMillis(*ms);
}

Date Calendar::startOfDay(Date date) const {
    return fromMillis(dayOf(toMillis(date)).start);
}

Date Calendar::startOfWeek(Date date) const {
    double ms = toMillis(date);
    const Day& d = dayOf(ms);
    // Adding 7 keeps the remainder from going negative. With Monday first (2), a Sunday (1) gives
    // (1 - 2 + 7) % 7 = 6 days back; from Sunday 3 March 2024 that is day -3, which rolls to 26
    // February.
    int back = (d.weekday - firstWeekday_ + 7) % 7;
    // wallMillis changes cal_ but no cache slot, so `d` stays valid for the fallback.
    auto start = wallMillis(*cal_, d.year, d.month, d.day - back, 0, 0, 0);
    return fromMillis(start ? *start : d.start);
}

Date Calendar::startOfMonth(Date date) const {
    const Day& d = dayOf(toMillis(date));
    auto start = wallMillis(*cal_, d.year, d.month, 1, 0, 0, 0);
    return fromMillis(start ? *start : d.start);
}

namespace {

// Calendar arithmetic on one field; the date unchanged when ICU fails.
Date adding(icu::Calendar& cal, Date date, UCalendarDateFields field, int amount) {
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(toMillis(date), status);
    cal.add(field, amount, status);
    double ms = cal.getTime(status);
    if (U_FAILURE(status)) return date;
    return fromMillis(std::clamp(ms, -kMaxMillis, kMaxMillis));
}

} // namespace

Date Calendar::addingDays(Date date, int days) const {
    return adding(*cal_, date, UCAL_DATE, days);
}

// Not reversible at month ends: 31 January plus one month and minus one month gives 28 or 29
// January.
Date Calendar::addingMonths(Date date, int months) const {
    return adding(*cal_, date, UCAL_MONTH, months);
}

int Calendar::weekday(Date date) const {
    return dayOf(toMillis(date)).weekday;
}

// Follows the locale's weekend data, not firstWeekday; a failure reads as a weekday.
bool Calendar::isWeekend(Date date) const {
    UErrorCode status = U_ZERO_ERROR;
    const bool weekend = cal_->isWeekend(toMillis(date), status);
    return U_SUCCESS(status) && weekend;
}

int Calendar::weekdayIndex(Date date) const {
    return (weekday(date) - firstWeekday_ + 7) % 7;
}

// Falls back to 30 when ICU reports an error.
int Calendar::daysInMonth(Date date) const {
    UErrorCode status = U_ZERO_ERROR;
    cal_->setTime(toMillis(date), status);
    int days = cal_->getActualMaximum(UCAL_DATE, status);
    return U_FAILURE(status) ? 30 : days;
}

bool Calendar::isSameDay(Date a, Date b) const {
    return daysBetween(a, b) == 0;
}

int Calendar::daysBetween(Date from, Date to) const {
    // Copied as a number at once, because the second dayOf call may reuse the slot behind the
    // first reference.
    int first = dayOf(toMillis(from)).julianDay;
    int second = dayOf(toMillis(to)).julianDay;
    return second - first;
}

double Calendar::utcOffsetSeconds(Date date) const {
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0;
    int32_t dst = 0;
    // `false` marks the time as UTC, not local. ICU reports standard offset and daylight saving
    // separately in milliseconds: Berlin in summer is 3,600,000 + 3,600,000, giving 7200 seconds.
    cal_->getTimeZone().getOffset(toMillis(date), false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return (raw + dst) / 1000.0;
}

// Keys sort by date and read back through dateFromDayKey for years 0 to 9999 only; other years
// give more than ten characters, which the parser rejects.
std::string Calendar::dayKey(Date date) const {
    const Day& d = dayOf(toMillis(date));
    std::string key;
    key.reserve(10);
    appendPadded(key, d.year, 4);
    key.push_back('-');
    appendPadded(key, d.month, 2);
    key.push_back('-');
    appendPadded(key, d.day, 2);
    return key;
}

std::optional<Date> Calendar::dateFromDayKey(std::string_view key) const {
    // The exact length also makes the fixed indexes below valid.
    if (key.size() != 10 || key[4] != '-' || key[7] != '-') return std::nullopt;
    auto number = [&](std::size_t from, std::size_t length) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + length; ++i) {
            if (key[i] < '0' || key[i] > '9') return std::nullopt;
            value = value * 10 + (key[i] - '0');
        }
        return value;
    };
    auto year = number(0, 4);
    auto month = number(5, 2);
    auto day = number(8, 2);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    auto ms = wallMillis(*cal_, *year, *month, *day, 0, 0, 0);
    if (!ms) return std::nullopt;
    const Day& d = dayOf(*ms);
    // A day missing from its month has rolled into the next one, so the fields no longer match: 30
    // February 2024 comes back as 1 March.
    if (d.year != *year || d.month != *month || d.day != *day) return std::nullopt; // 2024-02-30
    return fromMillis(d.start);
}

namespace {

// Takes ownership of `format`, which may be null. Without setCalendar the formatter would use the
// default time zone and the locale's preferred calendar.
std::unique_ptr<icu::DateFormat> ready(icu::DateFormat* format, const icu::Calendar& calendar) {
    std::unique_ptr<icu::DateFormat> owned(format);
    if (owned) owned->setCalendar(calendar); // our Gregorian calendar in our zone
    return owned;
}

std::string formatWith(icu::DateFormat* format, double ms) {
    if (!format) return {};
    icu::UnicodeString text;
    format->format(ms, text);
    return utf8(text);
}

} // namespace

// The generator turns a skeleton into the locale's own field order and punctuation: "MMMd" becomes
// "MMM d" in en_US. Any ICU failure gives an empty string and caches nothing, so the next call
// tries again.
std::string Calendar::format(Date date, std::string_view skeleton) const {
    Caches& c = *caches_;
    auto found = c.bySkeleton.find(skeleton);
    if (found == c.bySkeleton.end()) {
        icu::Locale locale(locale_.c_str());
        UErrorCode status = U_ZERO_ERROR;
        if (!c.generator) {
            c.generator.reset(icu::DateTimePatternGenerator::createInstance(locale, status));
            if (U_FAILURE(status)) {
                c.generator.reset();
                return {};
            }
        }
        icu::UnicodeString pattern = c.generator->getBestPattern(unicode(skeleton), status);
        if (U_FAILURE(status)) return {};
        auto formatter = ready(new icu::SimpleDateFormat(pattern, locale, status), *cal_);
        if (U_FAILURE(status)) return {};
        // Clearing comes before the insertion, so `found` never points at a removed entry.
        if (c.bySkeleton.size() >= Caches::kMaxFormatters) c.bySkeleton.clear();
        found = c.bySkeleton.emplace(std::string(skeleton), std::move(formatter)).first;
    }
    return formatWith(found->second.get(), toMillis(date));
}

// Uses the pattern's order and punctuation as given; the locale still supplies texts such as month
// names.
std::string Calendar::formatPattern(Date date, std::string_view pattern) const {
    Caches& c = *caches_;
    auto found = c.byPattern.find(pattern);
    if (found == c.byPattern.end()) {
        UErrorCode status = U_ZERO_ERROR;
        auto formatter =
            ready(new icu::SimpleDateFormat(unicode(pattern), icu::Locale(locale_.c_str()), status), *cal_);
        if (U_FAILURE(status)) return {};
        if (c.byPattern.size() >= Caches::kMaxFormatters) c.byPattern.clear();
        found = c.byPattern.emplace(std::string(pattern), std::move(formatter)).first;
    }
    return formatWith(found->second.get(), toMillis(date));
}

std::string Calendar::formatShortTime(Date date) const {
    Caches& c = *caches_;
    if (!c.shortTime)
        c.shortTime =
            ready(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale(locale_.c_str())),
                  *cal_);
    return formatWith(c.shortTime.get(), toMillis(date));
}

} // namespace QuorvelKit
