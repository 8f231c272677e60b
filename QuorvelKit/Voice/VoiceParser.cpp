// The frame of the request parser: normalisation, the fixed order of the
// sub-parsers and the fallback, with the two sub-parsers that come first
// (the assistant's own phrases and follow-ups) and the shared word tables.
#include "QuorvelKit/Voice/VoiceParser.h"

#include "QuorvelKit/Voice/VoiceRegex.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace QuorvelKit {

namespace {

using VoiceRegex::contains;
using C = VoiceIntent::Case;

std::string removed(std::string_view pattern, std::string_view text) {
    return VoiceRegex::replaceAll(pattern, text, "");
}

// One row of the table toolNamed searches. The to-do row fills all eight slots, so a further name
// there needs a larger array.
struct ToolNames {
    ToolID tool;
    std::array<std::string_view, 8> names; // unused slots stay empty
};

// Names are compared exactly with lower-case text, so entries must be lower case, without a
// leading "the" or "my", which toolNamed strips first.
constexpr std::array<ToolNames, 20> kToolNames{{
    {ToolID::home, {"home", "dashboard", "home screen"}},
    {ToolID::nowPlaying, {"now playing", "music", "player", "media player"}},
    {ToolID::ask, {"ask", "ask tool"}},
    {ToolID::aiUsage, {"ai usage", "usage", "ai limits", "limits"}},
    {ToolID::sales, {"revenue", "sales", "earnings"}},
    {ToolID::clipboard, {"clipboard", "clipboard history"}},
    {ToolID::teleprompter, {"teleprompter", "prompter"}},
    {ToolID::timers, {"timers", "timer", "pomodoro", "focus timer"}},
    {ToolID::shelf, {"file shelf", "shelf", "files", "drop zone"}},
    {ToolID::mirror, {"mirror", "camera"}},
    {ToolID::calendar, {"calendar", "agenda", "schedule"}},
    {ToolID::reminders, {"reminders"}},
    {ToolID::todos, {"to-dos", "to-do", "todos", "todo", "to do", "to do list", "to-do list", "todo list"}},
    {ToolID::weather, {"weather", "forecast"}},
    {ToolID::stocks, {"stocks", "markets", "market", "watchlist"}},
    {ToolID::emoji, {"emoji", "emojis", "emoji picker"}},
    {ToolID::converter, {"converter", "unit converter"}},
    {ToolID::system, {"system", "system stats", "stats"}},
    {ToolID::quickNote, {"quick note", "quick notes", "notes", "notepad"}},
    {ToolID::shortcuts, {"shortcuts"}},
}};

// A subset of the tools in kToolNames. Calendar and timers, for example, can be named but are not
// listed here, and a tool added to one table is not added to the other.
constexpr std::array<ToolID, 11> kOpenedByName{
    ToolID::home,  ToolID::ask,       ToolID::clipboard, ToolID::teleprompter, ToolID::shelf, ToolID::mirror,
    ToolID::emoji, ToolID::converter, ToolID::quickNote, ToolID::shortcuts,    ToolID::stocks};

} // namespace

// Sub-parsers given N see the words in their spoken case, the others get the lower-cased L. An
// empty optional means "not mine" and passes the utterance on, so a new sub-parser must return one
// for whatever it does not recognise, or it hides those after it.
VoiceIntent VoiceParser::parse(std::string_view utterance, const VoiceParseContext& context) {
    const std::string N = normalize(utterance);
    const std::string L = VoiceRegex::lowercased(N);
    if (L.empty()) return VoiceIntent::unknown("");

    // The order decides: an utterance two sub-parsers could read goes to
    // the earlier one.
    if (auto i = parseControl(L)) return *i;
    // Comes ahead of the topic parsers, since a fragment such as "last week" takes its meaning
    // from the previous intent.
    if (auto i = parseFollowUp(L, context)) return *i;
    if (auto i = parseNote(N)) return *i;
    if (auto i = parseReminder(N, context)) return *i;
    if (auto i = parseTodo(N)) return *i;
    if (auto i = parseShortcut(N)) return *i;
    if (auto i = parseOpen(L)) return *i;
    if (auto i = parseTimer(L)) return *i;
    if (auto i = parseMedia(L)) return *i;
    if (auto i = parseAgents(L)) return *i;
    if (auto i = parseRevenue(L)) return *i;
    if (auto i = parseSystem(L)) return *i;
    if (auto i = parseCalendar(L)) return *i;
    if (auto i = parseLists(L)) return *i;
    if (auto i = parseConversion(L)) return *i;
    if (auto i = parseWeather(L)) return *i;
    if (auto i = parseStocks(L, context)) return *i;
    if (auto i = parseClipboard(N)) return *i;
    if (auto i = parseBriefing(L)) return *i;
    // The fallback carries the normalised text, not the raw utterance.
    return VoiceIntent::unknown(N);
}

// Every pattern is anchored at both ends, so a phrase counts only as the whole utterance: "stop"
// is taken here, while "stop the timer" goes on to the later sub-parsers.
std::optional<VoiceIntent> VoiceParser::parseControl(std::string_view L) {
    static constexpr std::array<std::pair<std::string_view, C>, 6> kPhrases{{
        {"^(?:never ?mind|cancel(?: that)?|forget it|nothing|no thanks)$", C::cancel},
        {"^(?:stop|stop it|stop talking|quiet|be quiet|shut up|silence|enough|shh+)$", C::stop},
        {"^(?:help|what can you do|what can i (?:say|ask)|what do you do|how does this work)$", C::help},
        {"^(?:thanks?|thank you(?: very much| so much)?|cheers|great thanks|perfect thanks|nice)$",
         C::thanks},
        {"^good morning(?: halvo)?$", C::briefing},
        {"^(?:hi|hello|hey|yo|good (?:afternoon|evening))(?: halvo| there)?$", C::greeting},
    }};
    for (const auto& [pattern, type] : kPhrases)
        if (contains(pattern, L)) return VoiceIntent::bare(type);
    return std::nullopt;
}

// Rebuilds the previous intent with one part replaced by what was just said. It gives nothing when
// there is no previous intent, when more was said than a lead-in and one subject, or when that
// subject does not fit the previous intent; the later sub-parsers then get their turn.
std::optional<VoiceIntent> VoiceParser::parseFollowUp(std::string_view L, const VoiceParseContext& context) {
    if (!context.previous) return std::nullopt;
    const auto match = VoiceRegex::firstMatch("^(?:and |what about |how about |and what about "
                                              "|(?:compare|compared)(?: it)? (?:with|to) |versus |vs )?"
                                              "(?:for )?(yesterday|today|tomorrow|this week|last week|this "
                                              "month|last month|(?:the )?(?:last|past) 30 days"
                                              "|claude(?: code)?|codex)$",
                                              L);
    // The day, period or agent is the pattern's only capturing group, so it sits at index 1, after
    // the whole match.
    if (!match || match->size() < 2 || !(*match)[1]) return std::nullopt;
    const std::string W = VoiceRegex::lowercased(*(*match)[1]);

    std::optional<AgentKind> agent;
    if (W == "codex")
        agent = AgentKind::codex;
    else if (W.starts_with("claude"))
        agent = AgentKind::claude;
    // Only today and tomorrow are days here. "yesterday" or "last week" leaves this empty, and a
    // calendar or weather follow-up is then declined.
    std::optional<VoiceDay> day;
    if (W == "tomorrow")
        day = VoiceDay::tomorrow;
    else if (W == "today")
        day = VoiceDay::today;
    // Read from L, because the lead-in word lies outside the captured group.
    const bool comparing = contains("^(?:compare|compared|versus|vs)\\b", L);

    const VoiceIntent& previous = *context.previous;
    // Worked example: after revenue(thisWeek), "what about last week" gives revenue(lastWeek,
    // compare: false), while "compared to last week" gives revenue(thisWeek, compare: true).
    switch (previous.type) {
    case C::revenue:
        if (agent) return std::nullopt;
        // A comparison keeps the period already asked about.
        if (comparing) return VoiceIntent::revenue(previous.period, true);
        return VoiceIntent::revenue(period(W), false);
    case C::aiLimit:
        if (!agent) return std::nullopt;
        return VoiceIntent::aiLimit(agent);
    case C::aiReset:
        if (!agent) return std::nullopt;
        return VoiceIntent::aiReset(agent);
    case C::agentStatus:
        if (!agent) return std::nullopt;
        return VoiceIntent::agentStatus(agent);
    case C::aiTokens:
        // The part not mentioned is carried over. After Claude's tokens for this week, "last
        // month" keeps Claude and changes the period, while "codex" keeps this week and changes
        // the agent.
        if (!agent) return VoiceIntent::aiTokens(previous.agent, period(W));
        return VoiceIntent::aiTokens(agent, previous.period);
    case C::calendarDay:
        if (!day) return std::nullopt;
        return VoiceIntent::calendarDay(*day);
    case C::weather:
        if (!day) return std::nullopt;
        // The focus is kept, so a question about rain today followed by "tomorrow" still asks
        // about rain.
        return VoiceIntent::weather(*day, previous.focus);
    default:
        return std::nullopt;
    }
}

// The first matching row wins, so a text naming both this week and last week gives lastWeek. With
// no period named the result is today, and a caller cannot tell that from a spoken "today".
VoicePeriod VoiceParser::period(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, VoicePeriod>, 6> kPeriods{{
        {"\\b(?:last|past) 30 days\\b|\\blast thirty days\\b", VoicePeriod::last30Days},
        {"\\blast week\\b", VoicePeriod::lastWeek},
        {"\\bthis week\\b|\\bthe week\\b|\\bweek so far\\b|\\bweekly\\b", VoicePeriod::thisWeek},
        {"\\blast month\\b", VoicePeriod::lastMonth},
        {"\\bthis month\\b|\\bthe month\\b|\\bmonth so far\\b|\\bmonthly\\b", VoicePeriod::thisMonth},
        {"\\byesterday\\b", VoicePeriod::yesterday},
    }};
    for (const auto& [pattern, value] : kPeriods)
        if (contains(pattern, text)) return value;
    return VoicePeriod::today;
}

// Strips one leading "the" or "my", then one trailing word such as "app" or "window", and looks
// for what remains as a complete name: "the calendar app" becomes "calendar". The text must
// already be lower case to match the table.
std::optional<ToolID> VoiceParser::toolNamed(std::string_view text) {
    const std::string name = removed("\\s+(?:tool|app|panel|window|tab)$", removed("^(?:the|my)\\s+", text));
    // Unused slots are skipped because an empty name would otherwise equal the first of them and
    // come back as home.
    for (const ToolNames& entry : kToolNames)
        for (const std::string_view spoken : entry.names)
            if (!spoken.empty() && spoken == name) return entry.tool;
    return std::nullopt;
}

// Tells whether the tool is in kOpenedByName; having names in kToolNames is not enough.
bool VoiceParser::isOpenedByName(ToolID tool) {
    for (const ToolID t : kOpenedByName)
        if (t == tool) return true;
    return false;
}

} // namespace QuorvelKit
