/*
 * Looks up tool titles, symbols and colours by enum value, completes a saved dock order, words the
 * styles and writes short money text. The table is constant and the functions keep no state
 * between calls. For money, compact() picks a scale, formats the number through the small text
 * helpers and takes the prefix from symbolFor().
 */
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <bitset>
#include <charconv>
#include <cmath>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace QuorvelKit {

namespace {

// One row of kToolInfo, matched to its tool by position only. A new ToolID needs its row at the
// same place, or the tools after it take a neighbour's title and colours.
struct ToolInfo {
    std::string_view title;
    std::string_view symbol;
    std::uint32_t accent;
    std::uint32_t neon;
};

// In declaration order of ToolID.
constexpr std::array<ToolInfo, 20> kToolInfo{{
    {"Home", "square.grid.2x2.fill", 0xF2F2F7, 0xFFFFFF},
    {"Now Playing", "music.note", 0xFF375F, 0xFF2E88},
    {"Ask", "sparkles", 0xBF5AF2, 0xC04BFF},
    {"AI Usage", "gauge.with.dots.needle.67percent", 0x7D7AFF, 0x8B7CFF},
    {"Revenue", "dollarsign.circle.fill", 0x30D158, 0x39FF88},
    {"Clipboard", "doc.on.clipboard.fill", 0xFF9F0A, 0xFFB000},
    {"Teleprompter", "text.alignleft", 0x64D2FF, 0x00E5FF},
    {"Timers", "timer", 0xFF6B3D, 0xFF5A1F},
    {"File Shelf", "tray.and.arrow.down.fill", 0x0A84FF, 0x2D8CFF},
    {"Mirror", "camera.fill", 0xAC8E68, 0xFFC48A},
    {"Calendar", "calendar", 0xFF453A, 0xFF3B5C},
    {"Reminders", "checklist", 0xFFD60A, 0xFFE600},
    {"To-Dos", "star.square.fill", 0xFFCC00, 0xFFD000},
    {"Weather", "cloud.sun.fill", 0x5AC8FA, 0x3FD5FF},
    {"Stocks", "chart.line.uptrend.xyaxis", 0x32D74B, 0x2CFF6A},
    {"Emoji", "face.smiling.fill", 0xFFB340, 0xFFA826},
    {"Converter", "arrow.left.arrow.right", 0x66D4CF, 0x00FFC8},
    {"System", "cpu.fill", 0x8E8EF5, 0x7C8CFF},
    {"Quick Note", "note.text", 0xF4D35E, 0xFFE45C},
    {"Shortcuts", "square.stack.3d.up.fill", 0xFF5E8A, 0xFF4FA3},
}};

const ToolInfo& info(ToolID tool) {
    auto index = static_cast<std::size_t>(tool);
    // A value outside the table gets row 0, Home, instead of reading past the end.
    return kToolInfo[index < kToolInfo.size() ? index : 0];
}

std::string upperCased(std::string_view text) {
    bool ascii = true;
    for (unsigned char c : text)
        ascii = ascii && c < 0x80;
    if (ascii) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return out;
    }
    auto unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale keeps the result independent of the user's language; under Turkish rules "i"
    // would become a dotted capital.
    unicode.toUpper(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

// printf("%.Nf") in the C locale, without printf.
std::string fixed(double value, int decimals) {
    char buffer[400]; // enough for any finite double in fixed notation
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

std::string withoutTrailingPointZero(std::string text) {
    // Turns "12.0" into "12" but leaves "12.3" alone.
    if (text.size() >= 2 && text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
}

std::string grouped(const std::string& digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    const std::size_t count = digits.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A comma goes in wherever a multiple of three digits is left: "1234567" gets one at i = 1
        // and i = 4, giving "1,234,567". A sign would be counted as a digit, so compact() passes
        // an absolute value.
        if (i > 0 && (count - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

} // namespace

std::string_view title(ToolID tool) {
    return info(tool).title;
}
std::string_view symbol(ToolID tool) {
    return info(tool).symbol;
}
std::uint32_t accentHex(ToolID tool) {
    return info(tool).accent;
}
std::uint32_t neonHex(ToolID tool) {
    return info(tool).neon;
}

std::vector<ToolID> ToolOrder::merge(std::span<const std::string> saved) {
    std::vector<ToolID> result;
    result.reserve(kDefaultToolOrder.size());
    // One bit per ToolID value marks what is already placed, which drops repeats in `saved` and
    // lets the second loop add just the rest. Saved "timers", "timers", "shortcuts" gives timers
    // once, then home, sales and the others in default order.
    std::bitset<kAllTools.size()> taken;
    for (const std::string& text : saved) {
        auto tool = fromRaw<ToolID>(text);
        if (!tool || isRetired(*tool)) continue;
        auto index = static_cast<std::size_t>(*tool);
        if (taken.test(index)) continue;
        taken.set(index);
        result.push_back(*tool);
    }
    for (ToolID tool : kDefaultToolOrder)
        if (!taken.test(static_cast<std::size_t>(tool))) result.push_back(tool);
    return result;
}

std::string_view label(ThemeStyle style) {
    switch (style) {
    case ThemeStyle::minimal:
        return "Minimal";
    case ThemeStyle::playful:
        return "Playful";
    case ThemeStyle::neon:
        return "Neon";
    }
    // Reached only by a value outside the enum; raw() falls back to neon for it too.
    return "Neon";
}

std::string_view blurb(ThemeStyle style) {
    switch (style) {
    case ThemeStyle::minimal:
        return "Black and white, nothing competing with the numbers.";
    case ThemeStyle::playful:
        return "One colour per tool, used in the numbers rather than the cards.";
    case ThemeStyle::neon:
        return "Electric colours with the glow turned up.";
    }
    return {};
}

std::string_view label(ClosedStyle style) {
    switch (style) {
    case ClosedStyle::agentRevenue:
        return "Agent and today's revenue";
    case ClosedStyle::agentLimit:
        return "Agent and AI limit";
    case ClosedStyle::liveActivity:
        return "Music and timers";
    case ClosedStyle::plain:
        return "Nothing";
    }
    return {};
}

std::string RevenueText::symbolFor(std::string_view currency) {
    // Upper-casing first lets "usd" and "USD" find the same symbol.
    std::string code = upperCased(currency);
    if (code == "USD") return "$";
    if (code == "EUR") return "\u20AC";
    if (code == "GBP") return "\u00A3";
    if (code == "TRY") return "\u20BA";
    if (code == "JPY") return "\u00A5";
    if (code == "INR") return "\u20B9";
    return code + " ";
}

std::string RevenueText::compact(std::int64_t minor, std::string_view currency, int digits) {
    const double value = static_cast<double>(minor) / std::pow(10.0, digits);
    // The scale is chosen on the absolute value so that negative amounts shorten the same way; the
    // sign goes back in front of the symbol at the end, as in "-$12.3k".
    const double a = std::fabs(value);
    std::string number;
    if (a >= 1'000'000) {
        number = withoutTrailingPointZero(fixed(a / 1'000'000, 1)) + "M";
    } else if (a >= 10'000) {
        // 1234567 minor units with 2 digits are 12345.67, which becomes "12.3" and then "12.3k";
        // exactly 20000 gives "20k".
        number = withoutTrailingPointZero(fixed(a / 1'000, 1)) + "k";
    } else if (a >= 1'000) {
        // std::round takes halves away from zero, so 1234.5 shows as "1,235"; fixed() alone would
        // settle an exact half on the even digit.
        number = grouped(fixed(std::round(a), 0));
    } else {
        number = fixed(std::round(a), 0);
    }
    std::string text = value < 0 ? "-" : "";
    return text + symbolFor(currency) + number;
}

} // namespace QuorvelKit
