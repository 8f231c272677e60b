/*
 * Words the gap between two dates through ICU and reckons how long that wording can stand. text
 * picks the largest unit the gap fills and hands a signed whole count to a formatter kept per
 * thread; untilChange tells a caller how long to wait before asking text again.
 */
#include "QuorvelKit/Clipboard/ClipRelativeTime.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

namespace QuorvelKit {

std::string ClipRelativeTime::text(Date date, Date now, std::string_view localeId) {
    const double seconds = date.secondsSince(now); // negative for the past
    const double a = std::fabs(seconds);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    double value = std::trunc(seconds);
    // Largest unit first, with months of 30 days and years of 365. trunc rounds toward zero, so 90
    // seconds ago is -1.5 and counts as 1 minute, and 364 days ago still counts as 12 months.
    if (a >= 365 * 86400.0) {
        unit = UDAT_REL_UNIT_YEAR;
        value = std::trunc(seconds / (365 * 86400.0));
    } else if (a >= 30 * 86400.0) {
        unit = UDAT_REL_UNIT_MONTH;
        value = std::trunc(seconds / (30 * 86400.0));
    } else if (a >= 7 * 86400.0) {
        unit = UDAT_REL_UNIT_WEEK;
        value = std::trunc(seconds / (7 * 86400.0));
    } else if (a >= 86400.0) {
        unit = UDAT_REL_UNIT_DAY;
        value = std::trunc(seconds / 86400.0);
    } else if (a >= 3600.0) {
        unit = UDAT_REL_UNIT_HOUR;
        value = std::trunc(seconds / 3600.0);
    } else if (a >= 60.0) {
        unit = UDAT_REL_UNIT_MINUTE;
        value = std::trunc(seconds / 60.0);
    }
    // A list of entries reads its times one after another: the formatter
    // (loading its locale's data) is made once per thread and locale.
    struct Kept {
        std::string localeId;
        std::unique_ptr<icu::RelativeDateTimeFormatter> formatter;
    };
    thread_local Kept kept;
    UErrorCode status = U_ZERO_ERROR;
    if (!kept.formatter || kept.localeId != localeId) {
        kept.formatter.reset();
        auto made = std::make_unique<icu::RelativeDateTimeFormatter>(
            icu::Locale(std::string(localeId).c_str()), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE,
            status);
        // Nothing is kept on failure, so the next call tries to make the formatter again.
        if (U_FAILURE(status)) return {};
        kept = {std::string(localeId), std::move(made)};
    }
    icu::UnicodeString out;
    // trunc(-0.4) is negative zero, which compares equal to 0 and is passed on as plain zero.
    kept.formatter->format(value == 0 ? 0.0 : value, unit, out, status);
    if (U_FAILURE(status)) return {};
    std::string utf8;
    out.toUTF8String(utf8);
    return utf8;
}

double ClipRelativeTime::untilChange(Date date, Date now) {
    const double age = -date.secondsSince(now);
    if (age < 0) return std::max(0.001, -age); // copied "in the future": changes when it is reached
    // An age of 90 has step 60: (1 + 1) * 60 - 90 leaves 30 seconds. Days also serve for weeks,
    // months and years, as those turn over on whole days.
    const double step = age < 60 ? 1 : age < 3600 ? 60 : age < 86400 ? 3600 : 86400;
    const double next = (std::floor(age / step) + 1) * step - age;
    return std::max(0.001, next);
}

} // namespace QuorvelKit
