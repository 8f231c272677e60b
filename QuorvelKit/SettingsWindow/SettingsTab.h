#pragma once
// The pages of the settings window: their order, names, subtitles,
// symbols, colours, shortcut digits and the words the sidebar search finds
// them by, and which of them the sidebar lists for a query.
#include "QuorvelKit/Base/RawValue.h"
#include "QuorvelKit/Base/Rgb.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

// In sidebar order; a change to a later page moves forward.
enum class SettingsTab : std::uint8_t { general, notch, appearance, tools, agents, halvo, revenue, about };

inline constexpr std::array<SettingsTab, 8> kSettingsTabs{
    SettingsTab::general, SettingsTab::notch, SettingsTab::appearance, SettingsTab::tools,
    SettingsTab::agents,  SettingsTab::halvo, SettingsTab::revenue,    SettingsTab::about};

constexpr std::string_view raw(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return "general";
    case SettingsTab::notch:
        return "notch";
    case SettingsTab::appearance:
        return "appearance";
    case SettingsTab::tools:
        return "tools";
    case SettingsTab::agents:
        return "agents";
    case SettingsTab::halvo:
        return "halvo";
    case SettingsTab::revenue:
        return "revenue";
    case SettingsTab::about:
        return "about";
    }
    return "general";
}

template <> constexpr std::span<const SettingsTab> allCases<SettingsTab>() {
    return kSettingsTabs;
}

// The global shortcut as the window writes it, and the Home card limit.
inline constexpr std::string_view kGlobalShortcut = "Ctrl+Alt+Super+Space";
inline constexpr std::string_view kWebDomain = "quorvel.app";
inline constexpr std::string_view kLyricsHost = "lrclib.net";

struct SettingsTabs {
    static std::string_view title(SettingsTab tab);
    static std::string subtitle(SettingsTab tab);
    static std::string_view symbol(SettingsTab tab);
    static Rgb tint(SettingsTab tab);
    static Rgb heroTint(SettingsTab tab);
    // Ctrl plus this digit selects the page: 1…7, About 9.
    static int shortcutNumber(SettingsTab tab);
    // Extra words the page is found by, section by section; built once.
    static const std::vector<std::string>& searchTerms(SettingsTab tab);
    // The sidebar's groups; Halvo is in none.
    static const std::vector<std::vector<SettingsTab>>& groups();
    // The position in the page order (for the direction of a change).
    static int position(SettingsTab tab);

    // The pages the sidebar lists for `query` (as typed), in page order,
    // never Halvo: all of them for no search, else those whose title,
    // subtitle or a term contains the query.
    static std::vector<SettingsTab> visible(std::string_view query, std::string_view locale);
    // Whether the page itself matches: its title or subtitle (not its
    // terms) contains the query.
    static bool paneMatches(SettingsTab tab, std::string_view query, std::string_view locale);

    // Search words of the sections that several places share.
    static const std::vector<std::string>& homeCardTerms();
    static const std::vector<std::string>& dockTerms();
    static const std::vector<std::string>& appearanceTerms();
};

// The router's rule for a page request: Halvo is never shown (General
// instead, as a step back); an equal page changes nothing; otherwise the
// direction follows the page order.
struct SettingsRouting {
    struct Step {
        SettingsTab tab;
        bool forward;
        bool changed; // the page shown is a different one
        friend bool operator==(const Step&, const Step&) = default;
    };
    static Step select(SettingsTab current, bool forward, SettingsTab requested);
};

} // namespace QuorvelKit
