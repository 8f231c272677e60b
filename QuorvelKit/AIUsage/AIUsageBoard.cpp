/*
 * Turns a finished usage summary into the texts, bar sizes and row heights that the views draw.
 * The functions work from their arguments alone and need no call order; the one thing kept between
 * calls is a per-thread cache of number formatters. Where `loaded` is consulted, false mostly
 * yields a dash or the reading caption, but some figures depend on the summary's contents instead.
 * Large token counts are shortened by the analyzer, while prompt and tool counts are written in
 * full with the locale's grouping.
 */
#include "QuorvelKit/AIUsage/AIUsageBoard.h"

#include "QuorvelKit/AIUsage/AIUsageAnalyzer.h"
#include "QuorvelKit/Base/SaturatingMath.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace QuorvelKit {

// MARK: Board

AIUsageBoard::Rows AIUsageBoard::rows(double height) {
    // A NaN would pass through std::clamp unchanged, so a height that isn't finite counts as 0 and
    // gives the minimum rows, 70 and 36. A height of 300 gives 99 and 45.
    const double h = std::isfinite(height) ? height : 0;
    return {std::clamp(0.33 * h, 70.0, 104.0), std::clamp(0.15 * h, 36.0, 46.0)};
}

std::string AIUsageBoard::streakNumber(const AIUsageSummary& usage, bool loaded) {
    return loaded ? std::to_string(usage.streak) : std::string(kMissing);
}

std::string_view AIUsageBoard::streakUnit(std::int64_t streak) {
    return streak == 1 ? "day" : "days";
}

std::optional<std::string> AIUsageBoard::streakTrailing(const AIUsageSummary& usage) {
    // A streak that equals the best one gets no note, since the main number already shows it.
    if (usage.streak < usage.bestStreak) return "best " + std::to_string(usage.bestStreak);
    return std::nullopt;
}

std::string AIUsageBoard::streakCaption(const AIUsageSummary& usage, bool loaded) {
    if (!loaded) return std::string(kReading);
    return std::to_string(usage.activeDays) + (usage.activeDays == 1 ? " active day" : " active days") +
           " all told";
}

std::string AIUsageBoard::streakAccessibilityValue(const AIUsageSummary& usage) {
    return std::to_string(usage.streak) + " days. Best " + std::to_string(usage.bestStreak) + ". " +
           std::to_string(usage.activeDays) + " active days.";
}

std::string AIUsageBoard::tokensNumber(const AIUsageSummary& usage, bool loaded) {
    return loaded ? AIUsageAnalyzer::compact(usage.todayTokens) : std::string(kMissing);
}

std::optional<std::string> AIUsageBoard::tokensTrailing(const AIUsageSummary& usage) {
    if (!usage.busiestHour) return std::nullopt;
    // The clamp keeps the text a valid clock hour; 9 becomes "peak 09:00" and 30 would become
    // "peak 23:00".
    const int hour = std::clamp(*usage.busiestHour, 0, 23);
    std::string text = "peak ";
    if (hour < 10) text += '0';
    return text + std::to_string(hour) + ":00";
}

std::string AIUsageBoard::totalLine(const AIUsageSummary& usage, bool loaded, const Calendar& english) {
    if (!loaded) return std::string(kReading);
    if (!usage.firstDay) return "Nothing logged yet";
    std::string line =
        AIUsageAnalyzer::compact(usage.allTimeTokens) + " since " + english.format(*usage.firstDay, "MMMd");
    // An average below 1 is left out rather than shown as zero per day.
    if (usage.dailyAverage >= 1) line += " · avg " + AIUsageAnalyzer::compact(usage.dailyAverage) + "/day";
    return line;
}

std::string AIUsageBoard::tokensAccessibilityValue(const AIUsageSummary& usage, bool loaded,
                                                   const Calendar& english) {
    return AIUsageAnalyzer::compact(usage.todayTokens) + ". " + totalLine(usage, loaded, english);
}

std::vector<AIUsageBoard::Bar> AIUsageBoard::hourBars(const std::array<std::int64_t, 24>& hours,
                                                      int currentHour, double chartHeight) {
    const std::int64_t largest = *std::max_element(hours.begin(), hours.end());
    // The divisor is at least 1, so a day with no tokens doesn't divide by zero.
    const double top = largest < 2 ? 1.0 : static_cast<double>(largest);
    std::vector<Bar> bars;
    bars.reserve(hours.size());
    for (std::size_t h = 0; h < hours.size(); ++h) {
        const double value = static_cast<double>(std::max<std::int64_t>(hours[h], 0));
        Bar bar;
        // Bars scale to the busiest hour but are never lower than 2 points, so empty hours stay
        // visible. With a largest hour of 400 and a chart height of 24, 100 tokens give 6 points,
        // and 10 tokens give 0.6, raised to 2.
        bar.height = std::max(2.0, std::min(value * chartHeight / top, chartHeight));
        // The current hour is fully opaque even with no tokens. A `currentHour` outside 0 to 23
        // matches no bar, so none is highlighted.
        if (static_cast<int>(h) == currentHour)
            bar.opacity = 1;
        else
            bar.opacity = hours[h] > 0 ? 0.45 : 0.12;
        bars.push_back(bar);
    }
    return bars;
}

std::string AIUsageBoard::grouped(std::int64_t value, const std::string& localeId) {
    // One formatter per locale and thread: building one costs far more than
    // formatting.
    thread_local std::map<std::string, std::unique_ptr<icu::number::LocalizedNumberFormatter>> cache;
    // The first lookup of a locale inserts a null pointer, which the next check fills. Each thread
    // has its own map, so no lock is needed.
    auto& formatter = cache[localeId];
    if (!formatter)
        formatter = std::make_unique<icu::number::LocalizedNumberFormatter>(
            icu::number::NumberFormatter::withLocale(icu::Locale(localeId.c_str()))
                .precision(icu::number::Precision::integer()));
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatter->formatInt(value, status).toString(status);
    // If ICU reports an error, the number is still shown, as plain digits without grouping.
    if (U_FAILURE(status)) return std::to_string(value);
    std::string out;
    return text.toUTF8String(out);
}

std::array<AIUsageBoard::Stat, 5> AIUsageBoard::stats(const AIUsageSummary& usage, bool loaded,
                                                      const std::string& localeId) {
    const std::string missing(kMissing);
    // The model figure ignores `loaded`: it stays a dash until the summary lists a model.
    Stat model{"Model · 7d", missing, true, std::nullopt};
    if (!usage.models.empty()) {
        // Summing in double avoids the signed overflow that adding large 64-bit counts could
        // cause.
        double sum = 0;
        for (const auto& share : usage.models)
            sum += static_cast<double>(share.tokens);
        if (sum < 1) sum = 1;
        model.value = usage.models.front().name;
        // The percentage is the first listed model's share of all listed models: 300 tokens beside
        // another model's 100 give 300 / 400, or "75%". A sum below 1 was raised to 1 above, so
        // zero counts give "0%".
        model.note = std::to_string(roundedHalfAwayOrZero(static_cast<double>(usage.models.front().tokens) /
                                                          sum * 100)) +
                     "%";
    }
    return {
        Stat{"Prompts", loaded ? grouped(usage.promptsToday, localeId) : missing, false, std::nullopt},
        Stat{"Tool calls", loaded ? grouped(usage.toolsToday, localeId) : missing, false, std::nullopt},
        Stat{"Sessions", loaded ? std::to_string(usage.sessionsToday) : missing, false, std::nullopt},
        Stat{"Project", usage.topProject ? usage.topProject->name : missing, true, std::nullopt},
        model,
    };
}

// MARK: Consistency

std::string AIUsageConsistency::weekText(const AIUsageSummary& usage, bool loaded) {
    // Tokens are tested before `loaded`, so a summary that already has some shows them, and the
    // reading caption appears only while there are none.
    if (usage.thisWeekTokens >= 1) return AIUsageAnalyzer::compact(usage.thisWeekTokens) + " this week";
    return loaded ? "No activity this week" : std::string(AIUsageBoard::kReading);
}

std::string AIUsageConsistency::accessibilityValue(const AIUsageSummary& usage) {
    return std::to_string(usage.activeDays) + " active days, " +
           AIUsageAnalyzer::compact(usage.thisWeekTokens) + " tokens this week";
}

std::optional<AIUsageConsistency::DayFigures>
AIUsageConsistency::hovered(const AIUsageSummary& usage, std::optional<int> hover, const Calendar& english) {
    // The order matters: `hover` is dereferenced only once it is known to be set. An empty `heat`
    // rejects every index.
    if (!hover || *hover < 0 || static_cast<std::size_t>(*hover) >= usage.heat.size()) return std::nullopt;
    const auto& day = usage.heat[static_cast<std::size_t>(*hover)];
    DayFigures figures;
    figures.date = english.format(day.date, "EEEMMMd");
    figures.tokens = day.tokens < 1 ? "No activity" : AIUsageAnalyzer::compact(day.tokens) + " tokens";
    // Days without prompts leave this field unset, so no "0 prompts" is produced.
    if (day.prompts >= 1) figures.prompts = "· " + std::to_string(day.prompts) + " prompts";
    return figures;
}

} // namespace QuorvelKit
