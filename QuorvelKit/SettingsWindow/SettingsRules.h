#pragma once
// The rules behind the settings pages' controls: the Home card chips and
// the dock order of the Tools page, the key caps of a shortcut, the hover
// delay of the Notch page and the texts of the page chips.
#include "QuorvelKit/Agents/LimitAlerts.h"
#include "QuorvelKit/Catalogue/SettingsChoices.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

struct SettingsToolsRules {
    // A tap on a Home card chip: an absent card goes last unless Home is
    // full (HomeGrid::kMaxWidgets); a present one is taken out at its first
    // place unless it is the only card. No value: the tap is refused and
    // nothing is stored.
    static std::optional<std::vector<HomeWidget>> toggleWidget(const std::vector<HomeWidget>& chosen,
                                                               HomeWidget widget);
    // 1 + the first place of `widget`, or none.
    static std::optional<int> position(const std::vector<HomeWidget>& chosen, HomeWidget widget);
    static bool full(const std::vector<HomeWidget>& chosen);
    static bool isDefaultWidgets(const std::vector<HomeWidget>& chosen);
    // "Up to 6 cards on the Home dashboard, in the order you pick them. 4 of 6 chosen."
    static std::string widgetsFooter(std::size_t chosen);
    // "Home holds 6 cards. Remove one first."
    static std::string blockedTooltip();

    // Takes the item at `from` out and puts it back so that it ends at `to`;
    // out-of-range places change nothing.
    static std::vector<ToolID> moved(std::vector<ToolID> order, int from, int to);
    // The menu and accessibility moves: `tool` to the place `requested`,
    // clamped into the list. No value when nothing would change.
    static std::optional<std::vector<ToolID>> moveTool(const std::vector<ToolID>& order, ToolID tool,
                                                       int requested);
    // A dragged row entering another row's drop target: the dragged tool
    // takes the target's place. No value when nothing changes.
    static std::optional<std::vector<ToolID>> dragOver(const std::vector<ToolID>& order, ToolID dragged,
                                                       ToolID target);
    // "17 of 19 on"
    static std::string chip(std::size_t visible);
    static bool isDefaultDock(const std::vector<ToolID>& order, const std::set<ToolID>& hidden);
};

struct SettingsKeyCapsRules {
    // The caps of a shortcut: each modifier (Ctrl, Alt, Shift, Super, or
    // their glyphs ⌃ ⌥ ⇧ ⌘) is a cap of its own, written as its word, in
    // the order written; every other character (a "+" after a modifier
    // aside) joins one key cap that always comes last.
    static std::vector<std::string> caps(std::string_view shortcut);
    // Characters as the user sees them (grapheme clusters).
    static int visibleLength(std::string_view text);
};

struct SettingsNotchRules {
    static constexpr double kMinHoverDelay = 0.05;
    static constexpr double kMaxHoverDelay = 0.8;
    // Into the slider's range; a value that is not a number gives the default.
    static double clampHoverDelay(double seconds);
    // Seconds to whole milliseconds, halves away from zero; out-of-range or
    // non-finite values are clamped first.
    static long long hoverDelayMilliseconds(double seconds);
    // "Click to open" or "Hover · 150 ms".
    static std::string chip(OpenMode mode, double hoverDelay);
    static std::optional<std::string> closedFooter(ClosedStyle style);
    static bool showsAgent(ClosedStyle style);
};

struct SettingsAgentsRules {
    static std::string chip(bool claudeOn, bool codexOn);
    // The card time as whole seconds ("7 s"); a time that is not a finite
    // number in the slider's range is shown clamped to it.
    static std::string secondsText(double seconds);
    static constexpr double kMinSeconds = 3;
    static constexpr double kMaxSeconds = 20;
    // The stored step list: raw values sorted ascending.
    static std::vector<std::string> storedSteps(const std::set<LimitAlertKind>& steps);
    static std::set<LimitAlertKind> allSteps();
};

} // namespace QuorvelKit
