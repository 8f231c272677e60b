/*
 * Checks how spoken phrases become intents, with one table for each parser function. A row pairs a
 * phrase with the intent expected, and std::nullopt means that the parser must decline. Those rows
 * matter as much as the matches, because the phrases overlap: a parser that claims too much could
 * take a command meant for another. The last test also goes through parse(), which takes the whole
 * utterance and picks among the commands.
 */
#include "QuorvelKit/Voice/VoiceParser.h"
#include "tests/QuorvelKit/Voice/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace QuorvelKit;
using C = VoiceIntent::Case;
using VoiceTest::context;
using VoiceTest::show;

using VoiceTest::IntentRow;

TEST(VoiceCommands, Notes) {
    // A command without content opens the tool instead of saving an empty note. Otherwise the text
    // loses the command words, has its runs of spaces collapsed and gets a capital first letter.
    // The to-do row is declined here because parseTodo accepts that phrase.
    const IntentRow rows[] = {
        {"take a note", VoiceIntent::open(ToolID::quickNote)},
        {"note: buy milk", VoiceIntent::note("Buy milk")},
        {"jot down that   the gate code is 4412", VoiceIntent::note("The gate code is 4412")},
        {"note -", VoiceIntent::open(ToolID::quickNote)},
        {"add call the bank to my notes", VoiceIntent::note("Call the bank")},
        {"put ideas in the quick note", VoiceIntent::note("Ideas")},
        {"notes about the trip", std::nullopt},
        {"add milk to my to-do list", std::nullopt},
    };
    VoiceTest::expectIntents(VoiceParser::parseNote, rows);
}

TEST(VoiceCommands, Reminders) {
    const Calendar utc("UTC");
    const auto ctx = context();
    // The flag tells whether a time of day was spoken. It is true for "at 5 pm" and "in 10
    // minutes"; "tomorrow" alone falls back to 9:00 with false.
    const VoiceWhen tomorrowFive{VoiceTest::at(utc, 2025, 3, 13, 17), true};
    // A time without a subject still only opens the tool, and the time is dropped. Leftovers
    // around the subject are trimmed, so "to to call Bob at" becomes "Call Bob". "today" is
    // removed from the title but yields no time at all. Relative times count from the context's
    // now, ten minutes being 600 seconds.
    const IntentRow rows[] = {
        {"remind me to call Mum tomorrow at 5 pm", VoiceIntent::addReminder("Call Mum", tomorrowFive)},
        {"remind me", VoiceIntent::open(ToolID::reminders)},
        {"remind me tomorrow at 5 pm", VoiceIntent::open(ToolID::reminders)},
        {"remind me about the rent", VoiceIntent::addReminder("The rent", std::nullopt)},
        {"remind me to to call Bob at", VoiceIntent::addReminder("Call Bob", std::nullopt)},
        {"set a reminder: water the plants in 10 minutes",
         VoiceIntent::addReminder("Water the plants", VoiceWhen{ctx.now.adding(600), true})},
        {"new reminder pay   rent tomorrow",
         VoiceIntent::addReminder("Pay rent", VoiceWhen{VoiceTest::at(utc, 2025, 3, 13, 9), false})},
        {"remind me to buy milk today", VoiceIntent::addReminder("Buy milk", std::nullopt)},
        {"reminders", std::nullopt},
        {"please remind me", std::nullopt}, // anchored: normalisation removes the filler before this runs
    };
    // parseReminder needs the context as well as the text, so the lambda supplies it and leaves a
    // callable that takes only the phrase.
    VoiceTest::expectIntents([&](std::string_view text) { return VoiceParser::parseReminder(text, ctx); },
                             rows);
}

TEST(VoiceCommands, Todos) {
    const IntentRow rows[] = {
        {"add milk to my to-do list", VoiceIntent::addTodo("Milk")},
        {"new to-do: milk", VoiceIntent::addTodo("Milk")},
        {"add milk to my todos", VoiceIntent::addTodo("Milk")},
        {"put pick up Dry Cleaning on the todo list", VoiceIntent::addTodo("Pick up Dry Cleaning")},
        {"create a todo item for taxes", VoiceIntent::addTodo("Taxes")},
        {"add a todo", std::nullopt},
        {"read my to-dos", std::nullopt},
    };
    VoiceTest::expectIntents(VoiceParser::parseTodo, rows);
}

TEST(VoiceCommands, Shortcuts) {
    // The name keeps its case, with no capital added, though double spaces still collapse. "run"
    // is enough by itself, while the "start" row that matches also says "shortcut"; "start a focus
    // session" is declined. Timer phrases are declined even after "run", and "running" does not
    // count as "run".
    const IntentRow rows[] = {
        {"run the deploy shortcut", VoiceIntent::runShortcut("deploy")},
        {"Run Backup Photos", VoiceIntent::runShortcut("Backup Photos")},
        {"trigger my Morning  Routine shortcut", VoiceIntent::runShortcut("Morning Routine")},
        {"start the focus shortcut", VoiceIntent::runShortcut("focus")},
        {"run a countdown", std::nullopt},
        {"run a timer for 5 minutes", std::nullopt},
        {"start a focus session", std::nullopt},
        {"running late", std::nullopt},
    };
    VoiceTest::expectIntents(VoiceParser::parseShortcut, rows);
}

TEST(VoiceCommands, OpeningTools) {
    // A bare tool name is not enough for every tool: "stocks" opens its tool, but "weather" needs
    // a verb such as "open", and "show the weather" is declined as well. A verb followed by
    // something that is no tool gives nothing.
    const IntentRow rows[] = {
        {"open stocks", VoiceIntent::open(ToolID::stocks)},
        {"stocks", VoiceIntent::open(ToolID::stocks)},
        {"open weather", VoiceIntent::open(ToolID::weather)},
        {"switch to the timers tab", VoiceIntent::open(ToolID::timers)},
        {"show me the emoji picker", VoiceIntent::open(ToolID::emoji)},
        {"pull up my clipboard", VoiceIntent::open(ToolID::clipboard)},
        {"weather", std::nullopt},
        {"show the weather", std::nullopt},
        {"show me my calendar", std::nullopt},
        {"open the pod bay doors", std::nullopt},
    };
    VoiceTest::expectIntents(VoiceParser::parseOpen, rows);
}

TEST(VoiceCommands, TimersAndFocus) {
    // Timers are measured in seconds and focus sessions in minutes: an hour and a half is 3600 +
    // 1800 = 5400, and two hours of deep work are 120. Thirty seconds of focus becomes 1, not 0.
    // Without a length, a timer request opens the tool, whereas focus starts with no length given.
    // Pause and resume give the same kind of intent for timers and focus sessions. A duration with
    // no command is declined.
    const IntentRow rows[] = {
        {"set a timer for 10 minutes", VoiceIntent::startTimer(600)},
        {"timer 90 seconds", VoiceIntent::startTimer(90)},
        {"countdown an hour and a half", VoiceIntent::startTimer(5400)},
        {"wake me in 20 minutes", VoiceIntent::startTimer(1200)},
        {"set a timer", VoiceIntent::open(ToolID::timers)},
        {"how's my timer", VoiceIntent::bare(C::timerStatus)},
        {"how much time is left", VoiceIntent::bare(C::timerStatus)},
        {"how long until my break", VoiceIntent::bare(C::timerStatus)},
        {"start a 25 minute focus session", VoiceIntent::startFocus(25)},
        {"start a 25-minute pomodoro", VoiceIntent::startFocus(25)},
        {"focus", VoiceIntent::startFocus(std::nullopt)},
        {"focus for 30 seconds", VoiceIntent::startFocus(1)},
        {"deep work for 2 hours", VoiceIntent::startFocus(120)},
        {"pause the timer", VoiceIntent::bare(C::pauseTimer)},
        {"resume my focus session", VoiceIntent::bare(C::resumeTimer)},
        {"cancel the countdown", VoiceIntent::bare(C::stopTimer)},
        {"i can't focus", std::nullopt},
        {"pause", std::nullopt},
        {"10 minutes", std::nullopt},
    };
    VoiceTest::expectIntents(VoiceParser::parseTimer, rows);
}

TEST(VoiceCommands, Playback) {
    // "stop" maps to pause, as there is no separate stop among these rows. "play the next track"
    // must give next although it begins with "play", and "play" followed by something that is not
    // playback is declined.
    const IntentRow rows[] = {
        {"pause", VoiceIntent::media(VoiceMediaCommand::pause)},
        {"stop the music", VoiceIntent::media(VoiceMediaCommand::pause)},
        {"play", VoiceIntent::media(VoiceMediaCommand::play)},
        {"resume the podcast", VoiceIntent::media(VoiceMediaCommand::play)},
        {"skip this song", VoiceIntent::media(VoiceMediaCommand::next)},
        {"play the next track", VoiceIntent::media(VoiceMediaCommand::next)},
        {"last song again", VoiceIntent::media(VoiceMediaCommand::previous)},
        {"go back", VoiceIntent::media(VoiceMediaCommand::previous)},
        {"what's playing", VoiceIntent::bare(C::nowPlaying)},
        {"who is singing this", VoiceIntent::bare(C::nowPlaying)},
        {"play the piano", std::nullopt},
        {"pause the timer", std::nullopt},
    };
    VoiceTest::expectIntents(VoiceParser::parseMedia, rows);
    // Through the whole parser a bare "pause" is playback, the timer one is not.
    EXPECT_EQ(VoiceParser::parse("Pause.", context()), VoiceIntent::media(VoiceMediaCommand::pause));
    // parseTimer declines a bare "pause" and parseMedia declines "pause the timer", so between
    // these two the result does not depend on which is tried first. Loosening either one would
    // make their order matter.
    EXPECT_EQ(VoiceParser::parse("pause the timer", context()), VoiceIntent::bare(C::pauseTimer));
}
