/*
 * Supplies the first-run screens with their order, texts, colours and small sums. Switches and
 * tables map a step, theme style or open mode to what is shown, and pure functions do the index,
 * delay and counting work. The tool presets all read one set of hidden tools that the caller owns
 * and passes in: toggled() hands back a changed copy, and onCount() and countText() measure it.
 * The only state kept here is two constant sets, each built on first use.
 */
#include "QuorvelKit/FirstRun/OnboardingSteps.h"

#include <algorithm>
#include <array>

namespace QuorvelKit {

namespace {
constexpr std::array<OnboardingStep, 8> kSteps{
    OnboardingStep::welcome, OnboardingStep::mac,   OnboardingStep::look,        OnboardingStep::tools,
    OnboardingStep::agents,  OnboardingStep::halvo, OnboardingStep::permissions, OnboardingStep::done};
}

std::span<const OnboardingStep> OnboardingSteps::all() {
    return kSteps;
}

std::vector<OnboardingStep> OnboardingSteps::shown(bool (*available)(OnboardingStep)) {
    std::vector<OnboardingStep> steps;
    for (OnboardingStep step : kSteps) {
        if (step == OnboardingStep::halvo) continue;
        // A null predicate accepts every step, so it has to be tested before the call.
        if (available && !available(step)) continue;
        steps.push_back(step);
    }
    return steps;
}

std::string_view OnboardingSteps::title(OnboardingStep step) {
    switch (step) {
    case OnboardingStep::welcome:
        return "Welcome";
    case OnboardingStep::mac:
        return "Your computer";
    case OnboardingStep::look:
        return "Look";
    case OnboardingStep::tools:
        return "Tools";
    case OnboardingStep::agents:
        return "Agent alerts";
    case OnboardingStep::halvo:
        return "Halvo";
    case OnboardingStep::permissions:
        return "Permissions";
    case OnboardingStep::done:
        return "All set";
    }
    return "";
}

std::uint32_t OnboardingSteps::accentHex(OnboardingStep step) {
    switch (step) {
    case OnboardingStep::welcome:
        return 0x5E5CE6;
    case OnboardingStep::mac:
        return 0x0A84FF;
    case OnboardingStep::look:
        return 0xBF5AF2;
    case OnboardingStep::tools:
        return 0xFF9F0A;
    case OnboardingStep::agents:
        return 0xD97757;
    case OnboardingStep::halvo:
        return 0x32ADE6;
    case OnboardingStep::permissions:
        return 0x32D74B;
    case OnboardingStep::done:
        return 0x39FF88;
    }
    return 0x5E5CE6;
}

// The count is tested first because std::clamp needs its lower bound not to exceed the upper one,
// and a count of 0 would give an upper bound of -1. With 7 steps, index 9 lands on 6 and index -1
// on 0.
int OnboardingSteps::clamp(int index, int count) {
    if (count <= 0) return 0;
    return std::clamp(index, 0, count - 1);
}

std::string OnboardingSteps::dotLabel(int index, std::span<const OnboardingStep> steps) {
    // The subscript below is unchecked, so an index outside the span must be caught here; the
    // label then ends after the colon.
    const bool inside = index >= 0 && std::size_t(index) < steps.size();
    return "Step " + std::to_string(index + 1) + " of " + std::to_string(steps.size()) + ": " +
           std::string(inside ? title(steps[std::size_t(index)]) : "");
}

double OnboardingMotion::appearDelay(int index, double extra) {
    // Index 4 waits 0.18 s. From index 12 on the stagger stays at 0.54 s, so a long list does not
    // keep its last elements back ever longer.
    return 0.045 * double(std::clamp(index, 0, 12)) + extra;
}

// Scans from the left and at each position tries a glyph, then a word, then takes one byte as
// plain text. "Ctrl+Alt+Super+Space" yields Ctrl, Alt and Super as caps, and "Space" collects byte
// by byte in `pending`, which is added last.
std::vector<std::string> KeyCaps::split(std::string_view text) {
    static constexpr std::array<std::string_view, 4> kGlyphs{"⌃", "⌥", "⇧", "⌘"};
    static constexpr std::array<std::string_view, 4> kWords{"Ctrl", "Alt", "Shift", "Super"};
    std::vector<std::string> caps;
    std::string pending;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        bool matched = false;
        for (std::string_view glyph : kGlyphs) {
            if (rest.starts_with(glyph)) {
                caps.emplace_back(glyph);
                // The glyphs take several bytes in UTF-8, so the step is the glyph's size and not
                // 1.
                i += glyph.size();
                matched = true;
                break;
            }
        }
        if (matched) continue;
        // A word counts as a modifier only as a whole word, right at the
        // start of a key: "Alt" in "Altitude" or after other letters stays
        // text.
        if (pending.empty()) {
            for (std::string_view word : kWords) {
                if (!rest.starts_with(word)) continue;
                const std::string_view after = rest.substr(word.size());
                if (!after.empty() && after.front() != '+') continue;
                caps.emplace_back(word);
                // The "+" after a word is consumed with it and so never reaches `pending`: in
                // "Ctrl+K" the scan moves from 0 to 5, straight to the K. At the end of the text
                // there is no "+" to skip.
                i += word.size() + (after.empty() ? 0 : 1);
                matched = true;
                break;
            }
            if (matched) continue;
        }
        pending.push_back(text[i]);
        ++i;
    }
    if (!pending.empty()) caps.push_back(std::move(pending));
    return caps;
}

const std::set<ToolID>& ToolPresets::essentials() {
    static const std::set<ToolID> set{ToolID::home,      ToolID::nowPlaying, ToolID::aiUsage,
                                      ToolID::clipboard, ToolID::shelf,      ToolID::timers,
                                      ToolID::calendar,  ToolID::weather,    ToolID::system};
    return set;
}

const std::set<ToolID>& ToolPresets::essentialsHidden() {
    // The complement is taken over kAllTools, not the offered tools, and essentialsSelected()
    // compares whole sets, so a hidden set that lacks one of these ids does not count as the
    // preset.
    static const std::set<ToolID> set = [] {
        std::set<ToolID> hidden;
        for (ToolID tool : kAllTools)
            if (!essentials().contains(tool)) hidden.insert(tool);
        return hidden;
    }();
    return set;
}

bool ToolPresets::isOn(ToolID tool, const std::set<ToolID>& hidden) {
    // Home is tested first, so it stays on even when a stored set lists it as hidden.
    return tool == ToolID::home || !hidden.contains(tool);
}

int ToolPresets::onCount(const std::set<ToolID>& hidden) {
    int count = 0;
    // Walks the offered tools instead of subtracting the size of `hidden`, which may also hold ids
    // that are not offered and would make the count too low.
    for (ToolID tool : kOfferedTools)
        if (isOn(tool, hidden)) ++count;
    return count;
}

int ToolPresets::offeredCount() {
    return int(kOfferedTools.size());
}

std::set<ToolID> ToolPresets::toggled(std::set<ToolID> hidden, ToolID tool) {
    if (tool == ToolID::home) return hidden;
    // erase() returns how many elements it removed; 0 means the tool was not hidden, so it is
    // inserted instead. Calling this twice with the same tool restores the set.
    if (!hidden.erase(tool)) hidden.insert(tool);
    return hidden;
}

std::string ToolPresets::countText(const std::set<ToolID>& hidden) {
    return std::to_string(onCount(hidden)) + " of " + std::to_string(offeredCount()) + " on";
}

std::string_view DoneSummary::agents(bool claudeOn, bool codexOn) {
    if (claudeOn && codexOn) return "Claude Code, Codex";
    if (claudeOn) return "Claude Code";
    if (codexOn) return "Codex";
    return "Off";
}

std::string_view DoneSummary::lookName(ThemeStyle style) {
    return label(style);
}

std::string_view DoneSummary::openModeWord(OpenMode mode) {
    return mode == OpenMode::click ? "Click" : "Hover";
}

std::string_view DoneSummary::openModeSymbol(OpenMode mode) {
    return mode == OpenMode::click ? "cursorarrow.click.2" : "cursorarrow.motionlines";
}

std::string DoneSummary::openHint(OpenMode mode) {
    // Both openings end in "or press ", so that the shortcut can follow directly.
    const std::string_view lead = mode == OpenMode::click
                                      ? "Click the notch at the top centre of the screen, or press "
                                      : "Move your pointer to the top centre of the screen, or press ";
    return std::string(lead) + std::string(kHotkeyText) + ".";
}

std::string_view DoneSummary::flashHint(OpenMode mode) {
    return mode == OpenMode::click ? "Click the top centre to open it" : "Top centre of the screen opens it";
}

} // namespace QuorvelKit
