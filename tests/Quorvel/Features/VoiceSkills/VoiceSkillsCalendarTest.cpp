// Calendar and reminder skills against the event store, its calendar
// service answering from memory at the edge.
#include "tests/Quorvel/Features/VoiceSkills/VoiceSkillsRig.h"
#include "tests/support/TestTimes.h"

using namespace QuorvelTest;
using QuorvelKit::RawEvent;
using QuorvelKit::RawReminder;
using QuorvelKit::ToolID;
using QuorvelKit::VoiceIntent;
using QuorvelTest::kHour;
using QuorvelTest::kMinute;

namespace {

// Now is Friday 08:00 UTC.
RawEvent event(const char* title, double startFromNow, double length, bool allDay = false,
               std::optional<std::string> url = std::nullopt) {
    RawEvent e;
    // The title doubles as the uid, so events within one case need different titles to count as
    // different events.
    e.uid = title;
    e.title = title;
    // Offsets are in seconds from the rig's start time. A start of -30 * kMinute with a length of
    // 3 * kHour runs from 07:30 to 10:30, which is where the "until 10:30" of the first meeting
    // case comes from.
    e.start = Date::fromUnix(SkillsRig::kStart + startFromNow);
    e.end = e.start.adding(length);
    e.allDay = allDay;
    e.url = std::move(url);
    return e;
}

} // namespace

// Each case gets its own rig, fills the calendar, grants access and asks the same question, so the
// answer can depend on nothing but that case's events.
TEST(VoiceSkillsCalendar, WhatIsNextByTheEventsOfTheWeek) {
    struct Case {
        const char* name;
        std::vector<RawEvent> events;
        QString text;
        std::optional<QString> detail;
        std::vector<QString> rows;
        VoiceTone tone;
        bool join;
    };
    // The holiday starts 16 hours after 08:00, at midnight, and does not count as the next event
    // although it falls within the week. A running meeting leads the sentence only when nothing
    // follows it; with a standup at 08:05 the standup leads and the meeting, 07:30 to 08:30, moves
    // to the detail. That case also has five events but four rows, so the latest one, Drinks, is
    // dropped. An event 30 seconds away is "starting now", and the warning tone goes with the near
    // events, not with the one two hours away.
    const std::vector<Case> cases = {
        {"nothing", {}, "Nothing on your calendar this week.", std::nullopt, {}, VoiceTone::neutral, false},
        {"only all-day",
         {event("Holiday", 16 * kHour, 24 * kHour, true)},
         "Nothing on your calendar this week.",
         std::nullopt,
         {},
         VoiceTone::neutral,
         false},
        {"in a meeting, nothing after",
         {event("Design review", -30 * kMinute, 3 * kHour, false, "https://meet.google.com/abc-defg-hij")},
         "Now: Design review, until 10:30\u202fAM.",
         "Nothing after it in the next 7 days.",
         {"Design review"},
         VoiceTone::neutral,
         true},
        {"in a meeting, standup in 5 minutes",
         {event("Design review", -30 * kMinute, kHour), event("Standup", 5 * kMinute, 15 * kMinute),
          event("Lunch", 4 * kHour, kHour), event("Retro", 6 * kHour, kHour),
          event("Drinks", 9 * kHour, kHour)},
         "Next: Standup in 5 minutes.",
         "Now: Design review until 8:30\u202fAM",
         {"Design review", "Standup", "Lunch", "Retro"},
         VoiceTone::warning,
         false},
        {"starting now",
         {event("Standup", 30, 15 * kMinute)},
         "Next: Standup starting now.",
         "At 8:00\u202fAM",
         {"Standup"},
         VoiceTone::warning,
         false},
        {"two hours away",
         {event("Lunch", 2 * kHour, kHour)},
         "Next: Lunch today at 10:00\u202fAM.",
         std::nullopt,
         {"Lunch"},
         VoiceTone::neutral,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkillsRig rig;
        // The events are in place before access is granted, so a read at any point after the grant
        // finds them.
        rig.calendarService->rawEvents = c.events;
        rig.grantCalendar();
        const VoiceAnswer answer = rig.ask(VoiceIntent::bare(VoiceIntent::Case::calendarNext));
        EXPECT_EQ(answer.text, c.text);
        EXPECT_EQ(answer.detail, c.detail);
        EXPECT_EQ(rowTitles(answer), c.rows);
        EXPECT_EQ(answer.tone, c.tone);
        // The Calendar chip is looked up from the back because Join, when it is offered, stands
        // before it. Only the case whose running meeting has a link expects Join, and with it a
        // second chip.
        EXPECT_EQ(answer.chips.back(), VoiceChip::open(ToolID::calendar));
        EXPECT_EQ(answer.chips.size(), c.join ? 2u : 1u);
        if (c.join) {
            EXPECT_EQ(answer.chips.front().text, "Join");
        }
    }
}

// The same questions of text, detail and rows, asked about a whole day. Rows are compared by
// number here, not by title.
TEST(VoiceSkillsCalendar, TodayAndTomorrow) {
    struct Case {
        const char* name;
        QuorvelKit::VoiceDay day;
        std::vector<RawEvent> events;
        QString text;
        std::optional<QString> detail;
        std::size_t rows;
    };
    // Today is judged from 08:00. A, B and C end at 02:00, 04:00 and 06:00, so they appear only as
    // a count in the detail and give no rows. Once something is still to come, as Gym at 08:00 + 9
    // h = 17:00, the past event is not mentioned. For tomorrow, 25 hours ahead is 09:00 on
    // Saturday. The all-day holiday is counted among the three and has a row, but "first" names
    // the earliest event with a time; alone, it is named itself.
    const std::vector<Case> cases = {
        {"today, all over",
         QuorvelKit::VoiceDay::today,
         {event("A", -7 * kHour, kHour), event("B", -5 * kHour, kHour), event("C", -3 * kHour, kHour)},
         "No more events today.",
         "3 events earlier today",
         0},
        {"today, nothing",
         QuorvelKit::VoiceDay::today,
         {},
         "Nothing on your calendar today.",
         std::nullopt,
         0},
        {"today, one left",
         QuorvelKit::VoiceDay::today,
         {event("A", -3 * kHour, kHour), event("Gym", 9 * kHour, kHour)},
         "One more today: Gym at 5:00\u202fPM.",
         std::nullopt,
         1},
        {"tomorrow, holiday and two meetings",
         QuorvelKit::VoiceDay::tomorrow,
         {event("Holiday", 16 * kHour, 24 * kHour, true), event("Standup", 25 * kHour, 15 * kMinute),
          event("Review", 27 * kHour, kHour)},
         "3 events tomorrow, first Standup at 9:00\u202fAM.",
         "All day: Holiday",
         3},
        {"tomorrow, only a holiday",
         QuorvelKit::VoiceDay::tomorrow,
         {event("Holiday", 16 * kHour, 24 * kHour, true)},
         "One event tomorrow: Holiday (all day).",
         "All day: Holiday",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkillsRig rig;
        rig.calendarService->rawEvents = c.events;
        rig.grantCalendar();
        const VoiceAnswer answer = rig.ask(VoiceIntent::calendarDay(c.day));
        EXPECT_EQ(answer.text, c.text);
        EXPECT_EQ(answer.detail, c.detail);
        EXPECT_EQ(rowTitles(answer).size(), c.rows);
    }
}

// This rig never calls grantCalendar, so each request below meets a store without access.
TEST(VoiceSkillsCalendar, AccessNotGivenIsToldAndNothingIsRead) {
    SkillsRig rig;
    // An event five minutes away would give a real answer if the skill read the calendar, which
    // makes the refusal below meaningful.
    rig.calendarService->rawEvents = {event("Standup", 5 * kMinute, kHour)};
    const VoiceAnswer calendar = rig.ask(VoiceIntent::bare(VoiceIntent::Case::calendarNext));
    EXPECT_EQ(calendar.text, "Calendar access is off.");
    EXPECT_EQ(calendar.detail, "Open Calendar and tap Allow access, then ask again.");
    EXPECT_EQ(calendar.tone, VoiceTone::warning);
    // The reminder is refused in its own words, and the chip leads to Reminders because that is
    // where access has to be given.
    const VoiceAnswer add = rig.ask(VoiceIntent::addReminder("send the deck", std::nullopt));
    EXPECT_EQ(add.text, "Halvo needs access to Reminders.");
    EXPECT_EQ(add.chips, std::vector{VoiceChip::open(ToolID::reminders)});
    // Up to here reminders access was merely not given. The list is asked for after an outright
    // denial.
    rig.events->denyRemindersAccess();
    EXPECT_EQ(rig.ask(VoiceIntent::bare(VoiceIntent::Case::listReminders)).text, "Reminders access is off.");
    // The service's fields are shared with the store's worker, so they are read under its mutex.
    std::lock_guard lock(rig.calendarService->mutex);
    // Counting reads shows that the refusal comes before the calendar is touched, and not from
    // hiding what was read. The empty task list shows the same for the refused add.
    EXPECT_EQ(rig.calendarService->eventReads, 0);
    EXPECT_TRUE(rig.calendarService->tasks.empty());
}

// Two reminders are added through one rig so that undoing the second can be seen to spare the
// first.
TEST(VoiceSkillsReminders, AddingWithAndWithoutADueAndUndoRemovesIt) {
    SkillsRig rig;
    rig.grantCalendar();
    const VoiceAnswer plain = rig.ask(VoiceIntent::addReminder("send the deck", std::nullopt));
    EXPECT_EQ(plain.text, "Added to Reminders.");
    // This has to stop the test on a mismatch, because the next line takes the front row.
    ASSERT_EQ(rowTitles(plain), std::vector<QString>{"send the deck"});
    EXPECT_FALSE(plain.card.rowList()->front().subtitle);

    // 25 hours after Friday 08:00 is Saturday 09:00. The flag says that the time of day was given
    // and belongs in the answer.
    const QuorvelKit::VoiceWhen tomorrowNine{Date::fromUnix(SkillsRig::kStart + 25 * kHour), true};
    const VoiceAnswer timed = rig.ask(VoiceIntent::addReminder("call the bank", tomorrowNine));
    EXPECT_EQ(timed.text, "Reminder set for tomorrow at 9:00\u202fAM.");
    EXPECT_EQ(timed.card.rowList()->front().subtitle, "Tomorrow at 9:00\u202fAM");
    EXPECT_EQ(timed.undoneText, "Reminder removed.");
    {
        // The lock ends with this block. Held any longer, it could block the store's work on the
        // same service during the undo and the wait for it.
        std::lock_guard lock(rig.calendarService->mutex);
        EXPECT_EQ(rig.calendarService->tasks.size(), 2u);
    }
    // The undo runs through the store, so its effect on the tasks is checked only after the store
    // is idle.
    timed.undo();
    rig.events->waitForIdle();
    std::lock_guard lock(rig.calendarService->mutex);
    ASSERT_EQ(rig.calendarService->tasks.size(), 1u);
    EXPECT_EQ(rig.calendarService->tasks.front().title, "send the deck");
}

// The sentence names the day once: the day words of a later day start with
// "on", which "Reminder set for" must not repeat. The row keeps them.
TEST(VoiceSkillsReminders, ALaterDayIsNamedOnce) {
    struct Case {
        const char* name;
        double fromStart;
        bool hasTime;
        QString text;
        QString subtitle;
    };
    // 49 hours after Friday 08:00 is Sunday 09:00. Six days ahead is Thursday at 08:00, but with
    // hasTime false that hour must not show up in either text. Ten days ahead lies beyond the
    // coming week, where a weekday would be ambiguous, so the date is used instead: Friday the
    // 15th plus ten days is the 25th.
    const std::vector<Case> cases = {
        {"two days ahead", 2 * 24 * kHour + kHour, true, "Reminder set for Sunday at 9:00\u202fAM.",
         "On Sunday at 9:00\u202fAM"},
        {"six days ahead, a day only", 6 * 24 * kHour, false, "Reminder set for Thursday.", "On Thursday"},
        {"a date further on", 10 * 24 * kHour + kHour, true, "Reminder set for Jan 25 at 9:00\u202fAM.",
         "On Jan 25 at 9:00\u202fAM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkillsRig rig;
        rig.grantCalendar();
        const QuorvelKit::VoiceWhen when{Date::fromUnix(SkillsRig::kStart + c.fromStart), c.hasTime};
        const VoiceAnswer answer = rig.ask(VoiceIntent::addReminder("water the plants", when));
        EXPECT_EQ(answer.text, c.text);
        ASSERT_EQ(rowTitles(answer).size(), 1u);
        EXPECT_EQ(answer.card.rowList()->front().subtitle, c.subtitle);
    }
}

// A store slower than the answer's limit still adds the reminder. The answer
// must not call that a failure (the user would add it again), and its undo
// must take the reminder back once it has landed, also when pressed before.
TEST(VoiceSkillsReminders, ASlowAddIsStillBeingAddedAndUndoWaitsForIt) {
    // Both orders must end with an empty list, so one body runs both and differs only in when undo
    // is called.
    for (const bool undoBeforeItLands : {false, true}) {
        SCOPED_TRACE(undoBeforeItLands ? "undo pressed before it lands" : "undo pressed after it lands");
        SkillsRig rig;
        rig.grantCalendar();
        // Held writes stay unfinished until release(), which makes the store slower than any limit
        // without real waiting.
        rig.calendarService->holdWrites = true;
        // Never leave the store's worker held: the rig waits for it at the end.
        const std::shared_ptr<void> release(nullptr, [&rig](void*) { rig.calendarService->release(); });
        std::optional<VoiceAnswer> out;
        // A QCoro task starts at once and runs on after its handle is dropped, so the result is
        // handed over through the reference. The optional is declared first and has to outlive the
        // coroutine.
        auto drive = [](QCoro::Task<VoiceAnswer> t, std::optional<VoiceAnswer>& o) -> QCoro::Task<> {
            o = co_await std::move(t);
        };
        drive(rig.skills->answer(VoiceIntent::addReminder("call the bank", std::nullopt), "heard"), out);
        // The worker is held, so only the clock can end the wait.
        for (int i = 0; i < 1000 && !out; ++i) {
            // Each round gives the event loop up to 2 ms of real time and then moves the test
            // clock by 0.01 s. A thousand rounds allow about 10 s on that clock, and the loop
            // stops as soon as the answer is there.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            rig.clock->advance(0.01);
        }
        ASSERT_TRUE(out);
        EXPECT_EQ(out->text, "Still adding the reminder.");
        EXPECT_NE(out->tone, VoiceTone::bad);
        EXPECT_EQ(out->chips, (std::vector{VoiceChip::undo(), VoiceChip::open(ToolID::reminders)}));
        // Undo is offered although nothing has been stored yet, and it must be callable, since
        // both orders call it below.
        ASSERT_TRUE(out->undo);
        // At this point the write is still held, so there is no reminder to remove. The undo has
        // to be remembered until there is one.
        if (undoBeforeItLands) out->undo();

        // The order matters: the write is let go, the store finishes it, and then the event loop
        // runs whatever that left for this thread.
        rig.calendarService->release();
        rig.events->waitForIdle();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Only in this order is the landed reminder certain to be seen. With the early undo it may
        // already be gone again.
        if (!undoBeforeItLands) {
            {
                std::lock_guard lock(rig.calendarService->mutex);
                ASSERT_EQ(rig.calendarService->tasks.size(), 1u);
                EXPECT_EQ(rig.calendarService->tasks.front().title, "call the bank");
            }
            // The mutex was given back with the block above, so the removal can use the service.
            out->undo();
        }
        // The removal is work for the store too, so it needs its own wait before the list is read.
        rig.events->waitForIdle();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::lock_guard lock(rig.calendarService->mutex);
        EXPECT_TRUE(rig.calendarService->tasks.empty());
    }
}

// The slow add that fails in the end: the answer already said it was under
// way, so the failure is told afterwards. A success is not (the answer was
// right), nor is a failure after the user took it back.
TEST(VoiceSkillsReminders, ASlowAddThatFailsAfterTheAnswerIsTold) {
    // The same late answer is followed by both outcomes, so the only difference in what is flashed
    // comes from the write's result.
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "the write fails" : "the write succeeds");
        SkillsRig rig;
        rig.grantCalendar();
        rig.calendarService->holdWrites = true;
        // The failure is set up before the request but can only show once the held write is let
        // go, which is after the answer.
        rig.calendarService->failWrites = fails;
        // A shared_ptr with a null pointer still runs its deleter, so this works as a scope guard.
        // It is declared after the rig and therefore runs before the rig is destroyed, also when
        // an ASSERT leaves the test early. On a full run release() is called a second time here.
        const std::shared_ptr<void> release(nullptr, [&rig](void*) { rig.calendarService->release(); });
        std::optional<VoiceAnswer> out;
        auto drive = [](QCoro::Task<VoiceAnswer> t, std::optional<VoiceAnswer>& o) -> QCoro::Task<> {
            o = co_await std::move(t);
        };
        drive(rig.skills->answer(VoiceIntent::addReminder("renew the passport", std::nullopt), "heard"), out);
        for (int i = 0; i < 1000 && !out; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            rig.clock->advance(0.01);
        }
        ASSERT_TRUE(out);
        // Without this answer the test would say nothing about a late failure, so a mismatch ends
        // it here.
        ASSERT_EQ(out->text, "Still adding the reminder.");
        // While the outcome is open, nothing may be flashed.
        EXPECT_TRUE(rig.flashes.isEmpty());
        rig.calendarService->release();
        rig.events->waitForIdle();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The whole list is compared, so a failure must be told exactly once and a success not at
        // all.
        EXPECT_EQ(rig.flashes, fails ? QStringList{"Couldn't add the reminder"} : QStringList{});
    }
}

// Here writes are not held, so the failure is known in time to be the answer itself.
TEST(VoiceSkillsReminders, AFailedWriteSaysSoWithoutUndo) {
    SkillsRig rig;
    rig.grantCalendar();
    rig.calendarService->failWrites = true;
    const VoiceAnswer answer = rig.ask(VoiceIntent::addReminder("send the deck", std::nullopt));
    EXPECT_EQ(answer.text, "Couldn't add the reminder.");
    EXPECT_EQ(answer.tone, VoiceTone::bad);
    // Nothing was stored, so there is nothing to take back.
    EXPECT_FALSE(answer.undo);
    EXPECT_TRUE(rig.flashes.isEmpty()); // said once, in the answer
}

TEST(VoiceSkillsReminders, ListCountsOverdueAndShowsFiveRows) {
    SkillsRig rig;
    // Without a due time the field stays unset, which is how "Someday" becomes a reminder with no
    // date.
    auto task = [](const char* title, std::optional<double> dueFromNow) {
        RawReminder r;
        r.uid = title;
        r.title = title;
        if (dueFromNow) r.due = Date::fromUnix(SkillsRig::kStart + *dueFromNow);
        r.list = "Personal";
        return r;
    };
    // The tasks are given out of due order. Relative to Friday 08:00 they fall on Thursday 06:00,
    // today 07:00, Saturday 00:00, Saturday 00:30, today 11:00 and Tuesday 08:00, and the last has
    // no due time. Sorted, Call mum moves ahead of Midnight, and Book dentist and Someday fall
    // outside the five rows.
    rig.calendarService->tasks = {task("Pay rent", -26 * kHour), task("Water plants", -kHour),
                                  task("Midnight", 16 * kHour),  task("Half past", 16.5 * kHour),
                                  task("Call mum", 3 * kHour),   task("Book dentist", 4 * 24 * kHour),
                                  task("Someday", std::nullopt)};
    rig.grantCalendar();
    const VoiceAnswer answer = rig.ask(VoiceIntent::bare(VoiceIntent::Case::listReminders));
    // The sentence counts all seven reminders, not just the rows. The two due before 08:00 make up
    // the overdue count and bring the warning tone.
    EXPECT_EQ(answer.text, "7 reminders. First: Pay rent.");
    EXPECT_EQ(answer.detail, "2 overdue");
    EXPECT_EQ(answer.tone, VoiceTone::warning);
    ASSERT_EQ(rowTitles(answer).size(), 5u);
    const auto& rows = *answer.card.rowList();
    EXPECT_EQ(rows[0].symbol, "exclamationmark.circle");
    // Row 2 is Call mum, the first that is not overdue, so the symbol changes there.
    EXPECT_EQ(rows[2].symbol, "circle");
    EXPECT_EQ(rows[0].subtitle, "Yesterday at 6:00\u202fAM \u00b7 Personal");
    EXPECT_EQ(rows[3].subtitle, "Tomorrow \u00b7 Personal"); // due at midnight: a day without a time
    EXPECT_EQ(rows[4].subtitle, "Tomorrow at 12:30\u202fAM \u00b7 Personal");

    // A second rig has access but no tasks, which must read as a clear list and not as a problem.
    SkillsRig clear;
    clear.grantCalendar();
    EXPECT_EQ(clear.ask(VoiceIntent::bare(VoiceIntent::Case::listReminders)).text, "Your list is clear.");
}

// A calendar service that stops answering is no empty calendar; once it is
// back, the next request reads it again.
TEST(VoiceSkillsCalendar, AServiceThatDoesNotAnswerIsSaidAndTriedAgain) {
    struct Case {
        const char* name;
        VoiceIntent intent;
        QString unavailable;
        QString back;
    };
    // Each request has one text for the outage and one for the recovery. The standup at 08:05
    // serves both calendar questions.
    const std::vector<Case> cases = {
        {"next", VoiceIntent::bare(VoiceIntent::Case::calendarNext), "Your calendar isn't available.",
         "Next: Standup in 5 minutes."},
        {"today", VoiceIntent::calendarDay(QuorvelKit::VoiceDay::today), "Your calendar isn't available.",
         "One more today: Standup at 8:05\u202fAM."},
        {"reminders", VoiceIntent::bare(VoiceIntent::Case::listReminders), "Reminders aren't available.",
         "One reminder: Pay rent."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkillsRig rig;
        rig.calendarService->rawEvents = {event("Standup", 5 * kMinute, 15 * kMinute)};
        rig.calendarService->tasks = {
            RawReminder{"rent", "Pay rent", std::nullopt, "Personal", std::nullopt}};
        rig.grantCalendar();
        // Access is granted before the service goes down, so the answer must name the missing
        // service and not missing access.
        rig.calendarService->up = false;
        const VoiceAnswer down = rig.ask(c.intent);
        EXPECT_EQ(down.text, c.unavailable);
        EXPECT_EQ(down.detail, "No calendar service is running.");
        EXPECT_EQ(down.tone, VoiceTone::warning);
        // The same rig asks again with no time passing on its clock, so a remembered failure or an
        // empty result kept from the outage would show up here.
        rig.calendarService->up = true;
        EXPECT_EQ(rig.ask(c.intent).text, c.back);
    }
}
