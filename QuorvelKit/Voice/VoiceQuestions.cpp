// The sub-parsers of questions: the coding agents, revenue, the computer,
// the calendar, the reminder and to-do lists, the weather, the clipboard
// and the daily briefing.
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
} // namespace

// Runs its tests from narrow to broad: finished or running, then reset, then tokens, then limits.
// A named agent travels along in `agent`. Without one, the text must at least hold a word such as
// "tokens" or "quota" to go past the first block.
std::optional<VoiceIntent> VoiceParser::parseAgents(std::string_view L) {
    std::optional<AgentKind> agent;
    // Codex is tested first, so a sentence naming both agents is answered for codex alone.
    if (contains("\\bcodex\\b", L))
        agent = AgentKind::codex;
    else if (contains("\\bclaude\\b", L))
        agent = AgentKind::claude;
    else if (!contains("\\b(?:ai|tokens?|limits?|quota|rate limit)\\b", L))
        return std::nullopt;

    if (agent || contains("\\b(?:the|my) agents?\\b", L)) {
        if (contains(
                "\\b(?:is|has|are)\\s+(?:claude(?: code)?|codex|the agents?|my agents?)\\s+"
                "(?:done|finished|ready|still (?:running|working|going|thinking)|working|running|stuck)\\b"
                "|\\bwhat(?:'s| is) (?:claude(?: code)?|codex) doing\\b|\\b(?:claude(?: code)?|codex) "
                "(?:done|finished)\\b",
                L))
            return VoiceIntent::agentStatus(agent);
    }
    // Must come before the limit test: "when does my claude limit reset" also holds "limit" and
    // would otherwise be answered as how much is left.
    if (contains("\\bresets?\\b|\\bwhen can i use\\b"
                 "|\\bwhen (?:does|will|do) .*\\b(?:limits?|window|quota)\\b.*\\b(?:end|clear|refresh|come "
                 "back)\\b",
                 L))
        return VoiceIntent::aiReset(agent);
    // Also ahead of the limit test, because the two share "usage": "claude usage today" is a token
    // count for a period, while "claude usage" with no day falls through to the limit.
    if (contains(
            "\\btokens?\\b|\\bhow much (?:did|have) (?:i|claude|codex) (?:use|used)\\b"
            "|\\b(?:usage|spend|spent) (?:today|this week|yesterday)\\b|\\bhow much .*\\b(?:use|used)\\b",
            L))
        return VoiceIntent::aiTokens(agent, period(L));
    // With an agent named, the line after this one gives the same answer, so this pattern only
    // decides for text that names none, such as "how is my ai quota".
    if (contains("\\blimits?\\b|\\bquota\\b|\\busage\\b|\\bleft\\b|\\bremaining\\b|\\bhow(?:'s| is)\\b", L))
        return VoiceIntent::aiLimit(agent);
    // Anything naming an agent that gets this far is a question about it.
    if (agent) return VoiceIntent::aiLimit(agent);
    // Reached only when "ai" was the sole word that let the text in and nothing else matched, so
    // later parsers may still claim the sentence.
    return std::nullopt;
}

// Needs a money word and a question or period word together, so "i sold the car" is not taken as a
// question. The second argument of the intent tells whether a comparison was asked for.
std::optional<VoiceIntent> VoiceParser::parseRevenue(std::string_view L) {
    if (!contains("\\b(?:revenue|sales?|sold|sell|earnings|earned|earn|income|made|make|money|mrr|payments?|"
                  "orders?)\\b",
                  L) ||
        !contains(
            "\\b(?:how much|how many|what(?:'s| is| was| were| are)|did i|have i|any|show|my|today|yesterday"
            "|this|last|so far)\\b",
            L))
        return std::nullopt;
    if (!contains("\\b(?:compare[ds]?|versus|vs|than|against)\\b", L))
        return VoiceIntent::revenue(period(L), false);

    // A comparison: the period asked about, not the one compared with.
    constexpr std::string_view kComparedWith = "\\b(?:with|to|than|vs|versus|against)\\s+((?:last|this|the) "
                                               "(?:week|month)|yesterday|(?:the )?(?:last|past) 30 days)\\b";
    // Cuts out the period compared with, so that period() sees just the one asked about: "compare
    // sales this week with last week" becomes "compare sales this week ".
    const std::string S = VoiceRegex::replaceAll(kComparedWith, L, "");
    // Has to read the cut text S. Reading L would put both periods of the sentence in front of
    // period().
    VoicePeriod chosen = period(S);
    // A result of today without the word "today" in the text is taken to mean that no period was
    // named. The unit of the comparison then decides: "compare sales to last month" leaves
    // "compare sales ", the captured "last month" holds "month", and the answer covers this month
    // against it.
    if (chosen == VoicePeriod::today && !contains("\\btoday\\b", S)) {
        const auto match = VoiceRegex::firstMatch(kComparedWith, L);
        // Stays empty when the sentence has a comparing word but no period after it, as in "sales
        // versus target". That ends in the today branch, as do "yesterday" and "last 30 days",
        // which hold neither "month" nor "week".
        const std::string unit = match && match->size() > 1 && (*match)[1] ? *(*match)[1] : std::string();
        if (unit.find("month") != std::string::npos)
            chosen = VoicePeriod::thisMonth;
        else if (unit.find("week") != std::string::npos)
            chosen = VoicePeriod::thisWeek;
        else
            chosen = VoicePeriod::today;
    }
    return VoiceIntent::revenue(chosen, true);
}

std::optional<VoiceIntent> VoiceParser::parseSystem(std::string_view L) {
    // The order of the rows is the priority, since the first match wins. "How is my mac battery"
    // fits both the first and the last row and must stay a battery question, so the broad overview
    // row comes last. In the same way "what is using my memory" is answered by the cpu row.
    static constexpr std::array<std::pair<std::string_view, VoiceSystemQuery>, 5> kQueries{{
        {"\\b(?:battery|charge|charging|charged|plugged in)\\b", VoiceSystemQuery::battery},
        {"\\b(?:cpu|processor|sluggish|laggy|lagging|fans?)\\b"
         "|\\b(?:what(?:'s| is)|who(?:'s| is)) (?:eating|hogging|using|slowing)\\b"
         "|\\bwhy is (?:my |the )?(?:mac|computer) (?:so )?(?:slow|hot|loud)\\b|\\b(?:mac|computer) (?:is "
         ")?(?:so )?slow\\b",
         VoiceSystemQuery::cpu},
        {"\\b(?:memory|ram)\\b", VoiceSystemQuery::memory},
        {"\\b(?:disk|storage|ssd|free space|space left|disk space|how much space)\\b",
         VoiceSystemQuery::disk},
        {"\\bhow(?:'s| is) (?:my |the )?(?:mac|computer|system|machine)\\b|\\bsystem "
         "(?:status|stats|health)\\b|^system$",
         VoiceSystemQuery::overview},
    }};
    for (const auto& [pattern, query] : kQueries)
        if (contains(pattern, L)) return VoiceIntent::system(query);
    return std::nullopt;
}

std::optional<VoiceIntent> VoiceParser::parseCalendar(std::string_view L) {
    // Tested before the day pattern, which also accepts "meeting", "event" and "appointment":
    // "when is my next meeting" would otherwise list the whole day.
    if (contains("\\bwhat(?:'s| is) next\\b|\\bnext (?:meeting|event|call|appointment)\\b|\\bwhen(?:'s| is) "
                 "my next\\b"
                 "|\\bwhat do i have next\\b|\\bwhat(?:'s| is) my next\\b|\\bam i late\\b",
                 L))
        return VoiceIntent::bare(C::calendarNext);
    // Only the word "tomorrow" moves the day; a match without it is answered for today.
    if (contains("\\b(?:calendar|schedule|agenda|meetings?|events?|appointments?|calls today|busy"
                 "|free (?:today|tomorrow|this afternoon|now))\\b|\\bam i free\\b"
                 "|\\bwhat(?:'s| is) on (?:today|tomorrow|for today|for tomorrow)\\b|\\bwhat do i have "
                 "(?:today|tomorrow)\\b",
                 L))
        return VoiceIntent::calendarDay(contains("\\btomorrow\\b", L) ? VoiceDay::tomorrow : VoiceDay::today);
    return std::nullopt;
}

std::optional<VoiceIntent> VoiceParser::parseLists(std::string_view L) {
    // Must stay first: "what do i need to do" ends in "to do", which the to-do pattern on the next
    // line also matches, and the question would go to the wrong list.
    if (contains("\\bwhat do i (?:need|have) to do\\b", L)) return VoiceIntent::bare(C::listReminders);
    if (contains("\\bto[- ]?dos?\\b", L)) return VoiceIntent::bare(C::listTodos);
    // "What is on my to-do list" does not get here, as the to-do test has already taken it; the
    // plain "my list" means reminders.
    if (contains("\\breminders?\\b|\\bwhat(?:'s| is) on my list\\b|^my list$", L))
        return VoiceIntent::bare(C::listReminders);
    return std::nullopt;
}

// The first pattern decides whether this is about weather at all; day and focus are then read from
// the same text independently of each other.
std::optional<VoiceIntent> VoiceParser::parseWeather(std::string_view L) {
    if (!contains("\\b(?:weather|forecast|rain|raining|rainy|umbrella|temperature|degrees|hot|cold|warm|"
                  "chilly|sunny"
                  "|snow|snowing|windy|outside|jacket|coat)\\b",
                  L))
        return std::nullopt;
    const VoiceDay day = contains("\\btomorrow\\b", L) ? VoiceDay::tomorrow : VoiceDay::today;
    VoiceWeatherFocus focus = VoiceWeatherFocus::general;
    // Rain is tested before temperature, so "will it be cold and rainy tomorrow" gives rain for
    // tomorrow. "Storm" and "wet" are not in the entry pattern and count only beside a word that
    // is, as in "will the weather be wet".
    if (contains("\\b(?:rain|raining|rainy|umbrella|snow|snowing|storm|wet)\\b", L))
        focus = VoiceWeatherFocus::rain;
    else if (contains("\\b(?:temperature|degrees|hot|cold|warm|chilly|jacket|coat)\\b", L))
        focus = VoiceWeatherFocus::temperature;
    return VoiceIntent::weather(day, focus);
}

// Separates asking for the newest item from searching for one. The search phrase is whatever
// stands between the verb and the closing words, taken from the text as passed in.
std::optional<VoiceIntent> VoiceParser::parseClipboard(std::string_view N) {
    if (contains("\\bwhat did i (?:just )?copy\\b|\\bwhat(?:'s| is) (?:on|in) (?:my |the )?clipboard\\b"
                 "|\\blast (?:thing )?(?:i )?copied\\b|^what i copied$|\\bpaste what i copied\\b",
                 N))
        return VoiceIntent::bare(C::clipboardLast);
    // The lazy group stops at the first "i copied" or similar: "find the link about cats i just
    // copied" captures "link about cats", with the leading "the" left outside.
    auto match = VoiceRegex::firstMatch(
        "^(?:find|search(?: for)?|look for|get|where(?:'s| is))\\s+(?:the\\s+|that\\s+)?"
        "(.+?)\\s+(?:i|that i|i've|i have)\\s+(?:just\\s+)?copied\\b",
        N);
    // The second wording is tried only when the first fails, and it must end in "clipboard":
    // "search for invoice in my clipboard" captures "invoice".
    if (!match)
        match = VoiceRegex::firstMatch(
            "^(?:find|search(?: for)?|look for)\\s+(?:the\\s+)?(.+?)\\s+in\\s+(?:my\\s+|the\\s+)?clipboard$",
            N);
    // An unmatched optional group arrives as nullopt, so the group is checked before it is
    // dereferenced, and an empty phrase never becomes a search.
    if (match && match->size() > 1 && (*match)[1] && !(*match)[1]->empty())
        return VoiceIntent::clipboardFind(VoiceRegex::tidy(*(*match)[1]));
    return std::nullopt;
}

std::optional<VoiceIntent> VoiceParser::parseBriefing(std::string_view L) {
    // A bare "brief" or "update" is not enough; it needs "morning", "daily" or "evening" before
    // it, or a "give me" opening. "How is my day" matches with or without its ending, while "what
    // is my day" needs "like" or "looking like".
    if (contains("\\b(?:brief me|briefing|catch me up|what did i miss|(?:morning|daily|evening) "
                 "(?:brief|summary|update|report)"
                 "|give me (?:a |the |my )?(?:summary|rundown|update|overview)|how(?:'s| is) my day(?: "
                 "looking| going)?"
                 "|what(?:'s| is) my day (?:like|looking like))\\b",
                 L))
        return VoiceIntent::bare(C::briefing);
    return std::nullopt;
}

} // namespace QuorvelKit
