/*
 * Turns the current choices of the settings pages into new lists, numbers and texts without
 * keeping any state: the caller passes in what is stored now and gets the result back. Card
 * toggles and dock moves work on copies, and toggleWidget, moveTool and dragOver give no value
 * when there is nothing to store. Both dock moves go through moved, which does the reordering.
 * Times are clamped before they are rounded, so the texts show numbers within the limits.
 */
#include "QuorvelKit/SettingsWindow/SettingsRules.h"

#include "QuorvelKit/Home/HomeGrid.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace QuorvelKit {

// Counts from 1, so the first card picked gives 1 and an absent card gives no value rather than 0.
std::optional<int> SettingsToolsRules::position(const std::vector<HomeWidget>& chosen, HomeWidget widget) {
    auto it = std::find(chosen.begin(), chosen.end(), widget);
    if (it == chosen.end()) return std::nullopt;
    return int(it - chosen.begin()) + 1;
}

bool SettingsToolsRules::full(const std::vector<HomeWidget>& chosen) {
    return chosen.size() >= size_t(HomeGrid::kMaxWidgets);
}

std::optional<std::vector<HomeWidget>> SettingsToolsRules::toggleWidget(const std::vector<HomeWidget>& chosen,
                                                                        HomeWidget widget) {
    // The search runs in `chosen` while the edit is made in the copy `next`, so the place is
    // carried over as an offset below; an iterator of one vector can't be used in the other.
    auto it = std::find(chosen.begin(), chosen.end(), widget);
    std::vector<HomeWidget> next = chosen;
    if (it == chosen.end()) {
        // Fullness matters only for an absent card: with Home full, a tap on a chosen card still
        // removes it.
        if (full(chosen)) return std::nullopt;
        next.push_back(widget);
        return next;
    }
    if (chosen.size() < 2) return std::nullopt; // the last card stays
    next.erase(next.begin() + (it - chosen.begin()));
    return next;
}

// Order counts as well as content: the default cards in another order are not the default. Passing
// both ends of both lists makes lists of different length compare unequal instead of reading past
// the shorter one.
bool SettingsToolsRules::isDefaultWidgets(const std::vector<HomeWidget>& chosen) {
    return std::equal(chosen.begin(), chosen.end(), kDefaultHomeWidgets.begin(), kDefaultHomeWidgets.end());
}

std::string SettingsToolsRules::widgetsFooter(std::size_t chosen) {
    const std::string limit = std::to_string(HomeGrid::kMaxWidgets);
    return "Up to " + limit + " cards on the Home dashboard, in the order you pick them. " +
           std::to_string(chosen) + " of " + limit + " chosen.";
}

std::string SettingsToolsRules::blockedTooltip() {
    return "Home holds " + std::to_string(HomeGrid::kMaxWidgets) + " cards. Remove one first.";
}

std::vector<ToolID> SettingsToolsRules::moved(std::vector<ToolID> order, int from, int to) {
    const int n = int(order.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return order;
    // Copied out before the erase, which shifts or destroys the element at `from`.
    const ToolID tool = order[size_t(from)];
    order.erase(order.begin() + from);
    // `to` is the final place, so it needs no correction for the erased item. With A B C D, moving
    // 0 to 2 leaves B C D and then gives B C A D; moving 3 to 1 leaves A B C and then gives A D B
    // C. The list is one shorter here, so the largest `to` is its end, where inserting is still
    // valid.
    order.insert(order.begin() + to, tool);
    return order;
}

std::optional<std::vector<ToolID>> SettingsToolsRules::moveTool(const std::vector<ToolID>& order, ToolID tool,
                                                                int requested) {
    auto it = std::find(order.begin(), order.end(), tool);
    if (it == order.end() || order.empty()) return std::nullopt;
    const int from = int(it - order.begin());
    // The empty list has already returned, so the upper bound is at least 0, as std::clamp needs.
    // In a list of 4, a request for 9 becomes 3 and one for -1 becomes 0; a tool already at that
    // end then gives no value.
    const int to = std::clamp(requested, 0, int(order.size()) - 1);
    if (to == from) return std::nullopt;
    return moved(order, from, to);
}

std::optional<std::vector<ToolID>> SettingsToolsRules::dragOver(const std::vector<ToolID>& order,
                                                                ToolID dragged, ToolID target) {
    if (dragged == target) return std::nullopt;
    auto f = std::find(order.begin(), order.end(), dragged);
    auto t = std::find(order.begin(), order.end(), target);
    if (f == order.end() || t == order.end()) return std::nullopt;
    // The dragged tool lands after the target when it comes from above and before it when it comes
    // from below: in A B C, A over C gives B C A, and C over A gives C A B.
    return moved(order, int(f - order.begin()), int(t - order.begin()));
}

std::string SettingsToolsRules::chip(std::size_t visible) {
    return std::to_string(visible) + " of " + std::to_string(kOfferedTools.size()) + " on";
}

// One hidden tool is enough to make the dock not default, even when the order is untouched.
bool SettingsToolsRules::isDefaultDock(const std::vector<ToolID>& order, const std::set<ToolID>& hidden) {
    return hidden.empty() &&
           std::equal(order.begin(), order.end(), kDefaultToolOrder.begin(), kDefaultToolOrder.end());
}

namespace {
struct Modifier {
    std::string_view glyph;
    std::string_view word;
};
constexpr std::array<Modifier, 4> kModifiers{
    {{"\u2303", "Ctrl"}, {"\u2325", "Alt"}, {"\u21E7", "Shift"}, {"\u2318", "Super"}}};
} // namespace

// Reads the text from left to right, at each place trying the modifiers first and otherwise adding
// one byte to the key cap. "Ctrl+Shift+K" gives Ctrl, Shift, K. "Ctrl++" gives Ctrl and "+",
// because only one separator is dropped after the word.
std::vector<std::string> SettingsKeyCapsRules::caps(std::string_view s) {
    std::vector<std::string> out;
    std::string pending;
    size_t i = 0;
    while (i < s.size()) {
        bool matched = false;
        for (const auto& m : kModifiers) {
            if (s.substr(i).starts_with(m.glyph)) {
                out.emplace_back(m.word);
                i += m.glyph.size();
                matched = true;
                break;
            }
            // A modifier word counts only as a whole word: followed by "+",
            // a space or the end.
            if (s.substr(i).starts_with(m.word)) {
                const size_t after = i + m.word.size();
                // The character before must be a separator too, so that letters inside a longer
                // key name are not taken for a modifier.
                const bool atStart = i == 0 || s[i - 1] == '+' || s[i - 1] == ' ';
                if (atStart && (after == s.size() || s[after] == '+' || s[after] == ' ')) {
                    out.emplace_back(m.word);
                    i = after;
                    if (i < s.size() && (s[i] == '+' || s[i] == ' ')) ++i;
                    matched = true;
                    break;
                }
            }
        }
        if (matched) continue;
        // Bytes are added singly, yet a multi-byte character stays whole: its bytes follow each
        // other into `pending`, and a glyph can't match in the middle of a UTF-8 character.
        pending.push_back(s[i]);
        ++i;
    }
    if (!pending.empty()) out.push_back(pending);
    return out;
}

int SettingsKeyCapsRules::visibleLength(std::string_view text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), int32_t(std::min<size_t>(text.size(), INT32_MAX))));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator the count falls back to code points, where a letter with a separate
    // combining accent counts as 2 instead of 1.
    if (U_FAILURE(status)) return u.countChar32();
    it->setText(u);
    int count = 0;
    // Each call of next() moves to the end of one cluster, so the number of boundaries after the
    // start is the number of characters; empty text gives 0.
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next())
        ++count;
    return count;
}

double SettingsNotchRules::clampHoverDelay(double seconds) {
    // Tested first because std::clamp would pass NaN through. Infinity also takes this default
    // rather than the upper limit.
    if (!std::isfinite(seconds)) return 0.15;
    return std::clamp(seconds, kMinHoverDelay, kMaxHoverDelay);
}

long long SettingsNotchRules::hoverDelayMilliseconds(double seconds) {
    // std::round rounds halves away from zero.
    return static_cast<long long>(std::round(clampHoverDelay(seconds) * 1000.0));
}

std::string SettingsNotchRules::chip(OpenMode mode, double hoverDelay) {
    if (mode == OpenMode::click) return "Click to open";
    return "Hover \u00B7 " + std::to_string(hoverDelayMilliseconds(hoverDelay)) + " ms";
}

std::optional<std::string> SettingsNotchRules::closedFooter(ClosedStyle style) {
    switch (style) {
    case ClosedStyle::agentRevenue:
        return "Today's revenue shows on the right once a provider is connected in Revenue.";
    case ClosedStyle::agentLimit:
        return "The right side shows the Claude Code or Codex session limit nearest to full (weekly when "
               "there's no session limit), yellow from 80% and red from 95%. Click it to open AI Usage.";
    default:
        return std::nullopt;
    }
}

// The same two styles have a text in closedFooter.
bool SettingsNotchRules::showsAgent(ClosedStyle style) {
    return style == ClosedStyle::agentRevenue || style == ClosedStyle::agentLimit;
}

std::string SettingsAgentsRules::chip(bool claudeOn, bool codexOn) {
    if (claudeOn && codexOn) return "Claude Code and Codex";
    if (claudeOn) return "Claude Code on";
    if (codexOn) return "Codex on";
    return "Off";
}

std::string SettingsAgentsRules::secondsText(double seconds) {
    // A time that is not finite becomes 7, not one of the limits. Finite ones are clamped and then
    // rounded: 45 gives "20 s" and 7.5 gives "8 s".
    const double s = std::isfinite(seconds) ? std::clamp(seconds, kMinSeconds, kMaxSeconds) : 7.0;
    return std::to_string(static_cast<long long>(std::round(s))) + " s";
}

std::vector<std::string> SettingsAgentsRules::storedSteps(const std::set<LimitAlertKind>& steps) {
    std::vector<std::string> out;
    for (LimitAlertKind k : steps)
        out.emplace_back(LimitAlertKinds::rawValue(k));
    // The set is ordered by enum value, which need not be the order of the raw texts, so they are
    // sorted again here.
    std::sort(out.begin(), out.end());
    return out;
}

std::set<LimitAlertKind> SettingsAgentsRules::allSteps() {
    return {LimitAlertKinds::kAllCases.begin(), LimitAlertKinds::kAllCases.end()};
}

} // namespace QuorvelKit
