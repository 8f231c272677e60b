/*
 * Checks the sub-parsers for questions one at a time, so that no earlier parser can claim a
 * sentence first. VoiceTest::expectIntents feeds each table to the function it is given. An
 * expected std::nullopt matters as much as an intent: it means the parser declines, which lets
 * parse offer the text to the next one. Several declined sentences here are claimed by another
 * parser.
 */
#include "QuorvelKit/Voice/VoiceParser.h"
#include "tests/QuorvelKit/Voice/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string_view>

using namespace QuorvelKit;
using C = VoiceIntent::Case;
using VoiceTest::show;

namespace {

constexpr auto kClaude = AgentKind::claude;
constexpr auto kCodex = AgentKind::codex;

} // namespace

TEST(VoiceQuestions, CodingAgents) {
    // The kind of question decides, not a single keyword: "stuck on a rate limit" mentions a limit
    // but asks for the status. "When can i use claude again" counts as a question about the reset.
    // An agent's name alone asks for its limit, while "ai" alone is too vague. If no agent is
    // named, the intent carries none and does not pick one.
    VoiceTest::expectIntents(
        VoiceParser::parseAgents,
        {
            {"is claude done", VoiceIntent::agentStatus(kClaude)},
            {"what's codex doing", VoiceIntent::agentStatus(kCodex)},
            {"is the agent stuck on a rate limit", VoiceIntent::agentStatus(std::nullopt)},
            {"are my agents still running", std::nullopt},
            {"when does my codex limit reset", VoiceIntent::aiReset(kCodex)},
            {"when can i use claude again", VoiceIntent::aiReset(kClaude)},
            {"how many tokens did i use this week",
             VoiceIntent::aiTokens(std::nullopt, VoicePeriod::thisWeek)},
            {"how much did claude use yesterday", VoiceIntent::aiTokens(kClaude, VoicePeriod::yesterday)},
            {"how's my claude limit", VoiceIntent::aiLimit(kClaude)},
            {"codex", VoiceIntent::aiLimit(kCodex)},
            {"what's my quota", VoiceIntent::aiLimit(std::nullopt)},
            {"ai", std::nullopt},
            {"claude and codex", VoiceIntent::aiLimit(kCodex)}, // codex is looked for first
        });
}

TEST(VoiceQuestions, Revenue) {
    // A money word alone is declined; it takes a period or a comparison. In a comparison, the
    // period after the comparing words only sets the flag. It never becomes the period of the
    // intent: "this week compared to last week" stays thisWeek. If only the other side is named,
    // the current counterpart is used, so last month leads to thisMonth and yesterday to today.
    VoiceTest::expectIntents(
        VoiceParser::parseRevenue,
        {
            {"how much revenue today", VoiceIntent::revenue(VoicePeriod::today, false)},
            {"sales this month", VoiceIntent::revenue(VoicePeriod::thisMonth, false)},
            {"what did i make last week", VoiceIntent::revenue(VoicePeriod::lastWeek, false)},
            {"revenue", std::nullopt},
            {"how are sales this week compared to last week",
             VoiceIntent::revenue(VoicePeriod::thisWeek, true)},
            {"compare my revenue with last month", VoiceIntent::revenue(VoicePeriod::thisMonth, true)},
            {"my sales versus yesterday", VoiceIntent::revenue(VoicePeriod::today, true)},
            {"is today's revenue better than yesterday", VoiceIntent::revenue(VoicePeriod::today, true)},
            {"did i earn more than the past 30 days", VoiceIntent::revenue(VoicePeriod::today, true)},
        });
}

TEST(VoiceQuestions, TheComputer) {
    // One intent holds one query, so "battery and memory" has to settle on the battery. A
    // complaint about slowness is answered with the processor load. General words such as "system"
    // give the overview only in a fitting sentence, otherwise "the solar system" would be taken as
    // well.
    VoiceTest::expectIntents(VoiceParser::parseSystem,
                             {
                                 {"why is my mac so slow", VoiceIntent::system(VoiceSystemQuery::cpu)},
                                 {"what's eating my cpu", VoiceIntent::system(VoiceSystemQuery::cpu)},
                                 {"how much space is left", VoiceIntent::system(VoiceSystemQuery::disk)},
                                 {"system", VoiceIntent::system(VoiceSystemQuery::overview)},
                                 {"how's my computer", VoiceIntent::system(VoiceSystemQuery::overview)},
                                 {"battery and memory", VoiceIntent::system(VoiceSystemQuery::battery)},
                                 {"how much ram", VoiceIntent::system(VoiceSystemQuery::memory)},
                                 {"the solar system", std::nullopt},
                             });
}

TEST(VoiceQuestions, Calendar) {
    // Questions about what is next carry no day, while the others do and fall back to today, as in
    // "any meetings". "What do i have to do" must be declined here although it starts like a
    // calendar question, because parseLists comes later and claims it.
    VoiceTest::expectIntents(VoiceParser::parseCalendar,
                             {
                                 {"what's next", VoiceIntent::bare(C::calendarNext)},
                                 {"when is my next meeting", VoiceIntent::bare(C::calendarNext)},
                                 {"am i free tomorrow", VoiceIntent::calendarDay(VoiceDay::tomorrow)},
                                 {"what's on today", VoiceIntent::calendarDay(VoiceDay::today)},
                                 {"any meetings", VoiceIntent::calendarDay(VoiceDay::today)},
                                 {"what do i have to do", std::nullopt},
                             });
}

TEST(VoiceQuestions, Lists) {
    // Reminders are the default for open questions and for a plain "my list"; the to-do list has
    // to be named, with or without the hyphen. Another word before "list" makes it some other
    // list, so "my shopping list" is left alone.
    VoiceTest::expectIntents(VoiceParser::parseLists,
                             {
                                 {"what do i have to do", VoiceIntent::bare(C::listReminders)},
                                 {"read my to-dos", VoiceIntent::bare(C::listTodos)},
                                 {"any todos left", VoiceIntent::bare(C::listTodos)},
                                 {"what are my reminders", VoiceIntent::bare(C::listReminders)},
                                 {"my list", VoiceIntent::bare(C::listReminders)},
                                 {"my shopping list", std::nullopt},
                             });
}

TEST(VoiceQuestions, Weather) {
    // The day falls back to today and the focus to general when the question names neither. Only
    // one focus fits in an intent, and rain wins over other words: "windy and wet" asks about
    // rain.
    VoiceTest::expectIntents(
        VoiceParser::parseWeather,
        {
            {"do i need an umbrella tomorrow",
             VoiceIntent::weather(VoiceDay::tomorrow, VoiceWeatherFocus::rain)},
            {"is it cold outside", VoiceIntent::weather(VoiceDay::today, VoiceWeatherFocus::temperature)},
            {"what's the weather", VoiceIntent::weather(VoiceDay::today, VoiceWeatherFocus::general)},
            {"will it be windy and wet", VoiceIntent::weather(VoiceDay::today, VoiceWeatherFocus::rain)},
            {"is there a storm coming", std::nullopt},
        });
}

TEST(VoiceQuestions, Clipboard) {
    VoiceTest::expectIntents(
        VoiceParser::parseClipboard,
        {
            {"What did I copy", VoiceIntent::bare(C::clipboardLast)},
            {"what's on my clipboard", VoiceIntent::bare(C::clipboardLast)},
            {"find the Tracking Number I copied", VoiceIntent::clipboardFind("Tracking Number")},
            {"where's that link I just copied", VoiceIntent::clipboardFind("link")},
            {"search for invoice in my clipboard", VoiceIntent::clipboardFind("invoice")},
            {"find my keys", std::nullopt},
        });
}

TEST(VoiceQuestions, Briefing) {
    // "Good morning" leads to a briefing as well, but parseControl handles it as a whole
    // utterance, so this parser declines it.
    VoiceTest::expectIntents(VoiceParser::parseBriefing,
                             {
                                 {"catch me up", VoiceIntent::bare(C::briefing)},
                                 {"how's my day looking", VoiceIntent::bare(C::briefing)},
                                 {"give me the rundown", VoiceIntent::bare(C::briefing)},
                                 {"good morning", std::nullopt},
                             });
}
