/*
 * Holds the fixed facts of each settings page, finds the pages that match a search and decides
 * where a page request leads. Places in kSettingsTabs tie these together: position gives the index
 * that shortcut numbers, search terms and the direction of a page change rely on. A search tries a
 * page's title and subtitle first and its extra terms after that. The term lists are built at
 * first use and then shared by reference.
 */
#include "QuorvelKit/SettingsWindow/SettingsTab.h"

#include "QuorvelKit/Catalogue/SettingsChoices.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#include "QuorvelKit/Home/HomeGrid.h"
#include "QuorvelKit/SettingsWindow/SettingsSearchText.h"

namespace QuorvelKit {

std::string_view SettingsTabs::title(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return "General";
    case SettingsTab::notch:
        return "Notch";
    case SettingsTab::appearance:
        return "Appearance";
    case SettingsTab::tools:
        return "Tools";
    case SettingsTab::agents:
        return "Agents";
    case SettingsTab::halvo:
        return "Halvo";
    case SettingsTab::revenue:
        return "Revenue";
    case SettingsTab::about:
        return "About";
    }
    // Reached only by a value outside the enum, since each page returns above.
    return "General";
}

// Returns a string, unlike title, because the Halvo text is put together at run time. paneMatches
// searches these sentences, so rewording one changes which queries find its page.
std::string SettingsTabs::subtitle(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return "Startup, the global shortcut and a fresh start.";
    case SettingsTab::notch:
        return "How the notch opens, how big it gets and where it lives.";
    case SettingsTab::appearance:
        return "Three looks for the panel. Switching changes every tool at once.";
    case SettingsTab::tools:
        return "Your tools, their order in the dock and the Home cards.";
    case SettingsTab::agents:
        return "A card drops out of the notch when Claude Code or Codex is done or nears a plan limit.";
    case SettingsTab::halvo: {
        // Built in a buffer reserved for the whole text: GCC 12 (at -O2 and
        // -O3 alike) takes copies into a string's small inline buffer here
        // for writes out of bounds and warns.
        std::string text;
        // The fixed parts take 76 bytes, which leaves 52 for the shortcut; a longer one would only
        // make the string grow.
        text.reserve(128);
        text += "Hold ";
        text += kGlobalShortcut;
        text += " and ask. Redud answers out loud, and speaks up when something matters.";
        return text;
    }
    case SettingsTab::revenue:
        return "Today's sales from Stripe or Dodo Payments, read with a read-only key.";
    case SettingsTab::about:
        return "Version, updates, privacy and links.";
    }
    return {};
}

std::string_view SettingsTabs::symbol(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return "gearshape.fill";
    case SettingsTab::notch:
        return "rectangle.topthird.inset.filled";
    case SettingsTab::appearance:
        return "paintpalette.fill";
    case SettingsTab::tools:
        return "square.grid.2x2.fill";
    case SettingsTab::agents:
        return "sparkles";
    case SettingsTab::halvo:
        return "waveform";
    case SettingsTab::revenue:
        return "dollarsign";
    case SettingsTab::about:
        return "info";
    }
    return "gearshape.fill";
}

Rgb SettingsTabs::tint(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
    case SettingsTab::about:
        return Rgb::fromHex(0x8E8E93);
    case SettingsTab::notch:
        return Rgb::fromHex(0x5E5CE6);
    case SettingsTab::appearance:
        return Rgb::fromHex(0xFF375F);
    case SettingsTab::tools:
        return Rgb::fromHex(0x0A84FF);
    case SettingsTab::agents:
        return Rgb::fromHex(0xBF5AF2);
    case SettingsTab::halvo:
        return Rgb::fromHex(0x32ADE6);
    case SettingsTab::revenue:
        return Rgb::fromHex(0x30D158);
    }
    return Rgb::fromHex(0x8E8E93);
}

// Three pages have a colour of their own here; the others, and a page added later, take the one
// from tint.
Rgb SettingsTabs::heroTint(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return Rgb::fromHex(0x5A6A8E);
    case SettingsTab::revenue:
        return Rgb::fromHex(0x1FB85A);
    case SettingsTab::about:
        return Rgb::fromHex(0x5457C8);
    default:
        return tint(tab);
    }
}

// About keeps 9 whatever its place in the list; the others count from 1 in list order, so moving a
// page in kSettingsTabs changes its number.
int SettingsTabs::shortcutNumber(SettingsTab tab) {
    return tab == SettingsTab::about ? 9 : position(tab) + 1;
}

int SettingsTabs::position(SettingsTab tab) {
    for (size_t i = 0; i < kSettingsTabs.size(); ++i)
        if (kSettingsTabs[i] == tab) return int(i);
    // A page missing from the list shares place 0 with the first one, so callers can't tell the
    // two apart.
    return 0;
}

// The card titles come from kHomeWidgets, so a card added there can be searched for without a
// change here. The list is built once, and the returned reference stays valid until the program
// ends.
const std::vector<std::string>& SettingsTabs::homeCardTerms() {
    static const std::vector<std::string> terms = [] {
        std::vector<std::string> t{"Home cards", "Home widgets", "Widgets", "Dashboard"};
        for (HomeWidget w : kHomeWidgets)
            t.emplace_back(HomeGrid::title(w));
        return t;
    }();
    return terms;
}

const std::vector<std::string>& SettingsTabs::dockTerms() {
    static const std::vector<std::string> terms = [] {
        std::vector<std::string> t{"Dock", "Order", "Reorder", "Reset Order", "Hide", "Show"};
        // The namespace is spelled out because inside this class a plain `title` would find
        // SettingsTabs::title, which takes a page and not a tool.
        for (ToolID tool : kOfferedTools)
            t.emplace_back(QuorvelKit::title(tool));
        return t;
    }();
    return terms;
}

const std::vector<std::string>& SettingsTabs::appearanceTerms() {
    static const std::vector<std::string> terms{
        "Theme",         "Minimal", "Playful", "Neon",  "Look",
        "Colors",        "Glow",    "Dark",    "Light", "See it in the notch",
        "Open the notch"};
    return terms;
}

namespace {
// The assistant's notice kinds, by their titles.
const std::vector<std::string>& proactiveTitles() {
    static const std::vector<std::string> titles{
        "Morning brief", "Agent done",      "AI limit",        "Meeting soon", "Welcome back",
        "New sale",      "Focus done",      "Limit reset",     "Rain soon",    "Battery",
        "Disk low",      "Evening wrap-up", "Runaway process", "Stock move",   "Break nudge"};
    return titles;
}
} // namespace

const std::vector<std::string>& SettingsTabs::searchTerms(SettingsTab tab) {
    // Filled by number but read through position(tab), so entry n must hold the terms of the page
    // at place n of kSettingsTabs. Reordering that list without moving these entries would make
    // searches open up the wrong pages, and a ninth page needs a larger array.
    static const std::array<std::vector<std::string>, 8> all = [] {
        std::array<std::vector<std::string>, 8> t;
        // An explicit copy, as the list holds strings.
        const std::string shortcut(kGlobalShortcut);
        t[0] = {"Startup",
                "Open at login",
                "Login",
                "Welcome window",
                "Show Welcome Window",
                "Tour",
                "Keyboard",
                "Global shortcut",
                "Shortcut",
                "Hotkey",
                shortcut,
                "Reset All Settings…",
                "Reset",
                "Defaults"};
        t[1] = {"Opening",
                "Open the notch on",
                "Hover",
                "Click",
                "Hover delay",
                "Size and display",
                "Panel size",
                "Small",
                "Medium",
                "Large",
                "Display",
                "Show the notch on",
                "Main display",
                "Pointer",
                "No notch",
                "Floating notch",
                "Desktop computer",
                "Laptop",
                "External display",
                "Closed notch",
                "Beside the closed notch",
                "Agent",
                "Emoji",
                "Music and timers",
                "Today's revenue",
                "AI limit"};
        t[2] = appearanceTerms();
        // Assigning copies the shared list, so the dock terms added next go into this entry alone
        // and homeCardTerms stays as it was.
        t[3] = homeCardTerms();
        for (const auto& s : dockTerms())
            t[3].push_back(s);
        t[4] = {"Tell me when an agent finishes",
                "Claude Code",
                "Claude",
                "Codex",
                "Hooks",
                "settings.json",
                "config.toml",
                "Plan limits",
                "Limit alerts",
                "Warn me at",
                "5-hour",
                "Session",
                "Weekly",
                "Limit reached",
                "Reset",
                "AI Usage",
                "Card",
                "Play a sound",
                "Sound",
                "Stays for",
                "Duration",
                "Try it",
                "Test card",
                "Needs you",
                "Recent",
                "History"};
        // visible skips Halvo, but its entry still has to stand here so that Revenue and About
        // keep their indexes.
        t[5] = {"Halvo",
                "Voice",
                "Assistant",
                "Talk to the notch",
                "Hold to talk",
                "Try it",
                "Siri",
                "Redud",
                "ElevenLabs",
                "API key",
                "Speak answers",
                "Speech",
                "Used this month",
                "Credits",
                "Characters",
                "Microphone",
                "Mic",
                "Listening",
                "Free-form questions",
                "Apple Intelligence",
                "Speaks up on its own",
                "Proactive",
                "Updates"};
        for (const auto& s : proactiveTitles())
            t[5].push_back(s);
        for (const char* s : {"Quiet", "Quiet hours", "Quiet during calls", "Do not disturb", "Privacy",
                              "Remember recent questions", "History"})
            t[5].emplace_back(s);
        // A term may stand under several pages: "Closed notch" is also in the Notch entry, so
        // searching for it shows both.
        t[6] = {"Revenue", "Sales",           "Stripe",     "Dodo Payments", "API key",
                "Keyring", "Test connection", "Remove key", "Google",        "Google Analytics",
                "GA4",     "Search Console",  "Visitors",   "Conversion",    "Goal",
                "MRR",     "Subscriptions",   "Refund",     "Dispute",       "Closed notch"};
        t[7] = {"Updates",
                "Check for Updates…",
                "Check for updates",
                "Check automatically",
                "Update",
                "Package manager",
                "New version",
                "Privacy",
                "Everything stays on this computer",
                "Keyring",
                "Version",
                "Lyrics from LRCLIB",
                "Lyrics",
                "Links",
                "Website",
                std::string(kWebDomain)};
        return t;
    }();
    return all[size_t(position(tab))];
}

// Halvo is in no group, in line with visible, which leaves it out. The groups are written by hand
// and don't follow kSettingsTabs, so a new page has to be added here as well.
const std::vector<std::vector<SettingsTab>>& SettingsTabs::groups() {
    static const std::vector<std::vector<SettingsTab>> g{
        {SettingsTab::general, SettingsTab::notch, SettingsTab::appearance},
        {SettingsTab::tools, SettingsTab::agents, SettingsTab::revenue},
        {SettingsTab::about}};
    return g;
}

// Looks at the title and subtitle alone, so false doesn't mean that the page is no result: visible
// may still find it through its terms. A blank query gives false here.
bool SettingsTabs::paneMatches(SettingsTab tab, std::string_view query, std::string_view locale) {
    if (!SettingsSearchText::isSearch(query)) return false;
    return SettingsSearchText::contains(title(tab), query, locale) ||
           SettingsSearchText::contains(subtitle(tab), query, locale);
}

// Keeps the order of kSettingsTabs, with no ranking of better matches. A query of white space
// alone is no search and gives the full list without Halvo, while a search that finds nothing
// gives an empty one.
std::vector<SettingsTab> SettingsTabs::visible(std::string_view query, std::string_view locale) {
    std::vector<SettingsTab> out;
    const bool searching = SettingsSearchText::isSearch(query);
    for (SettingsTab tab : kSettingsTabs) {
        // Skipped before the search test, so no query can bring Halvo up.
        if (tab == SettingsTab::halvo) continue;
        if (!searching || paneMatches(tab, query, locale)) {
            out.push_back(tab);
            // Goes on to the next page, as running through the terms as well could add this one
            // twice.
            continue;
        }
        // Reached only when title and subtitle don't match: "neon" finds Appearance through its
        // terms. One hit is enough, and the break keeps a page with several matching terms from
        // being listed again.
        for (const auto& term : searchTerms(tab))
            if (SettingsSearchText::contains(term, query, locale)) {
                out.push_back(tab);
                break;
            }
    }
    return out;
}

// Works out the page to show, the direction of the move and, as the last value, whether the page
// changes at all. From Notch, a request for About gives About, true, true; the way back gives
// Notch, false, true.
SettingsRouting::Step SettingsRouting::select(SettingsTab current, bool forward, SettingsTab requested) {
    // Comes before the comparison with `current`, so Halvo leads to General even if it were the
    // current page. From General itself the last value is false, as the page stays the same.
    if (requested == SettingsTab::halvo) {
        // Halvo is never shown: the request lands on General, counted as a
        // step back from the page that was asked for.
        return {SettingsTab::general, false, current != SettingsTab::general};
    }
    // Asking for the page already shown keeps the direction passed in, since comparing equal
    // places would turn it into false.
    if (requested == current) return {current, forward, false};
    return {requested, SettingsTabs::position(requested) > SettingsTabs::position(current), true};
}

} // namespace QuorvelKit
