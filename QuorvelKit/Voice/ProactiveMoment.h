/*
 * Maps each kind of notice to its stored name, its texts, its icon name, its default state and its
 * rank. Everything is constexpr and keyed by the enum, so there is no state and no order of calls.
 * The array supplies the cases to anything that lists them, while separate switches supply their
 * properties. A new case therefore has to be added to the enum, the array and the switches
 * together.
 */
#pragma once
// The kinds of notice the assistant may raise by itself. The raw value is
// the case name and is what settings store ("voice.moments"); the order of
// the cases is the order of every list built from them.
#include "QuorvelKit/Base/RawValue.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace QuorvelKit {

// The text from raw identifies a case outside the program, not its number. Moving a case leaves
// stored settings readable, while changing its raw text makes the stored name stop matching.
enum class ProactiveMoment : std::uint8_t {
    morningBrief,
    agentDone,
    aiLimit,
    meetingSoon,
    welcomeBack,
    newSale,
    focusDone,
    limitReset,
    rainSoon,
    battery,
    diskLow,
    eveningWrap,
    runawayProcess,
    stockMove,
    breakNudge,
};

// The size is written out by hand. Too many entries fail to compile, but too few leave the rest
// zero-initialised, which is morningBrief again, so a shortened list would show that case twice.
// Keep the entries in the order of the enum.
inline constexpr std::array<ProactiveMoment, 15> kProactiveMoments{
    ProactiveMoment::morningBrief,   ProactiveMoment::agentDone,   ProactiveMoment::aiLimit,
    ProactiveMoment::meetingSoon,    ProactiveMoment::welcomeBack, ProactiveMoment::newSale,
    ProactiveMoment::focusDone,      ProactiveMoment::limitReset,  ProactiveMoment::rainSoon,
    ProactiveMoment::battery,        ProactiveMoment::diskLow,     ProactiveMoment::eveningWrap,
    ProactiveMoment::runawayProcess, ProactiveMoment::stockMove,   ProactiveMoment::breakNudge,
};

// The switch has no default label, so compilers that warn about unhandled enum values can point at
// a case that was added without a name. The returned views refer to string literals and stay valid
// for the whole run.
constexpr std::string_view raw(ProactiveMoment moment) {
    switch (moment) {
    case ProactiveMoment::morningBrief:
        return "morningBrief";
    case ProactiveMoment::agentDone:
        return "agentDone";
    case ProactiveMoment::aiLimit:
        return "aiLimit";
    case ProactiveMoment::meetingSoon:
        return "meetingSoon";
    case ProactiveMoment::welcomeBack:
        return "welcomeBack";
    case ProactiveMoment::newSale:
        return "newSale";
    case ProactiveMoment::focusDone:
        return "focusDone";
    case ProactiveMoment::limitReset:
        return "limitReset";
    case ProactiveMoment::rainSoon:
        return "rainSoon";
    case ProactiveMoment::battery:
        return "battery";
    case ProactiveMoment::diskLow:
        return "diskLow";
    case ProactiveMoment::eveningWrap:
        return "eveningWrap";
    case ProactiveMoment::runawayProcess:
        return "runawayProcess";
    case ProactiveMoment::stockMove:
        return "stockMove";
    case ProactiveMoment::breakNudge:
        return "breakNudge";
    }
    // Reached only by a value outside the enum, such as one made by a cast; the result is then an
    // empty name.
    return {};
}

// Specialises the generic allCases, so code written for any enum with raw values can walk this
// one. The span points at a constant with static storage, so it may be kept.
template <> constexpr std::span<const ProactiveMoment> allCases<ProactiveMoment>() {
    return kProactiveMoments;
}

// The identifier lists and transitions use: the raw value.
constexpr std::string_view id(ProactiveMoment moment) {
    // The raw names are all different, so they can serve as unique identifiers in a list.
    return raw(moment);
}

// Switched on for a new user: everything up to the disk warning; the four
// chattier notices wait until the user asks for them.
constexpr bool onByDefault(ProactiveMoment moment) {
    switch (moment) {
    case ProactiveMoment::eveningWrap:
    case ProactiveMoment::runawayProcess:
    case ProactiveMoment::stockMove:
    case ProactiveMoment::breakNudge:
        return false;
    // A case added later lands here and is switched on for new users unless it is listed above.
    // The default label also silences the compiler's warning about unhandled cases.
    default:
        return true;
    }
}

// The short name the settings list shows.
constexpr std::string_view title(ProactiveMoment moment) {
    // Display text only. It can be reworded freely, because settings are matched by the raw name.
    switch (moment) {
    case ProactiveMoment::morningBrief:
        return "Morning brief";
    case ProactiveMoment::agentDone:
        return "Agent finished or needs you";
    case ProactiveMoment::aiLimit:
        return "AI limit warning";
    case ProactiveMoment::meetingSoon:
        return "Meeting soon";
    case ProactiveMoment::welcomeBack:
        return "Welcome back";
    case ProactiveMoment::newSale:
        return "New sales and milestones";
    case ProactiveMoment::focusDone:
        return "Focus or timer done";
    case ProactiveMoment::limitReset:
        return "AI limit reset";
    case ProactiveMoment::rainSoon:
        return "Rain coming";
    case ProactiveMoment::battery:
        return "Battery";
    case ProactiveMoment::diskLow:
        return "Disk almost full";
    case ProactiveMoment::eveningWrap:
        return "Evening wrap-up";
    case ProactiveMoment::runawayProcess:
        return "App using a lot of CPU";
    case ProactiveMoment::stockMove:
        return "Big stock move";
    case ProactiveMoment::breakNudge:
        return "Break reminder";
    }
    return {};
}

// One line on when the notice comes.
constexpr std::string_view detail(ProactiveMoment moment) {
    // Several of these sentences repeat thresholds that the functions in ProactiveRules hold as
    // numbers: 90 % for AI limits, 900 s away for the welcome, 5 % for stocks, 90 counted minutes
    // for the break. Nothing links the two, so a change to a rule needs the matching sentence
    // changed here as well.
    switch (moment) {
    case ProactiveMoment::morningBrief:
        return "First time you open your computer after 5 am: yesterday's revenue, today's meetings, AI "
               "limits and "
               "weather. Mondays add last week.";
    case ProactiveMoment::agentDone:
        return "Says it when Claude Code or Codex finishes or waits for you.";
    case ProactiveMoment::aiLimit:
        // "Once per window" holds because the rule puts the window's reset time into the key it
        // remembers.
        return "When a Claude or Codex window passes 90 %, once per window.";
    case ProactiveMoment::meetingSoon:
        return "Five minutes before an event, with a Join button when it has a call link.";
    case ProactiveMoment::welcomeBack:
        return "After 15 minutes away: what happened while you were gone.";
    case ProactiveMoment::newSale:
        return "Each new sale, and when you pass a round number this month.";
    case ProactiveMoment::focusDone:
        return "When a focus session, break or countdown ends.";
    case ProactiveMoment::limitReset:
        return "When a Claude or Codex limit window resets.";
    case ProactiveMoment::rainSoon:
        return "Rain or snow within the hour, at most once a day.";
    case ProactiveMoment::battery:
        return "Low battery and fully charged. Laptops only.";
    case ProactiveMoment::diskLow:
        // The rule counts in decimal gigabytes, so 10 GB means 10,000,000,000 bytes.
        return "Less than 10 GB free, once a day.";
    case ProactiveMoment::eveningWrap:
        return "At the hour you choose: today's revenue, focus time, AI tokens and done to-dos.";
    case ProactiveMoment::runawayProcess:
        return "An app above 90 % CPU for five minutes.";
    case ProactiveMoment::stockMove:
        return "A watched stock moves 5 % or more in a day.";
    case ProactiveMoment::breakNudge:
        return "After 90 minutes of non-stop use.";
    }
    return {};
}

// The symbol name of the moment's icon (mapped to a glyph by the icon table).
constexpr std::string_view symbol(ProactiveMoment moment) {
    // One name for each kind, whatever the single notice says: a low battery and a full one share
    // the same symbol.
    switch (moment) {
    case ProactiveMoment::morningBrief:
        return "sun.horizon.fill";
    case ProactiveMoment::agentDone:
        return "terminal.fill";
    case ProactiveMoment::aiLimit:
        return "gauge.with.dots.needle.67percent";
    case ProactiveMoment::meetingSoon:
        return "calendar.badge.clock";
    case ProactiveMoment::welcomeBack:
        return "hand.wave.fill";
    case ProactiveMoment::newSale:
        return "dollarsign.circle.fill";
    case ProactiveMoment::focusDone:
        return "timer";
    case ProactiveMoment::limitReset:
        return "arrow.counterclockwise.circle.fill";
    case ProactiveMoment::rainSoon:
        return "cloud.rain.fill";
    case ProactiveMoment::battery:
        return "battery.25percent";
    case ProactiveMoment::diskLow:
        return "internaldrive.fill";
    case ProactiveMoment::eveningWrap:
        return "moon.stars.fill";
    case ProactiveMoment::runawayProcess:
        return "flame.fill";
    case ProactiveMoment::stockMove:
        return "chart.line.uptrend.xyaxis";
    case ProactiveMoment::breakNudge:
        return "figure.walk";
    }
    return {};
}

// The default importance of the moment's notices; the higher leads when
// several are due together. Single notices may carry their own.
constexpr int priority(ProactiveMoment moment) {
    // Only the order of these numbers matters, as merge sorts by them. An agent that is done (90)
    // leads a meeting (80), which leads a finished timer (60). Three kinds share 35, and among
    // equals the notice that was listed first leads. The ProactiveEvent constructor uses this
    // value when no priority is passed to it; the battery rule, for example, passes 20, 70 or 85.
    switch (moment) {
    case ProactiveMoment::morningBrief:
        return 35;
    case ProactiveMoment::agentDone:
        return 90;
    case ProactiveMoment::aiLimit:
        return 45;
    case ProactiveMoment::meetingSoon:
        return 80;
    case ProactiveMoment::welcomeBack:
        return 35;
    case ProactiveMoment::newSale:
        return 50;
    case ProactiveMoment::focusDone:
        return 60;
    case ProactiveMoment::limitReset:
        return 40;
    case ProactiveMoment::rainSoon:
        return 30;
    case ProactiveMoment::battery:
        return 70;
    case ProactiveMoment::diskLow:
        return 25;
    case ProactiveMoment::eveningWrap:
        return 35;
    case ProactiveMoment::runawayProcess:
        return 20;
    case ProactiveMoment::stockMove:
        return 15;
    case ProactiveMoment::breakNudge:
        return 10;
    }
    // Ranks below every listed kind, the lowest of which is 10.
    return 0;
}

} // namespace QuorvelKit
