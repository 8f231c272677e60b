#pragma once
// The fixed vocabulary of the notch: the tools with their titles, symbols and
// colours, the dock's default order and the rule that completes a saved
// order, the looks, what the closed notch shows, and the compact money text.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "QuorvelKit/Base/RawValue.h"
#include "QuorvelKit/Base/Rgb.h"

namespace QuorvelKit {

// The raw value of each case is its name; it is the stored form.
enum class ToolID : std::uint8_t {
    home,
    nowPlaying,
    ask,
    aiUsage,
    sales,
    clipboard,
    teleprompter,
    timers,
    shelf,
    mirror,
    calendar,
    reminders,
    todos,
    weather,
    stocks,
    emoji,
    converter,
    system,
    quickNote,
    shortcuts,
};

inline constexpr std::array<ToolID, 20> kAllTools{
    ToolID::home,      ToolID::nowPlaying,   ToolID::ask,    ToolID::aiUsage,   ToolID::sales,
    ToolID::clipboard, ToolID::teleprompter, ToolID::timers, ToolID::shelf,     ToolID::mirror,
    ToolID::calendar,  ToolID::reminders,    ToolID::todos,  ToolID::weather,   ToolID::stocks,
    ToolID::emoji,     ToolID::converter,    ToolID::system, ToolID::quickNote, ToolID::shortcuts,
};

// The nineteen offered tools in dock order.
inline constexpr std::array<ToolID, 19> kDefaultToolOrder{
    ToolID::home,      ToolID::sales,     ToolID::aiUsage,      ToolID::system,   ToolID::nowPlaying,
    ToolID::shelf,     ToolID::clipboard, ToolID::ask,          ToolID::calendar, ToolID::reminders,
    ToolID::timers,    ToolID::todos,     ToolID::quickNote,    ToolID::weather,  ToolID::stocks,
    ToolID::converter, ToolID::emoji,     ToolID::teleprompter, ToolID::mirror,
};

// Tools no longer offered anywhere.
inline constexpr std::array<ToolID, 1> kRetiredTools{ToolID::shortcuts};

constexpr bool isRetired(ToolID tool) {
    for (ToolID retired : kRetiredTools)
        if (retired == tool) return true;
    return false;
}

// Every tool but the retired ones, in declaration order (not dock order):
// what tool pickers list.
inline constexpr std::array<ToolID, 19> kOfferedTools = [] {
    std::array<ToolID, 19> offered{};
    std::size_t next = 0;
    for (ToolID tool : kAllTools)
        if (!isRetired(tool)) offered[next++] = tool;
    return offered;
}();

constexpr std::string_view raw(ToolID tool) {
    switch (tool) {
    case ToolID::home:
        return "home";
    case ToolID::nowPlaying:
        return "nowPlaying";
    case ToolID::ask:
        return "ask";
    case ToolID::aiUsage:
        return "aiUsage";
    case ToolID::sales:
        return "sales";
    case ToolID::clipboard:
        return "clipboard";
    case ToolID::teleprompter:
        return "teleprompter";
    case ToolID::timers:
        return "timers";
    case ToolID::shelf:
        return "shelf";
    case ToolID::mirror:
        return "mirror";
    case ToolID::calendar:
        return "calendar";
    case ToolID::reminders:
        return "reminders";
    case ToolID::todos:
        return "todos";
    case ToolID::weather:
        return "weather";
    case ToolID::stocks:
        return "stocks";
    case ToolID::emoji:
        return "emoji";
    case ToolID::converter:
        return "converter";
    case ToolID::system:
        return "system";
    case ToolID::quickNote:
        return "quickNote";
    case ToolID::shortcuts:
        return "shortcuts";
    }
    return "home";
}

template <> constexpr std::span<const ToolID> allCases<ToolID>() {
    return kAllTools;
}

std::string_view title(ToolID tool);
// The symbol name the icon registry maps to a glyph.
std::string_view symbol(ToolID tool);
// The tool's colour under the playful look and under the neon look.
std::uint32_t accentHex(ToolID tool);
std::uint32_t neonHex(ToolID tool);
inline Rgb accentRgb(ToolID tool) {
    return Rgb::fromHex(accentHex(tool));
}
inline Rgb neonRgb(ToolID tool) {
    return Rgb::fromHex(neonHex(tool));
}

struct ToolOrder {
    // The complete dock order from a saved list of raw values: the saved
    // tools first (unknown, retired and repeated ids dropped), then every
    // offered tool the list lacks, in default order.
    static std::vector<ToolID> merge(std::span<const std::string> saved);
};

// The look of the panel.
enum class ThemeStyle : std::uint8_t { minimal, playful, neon };

inline constexpr std::array<ThemeStyle, 3> kThemeStyles{ThemeStyle::minimal, ThemeStyle::playful,
                                                        ThemeStyle::neon};

constexpr std::string_view raw(ThemeStyle style) {
    switch (style) {
    case ThemeStyle::minimal:
        return "minimal";
    case ThemeStyle::playful:
        return "playful";
    case ThemeStyle::neon:
        return "neon";
    }
    return "neon";
}

template <> constexpr std::span<const ThemeStyle> allCases<ThemeStyle>() {
    return kThemeStyles;
}

std::string_view label(ThemeStyle style);
std::string_view blurb(ThemeStyle style);

// What the closed notch shows beside the camera.
enum class ClosedStyle : std::uint8_t { agentRevenue, agentLimit, liveActivity, plain };

inline constexpr std::array<ClosedStyle, 4> kClosedStyles{ClosedStyle::agentRevenue, ClosedStyle::agentLimit,
                                                          ClosedStyle::liveActivity, ClosedStyle::plain};

constexpr std::string_view raw(ClosedStyle style) {
    switch (style) {
    case ClosedStyle::agentRevenue:
        return "agentRevenue";
    case ClosedStyle::agentLimit:
        return "agentLimit";
    case ClosedStyle::liveActivity:
        return "liveActivity";
    case ClosedStyle::plain:
        return "plain";
    }
    return "agentRevenue";
}

template <> constexpr std::span<const ClosedStyle> allCases<ClosedStyle>() {
    return kClosedStyles;
}

std::string_view label(ClosedStyle style);

// The money text that fits into a few characters ("$12.3k"); the decimal
// point is always "." and the grouping mark ",", whatever the locale.
struct RevenueText {
    // `minor` in the currency's minor units, `digits` its decimal places.
    static std::string compact(std::int64_t minor, std::string_view currency, int digits);
    // The prefix written before the number: "$", "€", … or the upper-cased
    // code and a space ("CHF ").
    static std::string symbolFor(std::string_view currency);
};

} // namespace QuorvelKit
