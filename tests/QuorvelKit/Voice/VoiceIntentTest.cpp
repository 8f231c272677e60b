/*
 * Pins down VoiceIntent as a value, without any parsing. Intents with a payload come from their
 * named factories and those without one from bare; tool and kind are then derived from the
 * finished intent. The other tests cover equality, which has to look at the case and the payload,
 * and the conversion between enum values and their raw strings.
 */
#include "QuorvelKit/Voice/VoiceIntent.h"
#include "tests/QuorvelKit/Voice/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace QuorvelKit;
using C = VoiceIntent::Case;

TEST(VoiceIntent, ToolAndKindOfEveryCase) {
    struct Row {
        VoiceIntent intent;
        // Empty for intents that belong to no tool: unknown, greeting, thanks, help, stop and
        // cancel.
        std::optional<ToolID> tool;
        VoiceIntentKind kind;
    };
    // Only fills the reminder's payload; the tool and kind expected for a reminder do not depend
    // on the date.
    const VoiceWhen due{Date{1000}, true};
    // The kind does not follow from the tool. Under timers, timerStatus is a read while pausing,
    // resuming and stopping are actions. Under shortcuts, opening the tool is an action but
    // running a shortcut needs confirmation. An open intent takes its tool from the payload, so
    // two different tools are tried. A new case needs a row here, since nothing in this test
    // notices that one is absent.
    const Row rows[] = {
        {VoiceIntent::revenue(VoicePeriod::today, false), ToolID::sales, VoiceIntentKind::read},
        {VoiceIntent::aiLimit(std::nullopt), ToolID::aiUsage, VoiceIntentKind::read},
        {VoiceIntent::aiReset(AgentKind::codex), ToolID::aiUsage, VoiceIntentKind::read},
        {VoiceIntent::aiTokens(AgentKind::claude, VoicePeriod::lastWeek), ToolID::aiUsage,
         VoiceIntentKind::read},
        {VoiceIntent::agentStatus(std::nullopt), ToolID::aiUsage, VoiceIntentKind::read},
        {VoiceIntent::system(VoiceSystemQuery::disk), ToolID::system, VoiceIntentKind::read},
        {VoiceIntent::calendarDay(VoiceDay::tomorrow), ToolID::calendar, VoiceIntentKind::read},
        {VoiceIntent::addReminder("Call Mum", due), ToolID::reminders, VoiceIntentKind::action},
        {VoiceIntent::addTodo("Milk"), ToolID::todos, VoiceIntentKind::action},
        {VoiceIntent::startFocus(25), ToolID::timers, VoiceIntentKind::action},
        {VoiceIntent::startTimer(600), ToolID::timers, VoiceIntentKind::action},
        {VoiceIntent::media(VoiceMediaCommand::next), ToolID::nowPlaying, VoiceIntentKind::action},
        {VoiceIntent::weather(VoiceDay::today, VoiceWeatherFocus::rain), ToolID::weather,
         VoiceIntentKind::read},
        {VoiceIntent::stock("AAPL"), ToolID::stocks, VoiceIntentKind::read},
        {VoiceIntent::convert(5, "km", "mi"), ToolID::converter, VoiceIntentKind::read},
        {VoiceIntent::note("Buy milk"), ToolID::quickNote, VoiceIntentKind::action},
        {VoiceIntent::clipboardFind("invoice"), ToolID::clipboard, VoiceIntentKind::read},
        {VoiceIntent::runShortcut("deploy"), ToolID::shortcuts, VoiceIntentKind::confirm},
        {VoiceIntent::open(ToolID::shortcuts), ToolID::shortcuts, VoiceIntentKind::action},
        {VoiceIntent::open(ToolID::weather), ToolID::weather, VoiceIntentKind::action},
        {VoiceIntent::unknown(""), std::nullopt, VoiceIntentKind::read},
        {VoiceIntent::unknown("Sing a song"), std::nullopt, VoiceIntentKind::read},
        {VoiceIntent::bare(C::calendarNext), ToolID::calendar, VoiceIntentKind::read},
        {VoiceIntent::bare(C::listReminders), ToolID::reminders, VoiceIntentKind::read},
        {VoiceIntent::bare(C::listTodos), ToolID::todos, VoiceIntentKind::read},
        {VoiceIntent::bare(C::pauseTimer), ToolID::timers, VoiceIntentKind::action},
        {VoiceIntent::bare(C::resumeTimer), ToolID::timers, VoiceIntentKind::action},
        {VoiceIntent::bare(C::stopTimer), ToolID::timers, VoiceIntentKind::action},
        {VoiceIntent::bare(C::timerStatus), ToolID::timers, VoiceIntentKind::read},
        {VoiceIntent::bare(C::nowPlaying), ToolID::nowPlaying, VoiceIntentKind::read},
        {VoiceIntent::bare(C::clipboardLast), ToolID::clipboard, VoiceIntentKind::read},
        {VoiceIntent::bare(C::briefing), ToolID::home, VoiceIntentKind::read},
        {VoiceIntent::bare(C::greeting), std::nullopt, VoiceIntentKind::read},
        {VoiceIntent::bare(C::thanks), std::nullopt, VoiceIntentKind::read},
        {VoiceIntent::bare(C::help), std::nullopt, VoiceIntentKind::read},
        {VoiceIntent::bare(C::stop), std::nullopt, VoiceIntentKind::control},
        {VoiceIntent::bare(C::cancel), std::nullopt, VoiceIntentKind::control},
    };
    for (const Row& row : rows) {
        // Names the intent in the failure output of both checks below, which carry no message of
        // their own.
        SCOPED_TRACE(describe(row.intent));
        EXPECT_EQ(row.intent.tool(), row.tool);
        EXPECT_EQ(row.intent.kind(), row.kind);
    }
}

// The unequal pairs differ in one respect each, so a comparison that skips that part of the
// payload is caught by its own line.
TEST(VoiceIntent, EqualityComparesTheWholePayload) {
    const Date date{1741773600};
    // A reminder without a due time differs from one that has it.
    EXPECT_NE(VoiceIntent::addReminder("Rent", std::nullopt),
              VoiceIntent::addReminder("Rent", VoiceWhen{date, true}));
    // The date is the same on both sides, so only the second member of VoiceWhen can tell them
    // apart.
    EXPECT_NE(VoiceIntent::addReminder("Rent", VoiceWhen{date, true}),
              VoiceIntent::addReminder("Rent", VoiceWhen{date, false}));
    // Two intents built separately from the same values are equal, so the comparison goes by
    // content and not by identity.
    EXPECT_EQ(VoiceIntent::addReminder("Rent", VoiceWhen{date, true}),
              VoiceIntent::addReminder("Rent", VoiceWhen{date, true}));
    // No agent named is a value of its own and does not act as a wildcard for a particular agent.
    EXPECT_NE(VoiceIntent::aiLimit(std::nullopt), VoiceIntent::aiLimit(AgentKind::claude));
    EXPECT_NE(VoiceIntent::revenue(VoicePeriod::today, false),
              VoiceIntent::revenue(VoicePeriod::today, true));
    // Same payload text, different case.
    EXPECT_NE(VoiceIntent::note("Milk"), VoiceIntent::addTodo("Milk"));
    EXPECT_NE(VoiceIntent::stock(std::nullopt), VoiceIntent::stock("AAPL"));
    // The two zeros have different bit patterns but are equal as numbers, so amounts must be
    // compared as doubles and not byte by byte.
    EXPECT_EQ(VoiceIntent::convert(0.0, "C", "F"), VoiceIntent::convert(-0.0, "C", "F"));
}

TEST(VoiceIntent, RawValuesAreCaseSensitive) {
    EXPECT_EQ(fromRaw<VoicePeriod>("last30Days"), VoicePeriod::last30Days);
    // A raw string has to match exactly. One wrong capital gives an empty result, not the nearest
    // value.
    EXPECT_EQ(fromRaw<VoicePeriod>("Last30Days"), std::nullopt);
    EXPECT_EQ(fromRaw<VoiceDay>("tomorrow"), VoiceDay::tomorrow);
    EXPECT_EQ(fromRaw<VoiceSystemQuery>("cpu"), VoiceSystemQuery::cpu);
    EXPECT_EQ(fromRaw<VoiceMediaCommand>("previous"), VoiceMediaCommand::previous);
    EXPECT_EQ(fromRaw<VoiceWeatherFocus>("temperature"), VoiceWeatherFocus::temperature);
    // Must stop the test on failure, because front() on an empty list is undefined. A new period
    // also has to be counted here.
    ASSERT_EQ(allCases<VoicePeriod>().size(), 7u);
    EXPECT_EQ(allCases<VoicePeriod>().front(), VoicePeriod::today);
    // The round trip also shows that the raw strings are distinct: if two periods shared one,
    // fromRaw could return only one of them and the other would fail.
    for (const VoicePeriod p : allCases<VoicePeriod>())
        EXPECT_EQ(fromRaw<VoicePeriod>(raw(p)), p);
}
