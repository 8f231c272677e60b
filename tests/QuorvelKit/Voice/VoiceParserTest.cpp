/*
 * Checks how the parts of VoiceParser work together. parse normalises the utterance and offers it
 * to sub-parsers in a fixed order; the first one that returns an intent wins, and what nobody
 * claims becomes unknown with its text. Control phrases, follow-ups, periods and tool names are
 * first tested through their own functions, then whole sentences go through parse. Follow-ups also
 * depend on the previous intent, which the context carries.
 */
#include "QuorvelKit/Voice/VoiceParser.h"
#include "tests/QuorvelKit/Voice/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace QuorvelKit;
using C = VoiceIntent::Case;
using VoiceTest::context;
using VoiceTest::show;

TEST(VoiceParser, EmptyUtterancesAreUnknownWithNoText) {
    // Each of these is empty once spaces, punctuation and curly quotes are gone, so the fallback
    // has no text to keep.
    for (const char* text : {"", "   ", "?!.,", "\xE2\x80\x9C\xE2\x80\x9D"})
        EXPECT_EQ(VoiceParser::parse(text, context()), VoiceIntent::unknown("")) << text;
}

TEST(VoiceParser, FallbackKeepsTheSpokenCase) {
    // The sub-parsers match without regard to case, but the text given back must be what was
    // spoken, minus the address and the punctuation.
    EXPECT_EQ(VoiceParser::parse("Hey Halvo, Sing Me A Song!", context()),
              VoiceIntent::unknown("Sing Me A Song"));
    // Not a control phrase (those are whole utterances): the timer reads it.
    EXPECT_EQ(VoiceParser::parse("never mind the timer", context()), VoiceIntent::bare(C::timerStatus));
}

TEST(VoiceParser, ControlPhrasesAreWholeUtterances) {
    struct Row {
        const char* text;
        std::optional<C> type;
    };
    // A phrase counts only if nothing unknown follows. "Good morning halvo" is a briefing, "good
    // morning everyone" is nothing. The time of day matters too: the morning brings a briefing,
    // the evening a plain greeting.
    const Row rows[] = {
        {"never mind", C::cancel},
        {"nevermind", C::cancel},
        {"no thanks", C::cancel},
        {"shhhh", C::stop},
        {"be quiet", C::stop},
        {"what can i ask", C::help},
        {"thank you so much", C::thanks},
        {"cheers", C::thanks},
        {"good morning halvo", C::briefing},
        {"good evening there", C::greeting},
        {"hello", C::greeting},
        {"never mind the timer", std::nullopt},
        {"stop the music", std::nullopt},
        {"good morning everyone", std::nullopt},
    };
    for (const Row& row : rows) {
        const auto intent = VoiceParser::parseControl(row.text);
        // Compares only the case. The first arm is wrapped because a plain C and std::nullopt have
        // no common type for the conditional.
        EXPECT_EQ(intent ? std::optional<C>(intent->type) : std::nullopt, row.type)
            << row.text << " → " << show(intent);
    }
}

TEST(VoiceParser, FollowUpsRetargetThePreviousIntent) {
    struct Row {
        VoiceIntent previous;
        const char* text;
        std::optional<VoiceIntent> expected;
    };
    // Uses this week rather than today, so that a period kept from the previous intent cannot be
    // confused with the default of period().
    const auto revenueWeek = VoiceIntent::revenue(VoicePeriod::thisWeek, false);
    const auto claudeToday = VoiceIntent::aiTokens(AgentKind::claude, VoicePeriod::today);
    // A follow-up changes one part and keeps the rest: "what about codex" swaps the agent but
    // keeps today, and "how about tomorrow" keeps the focus on rain. Comparison words leave the
    // period alone and set the flag, so "vs yesterday" after this week gives (thisWeek, true). If
    // the previous intent has no place for the new part, as with an agent for revenue, the result
    // is empty. Extra words such as "sales" also make it no follow-up.
    const Row rows[] = {
        {revenueWeek, "what about last month", VoiceIntent::revenue(VoicePeriod::lastMonth, false)},
        {revenueWeek, "compare with last month", VoiceIntent::revenue(VoicePeriod::thisWeek, true)},
        {revenueWeek, "vs yesterday", VoiceIntent::revenue(VoicePeriod::thisWeek, true)},
        {revenueWeek, "the past 30 days", VoiceIntent::revenue(VoicePeriod::last30Days, false)},
        {revenueWeek, "codex", std::nullopt},
        {claudeToday, "what about codex", VoiceIntent::aiTokens(AgentKind::codex, VoicePeriod::today)},
        {claudeToday, "yesterday", VoiceIntent::aiTokens(AgentKind::claude, VoicePeriod::yesterday)},
        {claudeToday, "tomorrow", VoiceIntent::aiTokens(AgentKind::claude, VoicePeriod::today)},
        {VoiceIntent::aiLimit(std::nullopt), "and claude code", VoiceIntent::aiLimit(AgentKind::claude)},
        {VoiceIntent::aiReset(AgentKind::claude), "codex", VoiceIntent::aiReset(AgentKind::codex)},
        {VoiceIntent::agentStatus(AgentKind::claude), "last week", std::nullopt},
        {VoiceIntent::calendarDay(VoiceDay::today), "tomorrow", VoiceIntent::calendarDay(VoiceDay::tomorrow)},
        {VoiceIntent::calendarDay(VoiceDay::today), "yesterday", std::nullopt},
        {VoiceIntent::weather(VoiceDay::today, VoiceWeatherFocus::rain), "how about tomorrow",
         VoiceIntent::weather(VoiceDay::tomorrow, VoiceWeatherFocus::rain)},
        {VoiceIntent::startTimer(60), "tomorrow", std::nullopt},
        {revenueWeek, "what about last month sales", std::nullopt},
    };
    for (const Row& row : rows) {
        const auto intent = VoiceParser::parseFollowUp(row.text, context({}, row.previous));
        EXPECT_EQ(intent, row.expected)
            << describe(row.previous) << " + " << row.text << " → " << show(intent);
    }
    // With no previous intent there is nothing to retarget, even though the words alone would fit.
    EXPECT_EQ(VoiceParser::parseFollowUp("yesterday", context()), std::nullopt);
}

TEST(VoiceParser, AFollowUpThatDoesNotFitFallsThrough) {
    // No day for the calendar: the later sub-parsers still read it.
    const auto previous = VoiceIntent::calendarDay(VoiceDay::today);
    EXPECT_EQ(VoiceParser::parse("yesterday", context({}, previous)), VoiceIntent::unknown("yesterday"));
    // Revenue has no agent to replace, so the agent parser gets the text and reads a bare name as
    // a question about its limit.
    EXPECT_EQ(VoiceParser::parse("And codex", context({}, VoiceIntent::revenue(VoicePeriod::today, false))),
              VoiceIntent::aiLimit(AgentKind::codex));
    // Both lead-ins, "and" and "what about", are skipped. The period changes and the comparison
    // flag stays false.
    EXPECT_EQ(VoiceParser::parse("And what about yesterday?",
                                 context({}, VoiceIntent::revenue(VoicePeriod::today, false))),
              VoiceIntent::revenue(VoicePeriod::yesterday, false));
}

TEST(VoiceParser, PeriodWords) {
    struct Row {
        const char* text;
        VoicePeriod period;
    };
    // The result is not optional: text without a known period gives today, and so do the empty
    // string and "tomorrow". A caller that must know whether a period was spoken cannot learn it
    // from this function.
    const Row rows[] = {
        {"sales of the last week", VoicePeriod::lastWeek},
        {"weekly", VoicePeriod::thisWeek},
        {"tomorrow", VoicePeriod::today},
        {"the last 30 days", VoicePeriod::last30Days},
        {"last thirty days", VoicePeriod::last30Days},
        {"month so far", VoicePeriod::thisMonth},
        {"last month", VoicePeriod::lastMonth},
        {"yesterday", VoicePeriod::yesterday},
        {"this week and yesterday", VoicePeriod::thisWeek},
        {"", VoicePeriod::today},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VoiceParser::period(row.text), row.period) << row.text;
}

TEST(VoiceParser, SpokenToolNames) {
    struct Row {
        const char* text;
        std::optional<ToolID> tool;
    };
    // One leading "the" or "my" is skipped, so "my my notes" names nothing. Trailing words such as
    // "app", "window" or "history" are ignored, and even a doubled "tool" does no harm. An article
    // alone is not a name.
    const Row rows[] = {
        {"my to do list", ToolID::todos},
        {"the clipboard history", ToolID::clipboard},
        {"dashboard app", ToolID::home},
        {"Music", std::nullopt},
        {"ask tool tool", ToolID::ask},
        {"the weather window", ToolID::weather},
        {"focus timer", ToolID::timers},
        {"shortcuts", ToolID::shortcuts},
        {"the", std::nullopt},
        {"my my notes", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VoiceParser::toolNamed(row.text), row.tool) << row.text;
}

// An utterance two sub-parsers could read goes to the earlier one.
TEST(VoiceParser, TheFixedOrderDecides) {
    struct Row {
        const char* text;
        // Not optional, because parse answers with unknown when no sub-parser claims the text.
        VoiceIntent expected;
    };
    // Order alone is not enough: an earlier parser also has to decline what is not its own. "Run a
    // timer for 5 minutes" lacks the word "shortcut", so the timer gets it and 5 * 60 gives 300
    // seconds. "What do i have to do" is passed on by the calendar, while "what do i have today"
    // is kept. The token question ends in "make money" but goes to the agents before revenue sees
    // it.
    const Row rows[] = {
        {"stop", VoiceIntent::bare(C::stop)},                // control before media
        {"stop the timer", VoiceIntent::bare(C::stopTimer)}, // timer before media
        {"stop the music", VoiceIntent::media(VoiceMediaCommand::pause)},
        {"note remind me to call Bob", VoiceIntent::note("Remind me to call Bob")}, // note before reminder
        {"remind me to add milk to my todos", VoiceIntent::addReminder("Add milk to my todos", std::nullopt)},
        {"run the timer shortcut", VoiceIntent::runShortcut("timer")}, // shortcut before timer
        {"run a timer for 5 minutes", VoiceIntent::startTimer(300)},
        {"open the calendar app", VoiceIntent::open(ToolID::calendar)}, // open before calendar
        {"show me my calendar", VoiceIntent::calendarDay(VoiceDay::today)},
        {"how many tokens did claude use to make money",
         VoiceIntent::aiTokens(AgentKind::claude, VoicePeriod::today)},
        {"what do i have today", VoiceIntent::calendarDay(VoiceDay::today)}, // calendar before lists
        {"what do i have to do", VoiceIntent::bare(C::listReminders)},
        {"convert 20 degrees celsius to fahrenheit",
         VoiceIntent::convert(20, "C", "F")},                                  // conversion before weather
        {"is my battery hot", VoiceIntent::system(VoiceSystemQuery::battery)}, // system before weather
        {"good morning", VoiceIntent::bare(C::briefing)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VoiceParser::parse(row.text, context()), row.expected) << row.text;
}

// Requests as the recogniser hands them over, read through normalisation
// and the sub-parsers together.
TEST(VoiceParser, SpokenRequestsEndToEnd) {
    // Builds the due time expected for the reminder. The sentence names no day, so the date rests
    // on the clock that context() supplies, and the two have to agree.
    const Calendar utc("UTC");
    struct Row {
        const char* spoken;
        VoiceIntent expected;
    };
    // These rows need both stages. "Twenty five minutes" must become 25 before the timer can
    // compute 25 * 60 = 1500, and "cloud code" must become Claude before the agent parser can
    // recognise it. Texts kept for the user start with a capital: "eggs" is stored as "Eggs".
    const Row rows[] = {
        {"Hey Halvo, could you set a timer for twenty five minutes please?", VoiceIntent::startTimer(1500)},
        {"Halvo, I'd like to start a focus session", VoiceIntent::startFocus(std::nullopt)},
        {"Remind me at 5 p.m. to call Mom",
         VoiceIntent::addReminder("Call Mom", VoiceWhen{VoiceTest::at(utc, 2025, 3, 12, 17), true})},
        {"is cloud code done", VoiceIntent::agentStatus(AgentKind::claude)},
        {"Convert one hundred and five kilometres to miles.", VoiceIntent::convert(105, "km", "mi")},
        {"What's the weather like tomorrow?",
         VoiceIntent::weather(VoiceDay::tomorrow, VoiceWeatherFocus::general)},
        {"Um, what's on my clipboard?", VoiceIntent::bare(C::clipboardLast)},
        {"okay halvo thanks", VoiceIntent::bare(C::thanks)},
        {"How\xE2\x80\x99s Tesla stock doing", VoiceIntent::stock("TSLA")},
        {"Could you add eggs to my to-do list please", VoiceIntent::addTodo("Eggs")},
        {"Take a note: the meeting moved to Friday.", VoiceIntent::note("The meeting moved to Friday")},
        {"How many tokens did I use this week?", VoiceIntent::aiTokens(std::nullopt, VoicePeriod::thisWeek)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VoiceParser::parse(row.spoken, context()), row.expected) << row.spoken;
}
