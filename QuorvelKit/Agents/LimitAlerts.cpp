/*
 * Turns successive usage readings into alert cards, picks the one limit to show at a glance, and
 * words the cards. The tracker keeps one Track per provider, window kind and length, and compares
 * each reading with it to decide whether the same window goes on, has ended or was replaced. Cards
 * come from a rise in step or from the end of a heavily used window, so the tracker must live
 * across updates: a fresh one takes high usage as already known. pick() and the text functions
 * keep no state.
 */
#include "QuorvelKit/Agents/LimitAlerts.h"
#include "QuorvelKit/Base/SaturatingMath.h"

#include <algorithm>

namespace QuorvelKit {

namespace {

// Compares the unrounded figure: 94.6 is still step 1, although a card would print it as 95%.
int stepOf(double used) {
    if (used >= 100) return 3;
    if (used >= 95) return 2;
    if (used >= 80) return 1;
    return 0;
}

// Step 0 has no kind of its own; update() passes steps from 1 up.
LimitAlertKind kindOfStep(int step) {
    switch (step) {
    case 3:
        return LimitAlertKind::reached;
    case 2:
        return LimitAlertKind::critical;
    default:
        return LimitAlertKind::warning;
    }
}

// Gives the key a whole number: 18000 seconds become 300. A missing, zero, negative or NaN length
// becomes 0, and the cap keeps huge values within what the cast can hold.
std::int64_t wholeMinutes(const std::optional<double>& length) {
    if (!length || !(*length > 0)) return 0;
    const double m = *length / 60;
    return m >= 9e15 ? static_cast<std::int64_t>(9e15) : static_cast<std::int64_t>(m);
}

// Nearest whole number, halves away from zero (NaN reads as 0), held within
// the range of an int.
int roundedPercent(double value) {
    return static_cast<int>(roundedHalfAway(std::clamp(value, -1e9, 1e9)));
}

} // namespace

std::string_view LimitAlertKinds::rawValue(LimitAlertKind kind) {
    switch (kind) {
    case LimitAlertKind::warning:
        return "warning";
    case LimitAlertKind::critical:
        return "critical";
    case LimitAlertKind::reached:
        return "reached";
    case LimitAlertKind::reset:
        return "reset";
    }
    return "warning";
}

// Searches with rawValue(), so the names are spelled in one place and both directions agree.
std::optional<LimitAlertKind> LimitAlertKinds::fromRaw(std::string_view raw) {
    for (const auto k : kAllCases)
        if (rawValue(k) == raw) return k;
    return std::nullopt;
}

std::string_view LimitAlertKinds::title(LimitAlertKind kind) {
    switch (kind) {
    case LimitAlertKind::warning:
        return "80%";
    case LimitAlertKind::critical:
        return "95%";
    case LimitAlertKind::reached:
        return "Reached";
    case LimitAlertKind::reset:
        return "Reset";
    }
    return "80%";
}

// Each window yields at most one card, and a rise within the new window goes before the reset card
// of the old one. The step and peak advance even when the matching kinds are disabled, so enabling
// a kind later doesn't announce a threshold already passed.
std::vector<LimitAlert> LimitAlertTracker::update(AIProvider provider,
                                                  const std::vector<AILimitWindow>& windows, Date now,
                                                  const std::set<LimitAlertKind>& enabled) {
    std::vector<LimitAlert> out;
    for (const AILimitWindow& w : windows) {
        // The length is part of the key so that two windows of one kind but different lengths
        // don't overwrite each other's track.
        const Key key{provider, w.kind, wholeMinutes(w.length)};
        const bool over = w.hasReset(now);
        const auto it = tracks_.find(key);
        if (it == tracks_.end()) {
            // First sight: a limit already high raises no card.
            tracks_[key] = over ? Track{w.resetsAt, 0, 0, true}
                                : Track{w.resetsAt, stepOf(w.usedPercent), w.usedPercent, false};
            continue;
        }
        // A copy: the stale-report exit below leaves the stored track untouched.
        Track t = it->second;
        std::optional<Track> previous;
        bool fresh = false, keepReset = false;
        // Reset times up to 900 seconds apart count as one window: 600 seconds later is the same,
        // five hours later is new. The stored time isn't moved by small shifts, so they are
        // measured from the first one. If either time is missing, a fall of 30 points from the
        // peak marks a new window, for example from 70 to 38.
        if (w.resetsAt && t.resetsAt) {
            const double gap = w.resetsAt->secondsSince(*t.resetsAt);
            if (gap < -kSameWindow) continue; // a stale report: nothing changes
            if (gap > kSameWindow) fresh = true;
        } else if (!t.over && t.peak - w.usedPercent >= kDropMeansNewWindow) {
            fresh = true;
        }
        // The old reset time is kept here, so that the next window's later time is still seen as a
        // new window.
        if (!fresh && over && !t.over) {
            fresh = true; // it has just passed its reset time
            keepReset = true;
        }
        if (fresh) {
            // A track already over has had its reset handled, so the window that follows doesn't
            // raise a second reset card.
            if (!t.over) previous = t;
            t = Track{keepReset ? t.resetsAt : w.resetsAt, 0, 0, over};
        }
        if (!t.resetsAt) t.resetsAt = w.resetsAt;

        std::optional<LimitAlert> alert;
        // Once the reset time has passed, the reported usage belongs to the ended window and is
        // not counted.
        if (!over && !t.over) {
            t.peak = std::max(t.peak, w.usedPercent);
            const int s = stepOf(w.usedPercent);
            if (s > t.step) {
                // Goes from the highest step down to the first enabled kind. A jump from 50 to 100
                // with "reached" disabled gives one critical card, not two cards.
                for (int k = s; k > t.step; --k) {
                    if (enabled.count(kindOfStep(k))) {
                        alert = LimitAlert{provider, w.kind, kindOfStep(k), w.usedPercent, w.resetsAt, now};
                        break;
                    }
                }
                t.step = s;
            }
        }
        tracks_[key] = t;
        if (alert) {
            // Only a window that got to 80 or more is worth a reset card; it shows the ended
            // window's figures, not the new ones.
            out.push_back(*alert);
        } else if (previous && previous->peak >= 80 && enabled.count(LimitAlertKind::reset)) {
            out.push_back(
                LimitAlert{provider, w.kind, LimitAlertKind::reset, previous->peak, previous->resetsAt, now});
        }
    }
    return out;
}

std::optional<LimitGlance> LimitGlance::pick(const std::map<AIProvider, AILimitSnapshot>& snapshots,
                                             Date now) {
    std::optional<LimitGlance> glance;
    double best = 0;
    for (const AIProvider p : kAllAIProviders) {
        const auto it = snapshots.find(p);
        if (it == snapshots.end() || it->second.status != AILimitSnapshot::Status::connected) continue;
        const auto& windows = it->second.windows;
        const AILimitWindow* chosen = nullptr;
        // The outer loop is over kinds, so a five-hour window wins over a weekly one wherever each
        // stands in the list.
        for (const auto kind : {AILimitWindow::Kind::fiveHour, AILimitWindow::Kind::week}) {
            for (const auto& w : windows)
                if (!chosen && w.kind == kind) chosen = &w;
        }
        if (!chosen && !windows.empty()) chosen = &windows.front();
        if (!chosen) continue;
        const double value = chosen->used(now);
        // The first candidate is taken even at 0%. Later ones must be strictly higher, compared
        // before rounding, so 61.4 beats 61.2 though both show 61.
        if (glance && !(value > best)) continue;
        best = value;
        glance = LimitGlance{p, chosen->kind, roundedPercent(value), chosen->level(now)};
    }
    return glance;
}

std::string_view LimitAlertText::window(AILimitWindow::Kind kind) {
    switch (kind) {
    case AILimitWindow::Kind::fiveHour:
        return "5-hour";
    case AILimitWindow::Kind::day:
        return "daily";
    case AILimitWindow::Kind::week:
        return "weekly";
    case AILimitWindow::Kind::month:
        return "monthly";
    case AILimitWindow::Kind::other:
        return "plan";
    }
    return "plan";
}

std::string LimitAlertText::title(const LimitAlert& a) {
    switch (a.kind) {
    case LimitAlertKind::warning:
    case LimitAlertKind::critical:
        return std::to_string(roundedPercent(a.usedPercent)) + "% of your " + std::string(window(a.window)) +
               " limit used";
    case LimitAlertKind::reached:
        return "Limit reached";
    case LimitAlertKind::reset: {
        // Only this sentence calls the five-hour window a session; headline() reuses it for
        // resets.
        const std::string_view word =
            a.window == AILimitWindow::Kind::fiveHour ? "session" : window(a.window);
        return "Your " + std::string(name(a.provider)) + " " + std::string(word) + " limit has reset";
    }
    }
    return {};
}

std::string LimitAlertText::headline(const LimitAlert& a) {
    switch (a.kind) {
    case LimitAlertKind::warning:
    case LimitAlertKind::critical:
        return std::string(name(a.provider)) + " \xC2\xB7 " + std::to_string(roundedPercent(a.usedPercent)) +
               "% of " + std::string(window(a.window)) + " limit";
    case LimitAlertKind::reached:
        return std::string(name(a.provider)) + " " + std::string(window(a.window)) + " limit reached";
    case LimitAlertKind::reset:
        return title(a);
    }
    return {};
}

} // namespace QuorvelKit
