/*
 * Picks up to two limit windows from a snapshot and turns a window into display texts for one
 * given moment. content() decides between a connect prompt, the windows and a message; secondary()
 * builds on the choice of primary(), so the two rows differ in kind. Nothing is stored here, so a
 * row has to be built again as time passes.
 */
#include "QuorvelKit/AIUsage/AIUsageLimits.h"
#include "QuorvelKit/Base/SaturatingMath.h"

#include "QuorvelKit/Agents/AILimitText.h"

#include <cmath>
#include <cstdint>

namespace QuorvelKit {

// MARK: Limits

std::optional<AILimitWindow> AIUsageLimits::primary(const AILimitSnapshot& snapshot) {
    const auto& windows = snapshot.windows;
    if (windows.empty()) return std::nullopt;
    for (const auto& w : windows)
        if (w.kind == AILimitWindow::Kind::fiveHour) return w;
    return windows.front();
}

std::optional<AILimitWindow> AIUsageLimits::secondary(const AILimitSnapshot& snapshot) {
    const auto first = primary(snapshot);
    if (!first) return std::nullopt;
    // With daily, five-hour and weekly windows, the first row is five-hour and this loop gives
    // weekly. Without the weekly one, the loop below gives daily.
    if (first->kind != AILimitWindow::Kind::week)
        for (const auto& w : snapshot.windows)
            if (w.kind == AILimitWindow::Kind::week) return w;
    for (const auto& w : snapshot.windows)
        if (w.kind != first->kind) return w;
    return std::nullopt;
}

AIUsageLimits::Content AIUsageLimits::content(const AILimitSnapshot& snapshot) {
    if (snapshot.status == AILimitSnapshot::Status::needsConnect) return Content::connect;
    // A connected snapshot without windows has no first row, so it falls through to the message.
    if (snapshot.status == AILimitSnapshot::Status::connected && primary(snapshot)) return Content::windows;
    return Content::message;
}

std::string AIUsageLimits::message(const AILimitSnapshot& snapshot) {
    return snapshot.message ? *snapshot.message : std::string(kWaiting);
}

std::string_view AIUsageLimits::name(AILimitWindow::Kind kind) {
    switch (kind) {
    case AILimitWindow::Kind::fiveHour:
        return "5-hour";
    case AILimitWindow::Kind::day:
        return "Daily";
    case AILimitWindow::Kind::week:
        return "Weekly";
    case AILimitWindow::Kind::month:
        return "Monthly";
    case AILimitWindow::Kind::other:
        return "Limit";
    }
    return "Limit";
}

AIUsageLimits::Row AIUsageLimits::row(const AILimitWindow& window, Date now) {
    Row row;
    row.name = std::string(name(window.kind));
    row.used = window.used(now);
    row.level = window.level(now);
    // Both the visible and the spoken text use this rounded number, so they agree; row.used keeps
    // its fraction.
    row.percent = roundedHalfAwayOrZero(row.used);
    row.percentText = std::to_string(row.percent) + "%";
    if (!window.resetsAt)
        row.resetText = "—";
    else if (now >= *window.resetsAt)
        row.resetText = "Reset";
    else
        row.resetText = AILimitText::duration(window.resetsAt->secondsSince(now));
    row.accessibilityLabel = row.name + " limit";
    row.accessibilityValue = std::to_string(row.percent) + " percent used. ";
    if (auto reset = AILimitText::reset(window, now)) row.accessibilityValue += *reset;
    return row;
}

} // namespace QuorvelKit
