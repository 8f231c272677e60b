#pragma once
// The onboarding's rules that need no window: its steps in order, how a
// requested step index lands, the entrance stagger, the key caps of a
// shortcut text, the Tools step's presets and counts, and the texts the
// last step derives from the settings.
#include "QuorvelKit/Catalogue/SettingsChoices.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

// Every step the onboarding knows, in order. A step that exists but is not
// offered in this build stays out of `shown()`; every index the flow uses
// is an index into `shown()`.
enum class OnboardingStep : std::uint8_t { welcome, mac, look, tools, agents, halvo, permissions, done };

struct OnboardingSteps {
    static std::span<const OnboardingStep> all();
    // The steps the flow offers, in order: all steps but halvo, and of
    // those only the ones `available` accepts (a step whose view this build
    // lacks is left out rather than shown empty).
    static std::vector<OnboardingStep> shown(bool (*available)(OnboardingStep) = nullptr);
    static std::string_view title(OnboardingStep step);
    static std::uint32_t accentHex(OnboardingStep step);
    // A requested index clamped into 0 ..< count (0 when count is 0).
    static int clamp(int index, int count);
    // "Step 2 of 7: Your computer"; an index outside `steps` names no step.
    static std::string dotLabel(int index, std::span<const OnboardingStep> steps);
};

// The shortcut every first-run text shows.
inline constexpr std::string_view kHotkeyText = "Ctrl+Alt+Super+Space";

struct OnboardingMotion {
    // The entrance of the element at `index` starts after
    // 0.045 s × min(index, 12) + extra.
    static double appearDelay(int index, double extra = 0);
};

struct KeyCaps {
    // One cap per modifier (the glyphs ⌃ ⌥ ⇧ ⌘ and the words Ctrl, Alt,
    // Shift, Super before a "+" or at the end), in order; everything else is
    // gathered into one last cap. "Ctrl+Alt+Super+Space" gives four caps.
    static std::vector<std::string> split(std::string_view shortcut);
};

struct ToolPresets {
    // The tools the Essentials preset keeps.
    static const std::set<ToolID>& essentials();
    // Every tool, the retired ones included, outside essentials().
    static const std::set<ToolID>& essentialsHidden();
    // Offered tools that show in the dock: home always, others when not
    // hidden. Retired ids in `hidden` change nothing.
    static int onCount(const std::set<ToolID>& hidden);
    static int offeredCount();
    static bool isOn(ToolID tool, const std::set<ToolID>& hidden);
    static bool allOnSelected(const std::set<ToolID>& hidden) { return hidden.empty(); }
    static bool essentialsSelected(const std::set<ToolID>& hidden) { return hidden == essentialsHidden(); }
    // `hidden` with the tool added or taken out; home never changes.
    static std::set<ToolID> toggled(std::set<ToolID> hidden, ToolID tool);
    // "9 of 19 on".
    static std::string countText(const std::set<ToolID>& hidden);
};

struct DoneSummary {
    // "Claude Code, Codex", "Claude Code", "Codex" or "Off".
    static std::string_view agents(bool claudeOn, bool codexOn);
    // "Minimal", "Playful", "Neon".
    static std::string_view lookName(ThemeStyle style);
    // "Hover", "Click".
    static std::string_view openModeWord(OpenMode mode);
    static std::string_view openModeSymbol(OpenMode mode);
    // How the notch opens from now on, ending with the shortcut and ".".
    static std::string openHint(OpenMode mode);
    // The notch's one-line flash after the onboarding.
    static std::string_view flashHint(OpenMode mode);
};

} // namespace QuorvelKit
