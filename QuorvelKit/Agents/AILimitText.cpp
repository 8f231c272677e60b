/*
 * Words limit windows and time spans for display, using only the values passed in, with the
 * current time always given by the caller. Time left is rounded up and time past is cut down, so
 * neither text promises more than has happened.
 */
#include "QuorvelKit/Agents/AILimitText.h"
#include "QuorvelKit/Agents/LimitAlerts.h"
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace QuorvelKit {

std::string AILimitText::duration(double seconds) {
    if (!std::isfinite(seconds) || seconds < 60) return "<1m";
    // Beyond a hundred thousand years nothing reads differently; the cap keeps
    // the conversion to an integer defined.
    constexpr double kMaxMinutes = 6e10;
    // Rounding up comes before the split into units, so 3601 seconds is 61 minutes and reads "1h
    // 1m", and 86399 seconds is 1440 minutes and reads "1d".
    const auto m = static_cast<std::int64_t>(std::min(std::ceil(seconds / 60.0), kMaxMinutes));
    std::string text;
    auto add = [&text](std::int64_t number, char unit) {
        if (!text.empty()) text += ' ';
        text += std::to_string(number);
        text += unit;
    };
    if (m <= 59) {
        add(m, 'm');
    } else if (m <= 1439) {
        add(m / 60, 'h');
        if (m % 60) add(m % 60, 'm');
    } else {
        add(m / 1440, 'd');
        // The hours left over after whole days: 1500 minutes is 25 hours, hence "1d 1h".
        if ((m / 60) % 24) add((m / 60) % 24, 'h');
    }
    return text;
}

std::optional<std::string> AILimitText::reset(const AILimitWindow& window, Date now) {
    if (!window.resetsAt) return std::nullopt;
    if (now >= *window.resetsAt) return "Reset";
    return "Resets in " + duration(window.resetsAt->secondsSince(now));
}

std::string AILimitText::ago(Date date, Date now) {
    const double x = now.secondsSince(date);
    // Written as a negation so that a NaN difference also ends here.
    if (!(x > 0)) return "0s ago";
    // The cap keeps the conversion to an integer defined for huge spans.
    auto whole = [](double v) { return std::to_string(static_cast<std::int64_t>(std::min(v, 1e15))); };
    if (x < 60) return whole(x) + "s ago";
    if (x < 3600) return whole(x / 60) + "m ago";
    if (x < 86400) return whole(x / 3600) + "h ago";
    return whole(x / 86400) + "d ago";
}

std::string_view AILimitText::providerWord(AIProvider provider) {
    return provider == AIProvider::codex ? "Codex" : "Claude";
}

std::string_view AILimitText::windowWord(AILimitWindow::Kind kind) {
    // Spoken, the five-hour window is "the session"; the others read as the
    // limit alerts write them.
    return kind == AILimitWindow::Kind::fiveHour ? "session" : LimitAlertText::window(kind);
}

} // namespace QuorvelKit
