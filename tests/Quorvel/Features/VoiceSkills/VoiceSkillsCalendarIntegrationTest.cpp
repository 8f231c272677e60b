// The calendar and reminder skills against the real Evolution Data Server on
// the harness's private bus, through the real event store and calendar
// service: requests are read by the parser, events and tasks are written
// with libecal as another calendar program would, and what a skill adds
// lands in the task list. The user lives in New York; it is Friday
// 15 January 2027, 10:15. The clock is virtual, so the skills' own limits
// never race the service; every wait on the service is bounded in real time.
#include "tests/Quorvel/Features/VoiceSkills/EdsBook.h"
#include "tests/Quorvel/Features/VoiceSkills/FigureStoresFixture.h"

#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/CalendarService.h"
#include "Quorvel/Platform/PortedEventStore.h"

#include "QuorvelKit/Voice/VoiceParser.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Quorvel;
using namespace QuorvelTest;
using QuorvelKit::Date;
using QuorvelKit::ToolID;

namespace {

// Used both to build the test's own times and to create the calendar service, because the expected
// wall-clock strings hold only while the two agree. New York is UTC-5 in January, six hours behind
// Berlin.
constexpr const char* kZone = "America/New_York";
// Real seconds any one answer may take while the service starts or works.
constexpr int kServiceWait = 30000;

// Built on first use, which already happens while kNow below is being initialised.
const QuorvelKit::Calendar& zone() {
    static const QuorvelKit::Calendar calendar(kZone);
    return calendar;
}

// A local time in January 2027 in the user's zone.
Date jan(int day, int hour = 0, int minute = 0, int second = 0) {
    // The result is dereferenced unchecked, so the arguments must name a local time that exists.
    // New York has no clock change in January, so every hour of a real day does.
    return *zone().date({2027, 1, day, hour, minute, second});
}

// The virtual clock starts here and the parser takes it as its present moment, so "tomorrow" means
// 16 January to both.
const Date kNow = jan(15, 10, 15);

// Both ends are written in UTC, so the item needs no zone definition: jan(15, 10) goes out as
// 15:00 UTC. `extra` lands directly before END:VEVENT and must therefore be empty or hold whole
// property lines, each with its own CRLF.
std::string timed(const std::string& uid, const std::string& title, Date start, Date end,
                  const std::string& extra = {}) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + title + "\r\nDTSTART:" + EdsBook::utcStamp(start) +
           "\r\nDTEND:" + EdsBook::utcStamp(end) + "\r\n" + extra + "END:VEVENT\r\n";
}

// `first` and `after` are dates as iCalendar writes them (20270116); the
// end date is exclusive.
std::string allDay(const std::string& uid, const std::string& title, const std::string& first,
                   const std::string& after) {
    // With 20270114 and 20270117 the event covers three days, the 14th, 15th and 16th. VALUE=DATE
    // keeps it free of any zone.
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + title + "\r\nDTSTART;VALUE=DATE:" + first +
           "\r\nDTEND;VALUE=DATE:" + after + "\r\nEND:VEVENT\r\n";
}

// `dueLine` must be empty or a complete line ending in CRLF, as dueAt and dueOn return it; STATUS
// follows it immediately.
std::string task(const std::string& uid, const std::string& title, const std::string& dueLine = {},
                 const char* status = "NEEDS-ACTION") {
    return "BEGIN:VTODO\r\nUID:" + uid + "\r\nSUMMARY:" + title + "\r\n" + dueLine + "STATUS:" + status +
           "\r\nEND:VTODO\r\n";
}

// A due moment, which the reminder skill counts as overdue once the clock has passed it: 9:30
// today is overdue at 10:15, 17:00 is not.
std::string dueAt(Date moment) {
    return "DUE:" + EdsBook::utcStamp(moment) + "\r\n";
}
// A due date without a time. The expectations below treat such a task as overdue on the day
// itself, not first on the day after.
std::string dueOn(const char* date) {
    return std::string("DUE;VALUE=DATE:") + date + "\r\n";
}

// "title | subtitle" of each row, the way the card shows them.
std::vector<std::string> rows(const VoiceAnswer& answer) {
    // A card without a row list gives an empty vector, the same as a list without rows. A missing
    // subtitle still leaves the separator, so such a row reads "title | " with a trailing space.
    std::vector<std::string> out;
    if (const auto* list = answer.card.rowList())
        for (const auto& row : *list)
            out.push_back(
                (row.title + QStringLiteral(" | ") + row.subtitle.value_or(QString())).toStdString());
    return out;
}

// A row without a symbol gives an empty string instead of being skipped, so each position still
// matches the same position in rows().
std::vector<std::string> symbols(const VoiceAnswer& answer) {
    std::vector<std::string> out;
    if (const auto* list = answer.card.rowList())
        for (const auto& row : *list)
            out.push_back(row.symbol.value_or(QString()).toStdString());
    return out;
}

// Keeps "no value" distinct from an empty string, and gives gtest a type it can compare and print.
std::optional<std::string> text(const std::optional<QString>& s) {
    if (!s) return std::nullopt;
    return s->toStdString();
}

// The answer of a request, waited for in real time. Work due now on the
// virtual clock runs at every turn (the waits hand values over that way);
// time itself moves by at most `allowance` seconds, in small steps.
VoiceAnswer answerOf(QCoro::Task<VoiceAnswer> task, VirtualClock& clock, double allowance = 0) {
    // Filled in by the coroutine below and polled by the wait. It stays empty until the answer has
    // arrived.
    std::optional<VoiceAnswer> out;
    // The task and the result slot are parameters, not captures: a coroutine keeps its parameters
    // in its own frame across suspension, while a lambda's captures stay in the lambda object.
    auto drive = [](QCoro::Task<VoiceAnswer> t, std::optional<VoiceAnswer>& o) -> QCoro::Task<> {
        o = co_await std::move(t);
    };
    // A QCoro task starts running when it is called, so the returned handle need not be kept, and
    // an answer that never suspends is in `out` before the first turn.
    drive(std::move(task), out);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // With no allowance the step is zero, and advancing by zero still runs the work that
            // is due. With 0.5 the clock moves about ten turns of 0.05 and then stands still;
            // taking the minimum keeps the allowance from going below zero.
            const double step = std::min(0.05, allowance);
            allowance -= step;
            clock.advance(step);
            return out.has_value();
        },
        kServiceWait))
        << "no answer from the service";
    // After a timeout the failure is already recorded. Returning a recognisable text lets the
    // caller's comparisons go on and fail in turn instead of reading an empty optional.
    return out ? std::move(*out) : VoiceAnswer(QStringLiteral("(no answer)"));
}

// The skills over the event store over the desktop's calendar service,
// with the user's consent already given (or not).
struct EdsSkills {
    // The order matters: the virtual clock is installed before anything that may read the time is
    // built, and the consent is in the defaults before the store that is handed them exists.
    explicit EdsSkills(bool consent = true) {
        clock = std::make_shared<VirtualClock>(kNow);
        Clock::install(clock);
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
        // Without consent the keys stay unset, which is the state of a user who was never asked.
        // The defaults file lies in a fresh temporary directory, so no grant carries over from an
        // earlier rig.
        if (consent) {
            defaults->set(QString::fromLatin1(PortedEventStore::kCalendarConsentKey),
                          QStringLiteral("granted"));
            defaults->set(QString::fromLatin1(PortedEventStore::kRemindersConsentKey),
                          QStringLiteral("granted"));
        }
        store = std::make_unique<PortedEventStore>(
            std::shared_ptr<CalendarService>(CalendarService::desktop(kZone)), *defaults);
        // The callback captures `this` and looks the store up on every call, so the rig has to
        // stay at its address and the store has to outlive the skills.
        skills = std::make_unique<VoiceSkills>(
            VoiceSkillStores{.events = [this]() -> PortedEventStore& { return *store; }},
            VoiceSkills::Environment{
                .fullName = [] { return QStringLiteral("Ada"); },
                .calendar = [] { return zone(); },
            });
    }
    // The skills go first because their callback dereferences the store. The store then finishes
    // its outstanding work while it and the virtual clock still exist, and only after that is the
    // clock uninstalled.
    ~EdsSkills() {
        skills.reset();
        store->waitForIdle();
        store.reset();
        Clock::install(nullptr);
    }

    // Parses the request and answers it as one step. No allowance is passed, so the clock stays at
    // kNow and several questions to one rig all see the same moment.
    VoiceAnswer ask(const char* request) {
        const auto intent = QuorvelKit::VoiceParser::parse(request, {kNow, zone(), {}, std::nullopt});
        return answerOf(skills->answer(intent, QString::fromUtf8(request)), *clock);
    }

    // Declared first so that it is destroyed last, after the defaults whose file lies inside it.
    QTemporaryDir dir;
    // Shared because it is both installed as the process's clock and moved by hand while an answer
    // is awaited.
    std::shared_ptr<VirtualClock> clock;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<PortedEventStore> store;
    std::unique_ptr<VoiceSkills> skills;
};

// Gives each test a connection to the service. The table-driven tests open the book again for
// every case and count on starting without the previous case's items.
struct VoiceSkillsCalendarIntegration : ::testing::Test {
    EdsBook book;
    // A fatal assertion here makes gtest skip the test body, so no test runs against a service
    // that did not open.
    void SetUp() override { ASSERT_TRUE(book.open()); }
    // Writes past the event store, directly to the service. The tests call it before they build
    // the rig, so the items are there for the store's first read.
    void seedEvents(const std::vector<std::string>& items) {
        for (const auto& ical : items)
            book.add(book.events, ical);
    }
    void seedTasks(const std::vector<std::string>& items) {
        for (const auto& ical : items)
            book.add(book.tasks, ical);
    }
};

// Ends in CRLF because it is passed as `extra` to timed(). The query part has to reach the Join
// link unchanged.
const std::string kZoomLocation = "LOCATION:https://us02web.zoom.us/j/812345?pwd=x\r\n";
// The form of TZID that libical gives its built-in New York zone. The recurring events are written
// with it, and the due lines of added reminders are expected to carry it.
const std::string kNyTzid = "/freeassociation.sourceforge.net/America/New_York";

} // namespace

// Checks which event is named, how near it is said to be and when a Join link is offered. All-day
// events do not count as next, and the search looks seven days ahead.
TEST_F(VoiceSkillsCalendarIntegration, WhatComesNext) {
    // `join` without a value means that no Join chip may appear, not that its absence goes
    // unchecked.
    struct Case {
        const char* name;
        std::vector<std::string> events;
        std::string text;
        std::optional<std::string> detail;
        std::vector<std::string> rows;
        VoiceTone tone;
        std::optional<std::string> join;
    };
    // The window from 10:15 on the 15th closes at 10:15 on the 22nd, so planning at 10:16 is one
    // minute too late. An event five minutes off takes the headline from the running meeting and
    // turns the tone to warning. Rows stop at four, which drops Drinks. The daily series runs from
    // the 11th to the 20th; with the 15th excluded, the 16th to the 19th fill the rows. Berlin's
    // 18:00 is noon here, and the weekly series of Monday the 4th next falls on the 18th.
    const std::vector<Case> cases = {
        {"an empty calendar",
         {},
         "Nothing on your calendar this week.",
         std::nullopt,
         {},
         VoiceTone::neutral,
         std::nullopt},
        {"only all-day events, one of them three days long",
         {allDay("holiday", "Holiday", "20270118", "20270119"),
          allDay("conf", "Conference", "20270114", "20270117")},
         "Nothing on your calendar this week.",
         std::nullopt,
         {},
         VoiceTone::neutral,
         std::nullopt},
        {"in a meeting with a call link, nothing after it for a week",
         {timed("review", "Design review", jan(15, 10), jan(15, 11), kZoomLocation),
          timed("far", "Quarterly planning", jan(22, 10, 16), jan(22, 11))},
         "Now: Design review, until 11:00\u202fAM.",
         "Nothing after it in the next 7 days.",
         {"Design review | Now \u00b7 until 11:00\u202fAM"},
         VoiceTone::neutral,
         "https://us02web.zoom.us/j/812345?pwd=x"},
        {"in a meeting, the standup in five minutes, more later",
         {timed("review", "Design review", jan(15, 10), jan(15, 11)),
          timed("standup", "Standup", jan(15, 10, 20), jan(15, 10, 35),
                "DESCRIPTION:Join at https://meet.google.com/abc-defg-hij\r\n"),
          timed("lunch", "Lunch", jan(15, 12, 30), jan(15, 13, 30)),
          timed("retro", "Retro", jan(15, 15), jan(15, 16)),
          timed("drinks", "Drinks", jan(15, 18), jan(15, 20))},
         "Next: Standup in 5 minutes.",
         "Now: Design review until 11:00\u202fAM",
         {"Design review | Now \u00b7 until 11:00\u202fAM", "Standup | In 5 min",
          "Lunch | 12:30\u202fPM \u2013 1:30\u202fPM", "Retro | 3:00\u202fPM \u2013 4:00\u202fPM"},
         VoiceTone::warning,
         "https://meet.google.com/abc-defg-hij"},
        {"the next event thirty seconds away",
         {timed("standup", "Standup", jan(15, 10, 15, 30), jan(15, 10, 30))},
         "Next: Standup starting now.",
         "At 10:15\u202fAM",
         {"Standup | In a moment"},
         VoiceTone::warning,
         std::nullopt},
        {"an event that ended, the next two hours away",
         {timed("early", "Breakfast", jan(15, 8), jan(15, 9)),
          timed("lunch", "Lunch", jan(15, 12, 30), jan(15, 13))},
         "Next: Lunch today at 12:30\u202fPM.",
         std::nullopt,
         {"Lunch | 12:30\u202fPM \u2013 1:00\u202fPM"},
         VoiceTone::neutral,
         std::nullopt},
        {"an event another program wrote in Berlin time",
         {"BEGIN:VEVENT\r\nUID:berlin\r\nSUMMARY:Berlin "
          "call\r\nDTSTART;TZID=Europe/Berlin:20270115T180000\r\n"
          "DTEND;TZID=Europe/Berlin:20270115T183000\r\nEND:VEVENT\r\n"},
         "Next: Berlin call today at 12:00\u202fPM.",
         std::nullopt,
         {"Berlin call | 12:00\u202fPM \u2013 12:30\u202fPM"},
         VoiceTone::neutral,
         std::nullopt},
        {"a weekly series begun last week: its next occurrence",
         {"BEGIN:VEVENT\r\nUID:weekly\r\nSUMMARY:Weekly sync\r\nDTSTART;TZID=" + kNyTzid +
          ":20270104T090000\r\nDTEND;TZID=" + kNyTzid +
          ":20270104T093000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\nEND:VEVENT\r\n"},
         "Next: Weekly sync on Monday at 9:00\u202fAM.",
         std::nullopt,
         {"Weekly sync | On Monday \u00b7 9:00\u202fAM \u2013 9:30\u202fAM"},
         VoiceTone::neutral,
         std::nullopt},
        {"a daily standup with today's occurrence taken out",
         {"BEGIN:VEVENT\r\nUID:daily\r\nSUMMARY:Standup\r\nDTSTART;TZID=" + kNyTzid +
          ":20270111T102000\r\nDTEND;TZID=" + kNyTzid +
          ":20270111T103000\r\nRRULE:FREQ=DAILY;COUNT=10\r\nEXDATE;TZID=" + kNyTzid +
          ":20270115T102000\r\nEND:VEVENT\r\n"},
         "Next: Standup tomorrow at 10:20\u202fAM.",
         std::nullopt,
         {"Standup | Tomorrow \u00b7 10:20\u202fAM \u2013 10:30\u202fAM",
          "Standup | On Sunday \u00b7 10:20\u202fAM \u2013 10:30\u202fAM",
          "Standup | On Monday \u00b7 10:20\u202fAM \u2013 10:30\u202fAM",
          "Standup | On Tuesday \u00b7 10:20\u202fAM \u2013 10:30\u202fAM"},
         VoiceTone::neutral,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(book.open());
        seedEvents(c.events);
        // Built anew for each case, after the seeding, so no store holds events read for an
        // earlier case.
        EdsSkills rig;
        const VoiceAnswer answer = rig.ask("what's next on my calendar");
        EXPECT_EQ(answer.text.toStdString(), c.text);
        EXPECT_EQ(text(answer.detail), c.detail);
        EXPECT_EQ(rows(answer), c.rows);
        EXPECT_EQ(answer.tone, c.tone);
        EXPECT_EQ(answer.tool, ToolID::calendar);
        // The list is compared whole and in order: Join comes before the chip that opens the
        // calendar, and an extra chip fails as well.
        std::vector<VoiceChip> chips;
        if (c.join)
            chips.push_back(VoiceChip::link(QStringLiteral("Join"), QUrl(QString::fromStdString(*c.join))));
        chips.push_back(VoiceChip::open(ToolID::calendar));
        EXPECT_EQ(answer.chips, chips);
    }
}

// An event belongs to a day if it overlaps the span from that midnight to the next, with the end
// left out. The deploy from 23:00 to 1:00 counts for today, while one that ends exactly at
// midnight does not count for tomorrow.
TEST_F(VoiceSkillsCalendarIntegration, WhatIsOnADay) {
    struct Case {
        const char* name;
        const char* request;
        std::vector<std::string> events;
        std::string text;
        std::optional<std::string> detail;
        std::vector<std::string> rows;
    };
    // Yesterday's late deploy ran past midnight into today.
    const std::string lateDeploy = timed("deploy", "Late deploy", jan(14, 23), jan(15, 1));
    // At 10:15 the deploy, Breakfast and Gym until 10:00 are over, hence "3 events earlier today".
    // With the conference running, Lunch and Gym at 18:00 make three events left, yet the sentence
    // names Lunch because it is the first with a time. Payday's exclusive end is the 16th, so
    // tomorrow has Holiday, Standup and Review. The night shift from 22:00 to 6:00 reaches into
    // tomorrow and is listed with its real start.
    const std::vector<Case> cases = {
        {"today, everything over, one of it from last night",
         "what's on my calendar today",
         {lateDeploy, timed("early", "Breakfast", jan(15, 8), jan(15, 9)),
          timed("gym", "Gym", jan(15, 9), jan(15, 10))},
         "No more events today.",
         "3 events earlier today",
         {}},
        {"today, nothing at all",
         "what's on my calendar today",
         {timed("tomorrow", "Standup", jan(16, 9), jan(16, 9, 15))},
         "Nothing on your calendar today.",
         std::nullopt,
         {}},
        {"today, nothing; tomorrow's holiday starts as today's span ends",
         "what's on my calendar today",
         {allDay("holiday", "Holiday", "20270116", "20270117")},
         "Nothing on your calendar today.",
         std::nullopt,
         {}},
        {"today, one meeting left; tomorrow's holiday is not today's",
         "what's on my calendar today",
         {timed("lunch", "Lunch", jan(15, 12, 30), jan(15, 13, 30)),
          allDay("holiday", "Holiday", "20270116", "20270117")},
         "One more today: Lunch at 12:30\u202fPM.",
         std::nullopt,
         {"Lunch | 12:30\u202fPM \u2013 1:30\u202fPM"}},
        {"today, a running conference and what is left",
         "what's on my calendar today",
         {allDay("conf", "Conference", "20270114", "20270117"),
          timed("early", "Breakfast", jan(15, 8), jan(15, 9)),
          timed("lunch", "Lunch", jan(15, 12, 30), jan(15, 13, 30), kZoomLocation),
          timed("gym", "Gym", jan(15, 18), jan(15, 19))},
         "3 more events today, first Lunch at 12:30\u202fPM.",
         "All day: Conference",
         {"Conference | Yesterday \u00b7 All day", "Lunch | 12:30\u202fPM \u2013 1:30\u202fPM",
          "Gym | 6:00\u202fPM \u2013 7:00\u202fPM"}},
        {"tomorrow, a holiday and two meetings; today's all-day event stops at midnight",
         "what's on my calendar tomorrow",
         {allDay("today", "Payday", "20270115", "20270116"),
          allDay("holiday", "Holiday", "20270116", "20270117"),
          timed("standup", "Standup", jan(16, 9), jan(16, 9, 15)),
          timed("review", "Review", jan(16, 11), jan(16, 12)),
          timed("ends", "Ends at midnight", jan(15, 22), jan(16, 0))},
         "3 events tomorrow, first Standup at 9:00\u202fAM.",
         "All day: Holiday",
         {"Holiday | Tomorrow \u00b7 All day", "Standup | Tomorrow \u00b7 9:00\u202fAM \u2013 9:15\u202fAM",
          "Review | Tomorrow \u00b7 11:00\u202fAM \u2013 12:00\u202fPM"}},
        {"tomorrow, only a holiday",
         "what's on my calendar tomorrow",
         {allDay("holiday", "Holiday", "20270116", "20270117")},
         "One event tomorrow: Holiday (all day).",
         "All day: Holiday",
         {"Holiday | Tomorrow \u00b7 All day"}},
        {"tomorrow, one event that starts tonight",
         "what's on my calendar tomorrow",
         {timed("night", "Night shift", jan(15, 22), jan(16, 6))},
         "One event tomorrow: Night shift at 10:00\u202fPM.",
         std::nullopt,
         {"Night shift | 10:00\u202fPM \u2013 6:00\u202fAM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(book.open());
        seedEvents(c.events);
        EdsSkills rig;
        const VoiceAnswer answer = rig.ask(c.request);
        EXPECT_EQ(answer.text.toStdString(), c.text);
        EXPECT_EQ(text(answer.detail), c.detail);
        EXPECT_EQ(rows(answer), c.rows);
        // An answer with rows stays up longer, 10 seconds against 6, since there is more to read.
        EXPECT_EQ(answer.seconds, c.rows.empty() ? 6 : 10);
    }
}

TEST_F(VoiceSkillsCalendarIntegration, OpenRemindersFromTheTaskList) {
    // Read once after SetUp has opened the book. The cases build it into their subtitles, so the
    // later opens must keep the same list name.
    const std::string list = book.taskListName;
    // `symbols` runs parallel to `rows`: entry n is the icon of row n.
    struct Case {
        const char* name;
        std::vector<std::string> tasks;
        std::string text;
        std::optional<std::string> detail;
        std::vector<std::string> rows;
        std::vector<std::string> symbols;
        VoiceTone tone;
    };
    // Of eight tasks the completed one is left out, which gives seven. Rent (the 14th), the plants
    // (the 15th, date only) and the 9:30 call are overdue at 10:15, so three rows carry the
    // warning icon. Rows go by due time and stop at five; the March task and the undated one are
    // counted but not shown. Berlin's 18:00 again reads as noon.
    const std::vector<Case> cases = {
        {"nothing open, one done",
         {task("done", "Already done", dueOn("20270110"), "COMPLETED")},
         "Your list is clear.",
         std::nullopt,
         {},
         {},
         VoiceTone::neutral},
        {"one without a due date",
         {task("mum", "Call Mum")},
         "One reminder: Call Mum.",
         std::nullopt,
         {"Call Mum | " + list},
         {"circle"},
         VoiceTone::neutral},
        {"one due in another zone",
         {task("berlin", "Call Berlin", "DUE;TZID=Europe/Berlin:20270115T180000\r\n")},
         "One reminder: Call Berlin.",
         std::nullopt,
         {"Call Berlin | Today at 12:00\u202fPM \u00b7 " + list},
         {"circle"},
         VoiceTone::neutral},
        {"seven open, three of them overdue, one done",
         {task("later", "Renew the passport before it runs out in March", dueOn("20270301")),
          task("undated", "Read the lease"), task("done", "Already done", dueOn("20270110"), "COMPLETED"),
          task("rent", "Pay rent", dueOn("20270114")), task("today", "Water the plants", dueOn("20270115")),
          task("call", "Call the landlord", dueAt(jan(15, 9, 30))),
          task("evening", "Book the table", dueAt(jan(15, 17))),
          task("midnight", "Take out the bins", dueAt(jan(16, 0, 30)))},
         "7 reminders. First: Pay rent.",
         "3 overdue",
         {"Pay rent | Yesterday \u00b7 " + list, "Water the plants | Today \u00b7 " + list,
          "Call the landlord | Today at 9:30\u202fAM \u00b7 " + list,
          "Book the table | Today at 5:00\u202fPM \u00b7 " + list,
          "Take out the bins | Tomorrow at 12:30\u202fAM \u00b7 " + list},
         {"exclamationmark.circle", "exclamationmark.circle", "exclamationmark.circle", "circle", "circle"},
         VoiceTone::warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(book.open());
        seedTasks(c.tasks);
        EdsSkills rig;
        const VoiceAnswer answer = rig.ask("what's on my reminders list");
        EXPECT_EQ(answer.text.toStdString(), c.text);
        EXPECT_EQ(text(answer.detail), c.detail);
        EXPECT_EQ(rows(answer), c.rows);
        EXPECT_EQ(symbols(answer), c.symbols);
        EXPECT_EQ(answer.tone, c.tone);
        // The chip to open the list is expected even when nothing is open.
        EXPECT_EQ(answer.chips, std::vector{VoiceChip::open(ToolID::reminders)});
    }
}

// Follows one reminder from the spoken request through the stored task to its removal, reading the
// list directly from the service so that the store's own view cannot hide a lost write.
TEST_F(VoiceSkillsCalendarIntegration, AddedReminderLandsInTheTaskListAndUndoTakesOnlyItBack) {
    struct Case {
        const char* name;
        const char* request;
        std::string text;
        std::optional<std::string> subtitle;
        // What the stored task's due line must hold; none: no due line.
        std::optional<std::string> due;
        // Expected only for a due time. A day alone gives no moment to ring at, so such a task is
        // stored without an alarm.
        bool alarm;
    };
    // Tomorrow at 9 am is stored as local time with the zone, 20270116T090000, not converted to
    // UTC. A day alone becomes a plain date. Sunday is the 17th, two days after Friday.
    const std::vector<Case> cases = {
        {"a day and a time", "remind me to call the dentist tomorrow at 9 am",
         "Reminder set for tomorrow at 9:00\u202fAM.", "Tomorrow at 9:00\u202fAM",
         "DUE;TZID=" + kNyTzid + ":20270116T090000", true},
        {"a day only", "new reminder pay rent tomorrow", "Reminder set for tomorrow.", "Tomorrow",
         "DUE;VALUE=DATE:20270116", false},
        // The sentence names a later day once; the row keeps the day words.
        {"a weekday two days ahead", "remind me to water the plants on sunday at 9 am",
         "Reminder set for Sunday at 9:00\u202fAM.", "On Sunday at 9:00\u202fAM",
         "DUE;TZID=" + kNyTzid + ":20270117T090000", true},
        {"no due", "remind me about the rent", "Added to Reminders.", std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(book.open());
        // A task that was there before, so that an undo reaching too far would show.
        book.add(book.tasks, task("before", "Already there"));
        EdsSkills rig;
        const VoiceAnswer answer = rig.ask(c.request);
        EXPECT_EQ(answer.text.toStdString(), c.text);
        // Fatal, because the next line reads the first row.
        ASSERT_EQ(rows(answer).size(), 1u);
        EXPECT_EQ(text(answer.card.rowList()->front().subtitle), c.subtitle);
        EXPECT_EQ(answer.tone, VoiceTone::good);
        EXPECT_EQ(answer.chips, (std::vector{VoiceChip::undo(), VoiceChip::open(ToolID::reminders)}));
        // Fatal, because the undo is called further down, and calling an empty function would
        // throw.
        ASSERT_TRUE(answer.undo);

        // Read without waiting for the store first: once the answer is out, the task must already
        // have reached the service.
        auto stored = book.all(book.tasks);
        ASSERT_EQ(stored.size(), 2u);
        // The new task's uid is not known beforehand and the order of the list is not assumed, so
        // the added one is whichever is not "before".
        const auto added = stored[0].first == "before" ? stored[1] : stored[0];
        // Taken from the card, so the check is that the stored title matches the one the user was
        // shown.
        const std::string title = answer.card.rowList()->front().title.toStdString();
        EXPECT_NE(added.second.find("SUMMARY:" + title), std::string::npos) << added.second;
        if (c.due)
            EXPECT_NE(added.second.find(*c.due), std::string::npos) << added.second;
        else
            EXPECT_EQ(added.second.find("DUE"), std::string::npos) << added.second;
        // Compares two truth values, so an alarm that should not be there fails just as a missing
        // one does.
        EXPECT_EQ(added.second.find("BEGIN:VALARM") != std::string::npos, c.alarm) << added.second;

        // Another program adds a task meanwhile; undo removes only ours.
        book.add(book.tasks, task("meanwhile", "Added elsewhere"));
        // Undo returns without an answer to await, so the wait for the idle store has to come
        // before the list is read again.
        answer.undo();
        rig.store->waitForIdle();
        std::vector<std::string> left;
        for (const auto& [uid, ical] : book.all(book.tasks))
            left.push_back(uid);
        // Sorted because the listing order is not part of what is checked.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"before", "meanwhile"}));
        EXPECT_EQ(answer.undoneText, QStringLiteral("Reminder removed."));
    }
}

// Both lists hold something, so a read that ignored the missing consent would change the answers
// instead of passing as an empty calendar.
TEST_F(VoiceSkillsCalendarIntegration, WithoutConsentNothingIsReadOrWritten) {
    seedEvents({timed("standup", "Standup", jan(15, 10, 20), jan(15, 10, 35))});
    seedTasks({task("mum", "Call Mum")});
    // One rig serves all three requests, so a refusal must not open the way for the next one.
    EdsSkills rig(false);
    const VoiceAnswer next = rig.ask("what's next on my calendar");
    EXPECT_EQ(next.text, QStringLiteral("Calendar access is off."));
    EXPECT_EQ(next.tone, VoiceTone::warning);
    const VoiceAnswer list = rig.ask("what's on my reminders list");
    EXPECT_EQ(list.text, QStringLiteral("Halvo needs access to Reminders."));
    const VoiceAnswer add = rig.ask("remind me to call the dentist tomorrow at 9 am");
    EXPECT_EQ(add.text, QStringLiteral("Halvo needs access to Reminders."));
    // Nothing was added, so there is nothing to take back.
    EXPECT_FALSE(add.undo);
    // The one task left is the seeded one. Reading the service directly shows that the refused
    // reminder was not written either.
    EXPECT_EQ(book.all(book.tasks).size(), 1u);
}

// The briefing's calendar line: what is left of today, read from the
// service within the briefing's budget. No sales, limits or weather are set
// up, so the calendar row is the card's only row.
TEST_F(VoiceSkillsCalendarIntegration, BriefingNamesWhatIsLeftOfToday) {
    // `row` is in the form rows() gives, title and subtitle. `value` is a separate field of the
    // row and is checked on its own.
    struct Case {
        const char* name;
        std::vector<std::string> events;
        std::string text;
        std::string row;
        std::optional<std::string> value;
    };
    // The sentence shortens a long title while the row keeps it whole, and the running meeting is
    // named rather than the all-day conference. In the second case Breakfast is over and Standup
    // is tomorrow, so Lunch and Gym make "2 today". With everything over, the row has no subtitle
    // and ends after the separator.
    const std::vector<Case> cases = {
        {"in a meeting, a conference all day beside it",
         {allDay("conf", "Conference", "20270114", "20270117"),
          timed("review", "Design review with the platform team", jan(15, 10), jan(15, 10, 30))},
         "Good morning. You're in Design review with the… until 10:30 AM.",
         "Design review with the platform team | Now, until 10:30 AM",
         std::nullopt},
        {"two left, one over",
         {timed("early", "Breakfast", jan(15, 8), jan(15, 9)),
          timed("lunch", "Lunch", jan(15, 12, 30), jan(15, 13, 30)),
          timed("gym", "Gym", jan(15, 18), jan(15, 19)),
          timed("tomorrow", "Standup", jan(16, 9), jan(16, 9, 15))},
         "Good morning. First up: Lunch at 12:30 PM.",
         "Lunch | 12:30 PM",
         "2 today"},
        {"everything over",
         {timed("early", "Breakfast", jan(15, 8), jan(15, 9))},
         "Good morning. Here's your day.",
         "No more meetings today | ",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(book.open());
        seedEvents(c.events);
        // Set up by hand instead of through EdsSkills, because the briefing draws on more stores
        // than the calendar. The clock is again installed before any of them is built.
        auto clock = std::make_shared<VirtualClock>(kNow);
        Clock::install(clock);
        {
            // Destroyed at the end of the inner block, after the skills declared below it and
            // before the virtual clock is uninstalled.
            VoiceFigureTest::FigureStores stores;
            // Consent goes into the same defaults that the new event store receives, and before
            // that store is built. Reminders are not granted here.
            stores.defaults->set(QString::fromLatin1(PortedEventStore::kCalendarConsentKey),
                                 QStringLiteral("granted"));
            // Lets the fixture's own event store finish its work before the assignment below
            // destroys it.
            stores.events->waitForIdle();
            stores.events = std::make_unique<PortedEventStore>(
                std::shared_ptr<CalendarService>(CalendarService::desktop(kZone)), *stores.defaults);
            // The table is taken after the swap, so the skills are set up with the store that
            // talks to the real service.
            VoiceSkills skills(stores.table(),
                               VoiceSkills::Environment{.fullName = [] { return QStringLiteral("Ada"); },
                                                        .calendar = [] { return zone(); }});
            // Half a second lets the wait for the AI limits run out; the
            // calendar keeps the rest of the budget however slow the service.
            const VoiceAnswer answer =
                answerOf(skills.answer(QuorvelKit::VoiceIntent::bare(QuorvelKit::VoiceIntent::Case::briefing),
                                       QString()),
                         *clock, 0.5);
            EXPECT_EQ(answer.text.toStdString(), c.text);
            // The whole list is compared, so a row from another part of the briefing fails the
            // case.
            EXPECT_EQ(rows(answer), std::vector<std::string>{c.row});
            const auto* list = answer.card.rowList();
            // Guards the reads of the first row below, which would be undefined on a missing or
            // empty list.
            ASSERT_TRUE(list && !list->empty());
            EXPECT_EQ(text(list->front().value), c.value);
            EXPECT_EQ(list->front().tool, ToolID::calendar);
        }
        // Done once the stores are gone, so none of them is torn down under a different clock from
        // the one it ran on.
        Clock::install(nullptr);
    }
}
