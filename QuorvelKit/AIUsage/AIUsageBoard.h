#pragma once
// What the AI usage board shows, worked out from the usage summary: the
// board's row heights, the cards' figures, captions and accessibility texts,
// and the consistency card's texts. The views only draw these values.
#include "QuorvelKit/AIUsage/AIUsageSummary.h"
#include "QuorvelKit/Base/Calendar.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

// The board under the tool's header: three cards, five small figures and
// the consistency card.
struct AIUsageBoard {
    static constexpr std::string_view kReading = "Reading local logs…";
    static constexpr std::string_view kMissing = "—";

    // Heights of the card row and the figure row for a board `height`
    // points high; the consistency card takes what is left.
    struct Rows {
        double top = 0;
        double figures = 0;
        friend bool operator==(const Rows&, const Rows&) = default;
    };
    static Rows rows(double height);
    // Width of the limits card; the other two cards share the rest.
    static double limitsWidth(double width) { return 0.34 * width; }

    // Streak card.
    static std::string streakNumber(const AIUsageSummary& usage, bool loaded);
    static std::string_view streakUnit(std::int64_t streak); // "day" or "days"
    static std::optional<std::string> streakTrailing(const AIUsageSummary& usage);
    static std::string streakCaption(const AIUsageSummary& usage, bool loaded);
    static std::string streakAccessibilityValue(const AIUsageSummary& usage);

    // Tokens card. `english` is a calendar in the user's zone with the
    // en_US locale (the date in the caption is always written in English).
    static std::string tokensNumber(const AIUsageSummary& usage, bool loaded);
    static std::optional<std::string> tokensTrailing(const AIUsageSummary& usage);
    static std::string totalLine(const AIUsageSummary& usage, bool loaded, const Calendar& english);
    static std::string tokensAccessibilityValue(const AIUsageSummary& usage, bool loaded,
                                                const Calendar& english);

    // One bar of the hour chart: its height in points and the opacity of
    // the tint it is filled with.
    struct Bar {
        double height = 0;
        double opacity = 0;
        friend bool operator==(const Bar&, const Bar&) = default;
    };
    static std::vector<Bar> hourBars(const std::array<std::int64_t, 24>& hours, int currentHour,
                                     double chartHeight = 24);

    // One of the five small figures.
    struct Stat {
        std::string title;
        std::string value;
        bool text = false; // a name rather than a number
        std::optional<std::string> note;
        friend bool operator==(const Stat&, const Stat&) = default;
    };
    // Prompts, tool calls, sessions, project and model; counts grouped by
    // the user's locale (`localeId`, an ICU locale id).
    static std::array<Stat, 5> stats(const AIUsageSummary& usage, bool loaded, const std::string& localeId);

    // A whole number with the locale's grouping ("1,234" in English).
    static std::string grouped(std::int64_t value, const std::string& localeId);
};

// The consistency card's texts.
struct AIUsageConsistency {
    static constexpr std::string_view kLabel = "Consistency over the last year";

    static std::string weekText(const AIUsageSummary& usage, bool loaded);
    static std::string accessibilityValue(const AIUsageSummary& usage);

    // The figures of the day under the pointer. `english` as for the
    // tokens card.
    struct DayFigures {
        std::string date;                   // "Mon, Mar 3"
        std::string tokens;                 // "12.3k tokens" or "No activity"
        std::optional<std::string> prompts; // "· 4 prompts"
        friend bool operator==(const DayFigures&, const DayFigures&) = default;
    };
    // None when `hover` is no index of `usage.heat` (the legend shows).
    static std::optional<DayFigures> hovered(const AIUsageSummary& usage, std::optional<int> hover,
                                             const Calendar& english);
};

} // namespace QuorvelKit
