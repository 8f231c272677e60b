/*
 * Turns raw calendar entries into sorted events, reminders, day dots and a month window, and
 * checks how reminders are judged overdue and worded. Times come from Unix seconds or from `at`
 * with a named zone, and the current time is passed in, so the results don't depend on the
 * machine's clock or zone. Lists are mostly compared as ids in sequence, which pins the order as
 * well as the membership. Day boundaries are the main theme: a day runs from local midnight up to,
 * but not including, the next one.
 */
#include "QuorvelKit/Calendar/CalendarItems.h"
#include "tests/support/TestTimes.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

using QuorvelTest::at;

namespace {
// Sets just what the day, span and dot tests look at and leaves the other fields at their
// defaults. Start and end are not compared, so a test can build a zero-length event by passing the
// same date twice.
CalendarEvent event(std::string id, Date start, Date end, Rgb color = kCalendarGray) {
    CalendarEvent e;
    e.id = std::move(id);
    e.start = start;
    e.end = end;
    e.color = color;
    return e;
}
} // namespace

TEST(CalendarItems, OccurrenceIdsAndFallbacks) {
    // The id joins the event's own id and its start in Unix seconds, so two occurrences of one
    // repeating event differ. A whole second still carries a decimal part: 1700000000 is written
    // as 1700000000.0.
    EXPECT_EQ(CalendarItems::occurrenceId("abc", Date::fromUnix(1700000000)), "abc1700000000.0");
    EXPECT_EQ(CalendarItems::occurrenceId("abc", Date::fromUnix(1700000000.5)), "abc1700000000.5");

    // Title and colour stay unset here, so this entry shows the fallbacks: "Untitled event" and
    // kCalendarGray.
    RawEvent a;
    a.uid = "x";
    a.start = Date::fromUnix(200);
    a.end = Date::fromUnix(300);
    RawEvent b;
    b.uid = "y";
    b.title = "";
    b.start = Date::fromUnix(100);
    b.end = Date::fromUnix(150);
    b.color = Rgb::fromHex(0x336699);
    // A web address that is no meeting link. The link expected below comes from the notes, without
    // the full stop that ends the sentence.
    b.location = "https://example.com";
    b.notes = "Join https://meet.google.com/abc-defg-hij.";
    // The copy shares its start of 200 with `a` but ends earlier, at 250 instead of 300. It must
    // still follow `a`, so the end time doesn't break ties.
    RawEvent c = a;
    c.title = "Weekly";
    c.end = Date::fromUnix(250);
    const auto events = CalendarItems::events({a, b, c});
    // Indexing below needs three entries, hence ASSERT. Sorting by start puts `b` (100) before `a`
    // and `c` (both 200), although `b` was passed second.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].id, "y100.0");
    EXPECT_EQ(events[0].title, "");
    EXPECT_EQ(events[0].color, Rgb::fromHex(0x336699));
    EXPECT_EQ(events[0].link, "https://meet.google.com/abc-defg-hij");
    EXPECT_EQ(events[1].title, "Untitled event"); // equal starts keep their order
    EXPECT_EQ(events[1].color, kCalendarGray);
    EXPECT_EQ(events[2].title, "Weekly");
    EXPECT_FALSE(events[1].link);
}

TEST(CalendarItems, RemindersSortByDueWithUndatedLast) {
    const auto h = [](int hour) { return Date::fromUnix(hour * 3600.0); };
    const auto list = CalendarItems::reminders({{"a", "ten", h(10), "Work", {}},
                                                {"b", std::nullopt, std::nullopt, "", {}},
                                                {"c", "nine", h(9), "Home", Rgb::fromHex(0xFF9500)},
                                                {"d", "undated", std::nullopt, "Work", {}}});
    std::vector<std::string> ids;
    for (const auto& r : list)
        ids.push_back(r.id);
    // The 9 o'clock reminder comes before the 10 o'clock one, then the undated `b` and `d` follow
    // in the order they were passed. That makes index 2 the entry without title and colour, whose
    // fallbacks are checked next.
    EXPECT_EQ(ids, (std::vector<std::string>{"c", "a", "b", "d"}));
    EXPECT_EQ(list[2].title, "Untitled reminder");
    EXPECT_EQ(list[2].color, kCalendarGray);
}

TEST(CalendarItems, EventsOfADayAreThoseThatOverlapIt) {
    const Calendar cal("UTC");
    const Date day = at(cal, 2026, 3, 5), next = at(cal, 2026, 3, 6);
    // Each event probes one edge of 5 March: ending as it begins, starting as it ends, having no
    // length at its midnight, spanning it whole, and running out of it into the next day.
    const std::vector<CalendarEvent> events = {
        event("endsAtMidnight", at(cal, 2026, 3, 4, 22), day),
        event("startsNextMidnight", next, next.adding(3600)),
        event("zeroAtMidnight", day, day),
        event("multiDay", at(cal, 2026, 3, 3, 9), at(cal, 2026, 3, 7, 9)),
        event("overnight", at(cal, 2026, 3, 5, 22), at(cal, 2026, 3, 6, 2)),
    };
    std::vector<std::string> ids;
    // The day is named by a moment inside it, 50,000 seconds or 13:53:20 after midnight, so
    // eventsOn has to find the day's bounds itself.
    for (const auto& e : CalendarItems::eventsOn(events, day.adding(50'000), cal))
        ids.push_back(e.id);
    // An event that ends at the day's first instant is left out, and so is the zero-length one at
    // that midnight.
    EXPECT_EQ(ids, (std::vector<std::string>{"multiDay", "overnight"}));
    ids.clear();
    for (const auto& e : CalendarItems::eventsOn(events, next, cal))
        ids.push_back(e.id);
    // The result keeps the order of the input and isn't sorted: multiDay began on 3 March, yet it
    // stays behind startsNextMidnight.
    EXPECT_EQ(ids, (std::vector<std::string>{"startsNextMidnight", "multiDay", "overnight"}));
}

TEST(CalendarItems, OverlappingKeepsOnlyWhatTouchesTheInsideOfTheSpan) {
    const Calendar cal("UTC");
    const Date from = at(cal, 2026, 3, 5), to = at(cal, 2026, 3, 6);
    const std::vector<CalendarEvent> events = {
        event("endsAtStart", at(cal, 2026, 3, 4, 23), from),
        event("allDayNext", to, at(cal, 2026, 3, 7)),
        event("instantAtStart", from, from),
        event("instantAtEnd", to, to),
        event("inside", at(cal, 2026, 3, 5, 9), at(cal, 2026, 3, 5, 10)),
        event("overnightIn", at(cal, 2026, 3, 4, 22), at(cal, 2026, 3, 5, 1)),
        event("overnightOut", at(cal, 2026, 3, 5, 23), at(cal, 2026, 3, 6, 1)),
        event("covers", at(cal, 2026, 3, 1), at(cal, 2026, 3, 9)),
    };
    std::vector<std::string> ids;
    for (const auto& e : CalendarItems::overlapping(events, from, to))
        ids.push_back(e.id);
    // Touching an edge is not enough, so endsAtStart and allDayNext are missing. Instants follow a
    // half-open span: one at `from` counts and one at `to` doesn't. This differs from eventsOn,
    // which drops a zero-length event at the day's midnight.
    EXPECT_EQ(
        ids, (std::vector<std::string>{"instantAtStart", "inside", "overnightIn", "overnightOut", "covers"}));
}

TEST(CalendarItems, MonthWindowStepsCalendarDaysAcrossDaylightSaving) {
    const Calendar cal("Europe/Berlin");
    // April's window starts on 25 March (before the change) and ends on
    // 8 May: both at local midnight.
    const auto w = CalendarItems::monthWindow(at(cal, 2026, 4, 17, 15), cal);
    // Seven calendar days before 1 April. Subtracting 7 × 86,400 seconds instead would give 23:00
    // on 24 March, because one of those days has only 23 hours.
    EXPECT_EQ(w.start, at(cal, 2026, 3, 25));
    // Seven days past 1 May, the first day after the month.
    EXPECT_EQ(w.end, at(cal, 2026, 5, 8));
}

TEST(CalendarItems, EventDotsTakeTheFirstThreeColoursPerDay) {
    const Calendar cal("UTC");
    const Rgb red = Rgb::fromHex(0xFF0000), green = Rgb::fromHex(0x00FF00), blue = Rgb::fromHex(0x0000FF),
              black = Rgb::fromHex(0);
    const Date d5 = at(cal, 2026, 3, 5), d6 = at(cal, 2026, 3, 6);
    const std::vector<CalendarEvent> events = {
        event("a", d5.adding(3600), d5.adding(7200), red),
        event("b", d5.adding(7200), d5.adding(9000), green),
        event("c", at(cal, 2026, 3, 5, 22), at(cal, 2026, 3, 6, 2), blue), // marks both days
        event("d", d5.adding(50'000), d5.adding(51'000), black),           // a fourth adds nothing
        event("e", at(cal, 2026, 3, 6, 20), at(cal, 2026, 3, 7), red),     // ends at midnight
        event("f", at(cal, 2026, 3, 9), at(cal, 2026, 3, 9), green),       // zero length at midnight
        event("g", at(cal, 2026, 4, 1), at(cal, 2026, 7, 1), blue),        // longer than 45 days
    };
    const auto dots = CalendarItems::eventDots(events, cal);
    // The map is keyed by the Unix seconds of the day's local midnight, so lookups must use
    // exactly that instant. Colours stand in the order of the events.
    EXPECT_EQ(dots.at(d5.unixSeconds), (std::vector<Rgb>{red, green, blue}));
    // Blue comes first because `c`, which runs over from the 5th, precedes `e` in the list.
    EXPECT_EQ(dots.at(d6.unixSeconds), (std::vector<Rgb>{blue, red}));
    EXPECT_FALSE(dots.contains(at(cal, 2026, 3, 7).unixSeconds));
    EXPECT_FALSE(dots.contains(at(cal, 2026, 3, 9).unixSeconds));
    // An event marks at most 45 days, counting its first: 1 April is day 1, 1 May is day 31, so 15
    // May is day 45.
    EXPECT_TRUE(dots.contains(at(cal, 2026, 5, 15).unixSeconds));  // day 45
    EXPECT_FALSE(dots.contains(at(cal, 2026, 5, 16).unixSeconds)); // day 46
}

TEST(ReminderDue, OverdueAndLabels) {
    const Calendar cal("UTC", 1, "en_US");
    const Date now = at(cal, 2026, 3, 5, 12);
    const struct {
        Date due;
        bool overdue;
        const char* text;
    } cases[] = {
        {at(cal, 2026, 3, 5), false, "Today"},
        {at(cal, 2026, 3, 4), true, "Yesterday"},
        {at(cal, 2026, 3, 6), false, "Tomorrow"},
        {now.adding(-60), true, "Today 11:59\u202FAM"},
        {now.adding(3600), false, "Today 1:00\u202FPM"},
        {at(cal, 2026, 3, 5, 0, 30), true, "Today 12:30\u202FAM"},
        {at(cal, 2026, 3, 18, 16), false, "Mar 18 4:00\u202FPM"},
        {at(cal, 2027, 1, 2), false, "Jan 2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReminderDue::isOverdue(c.due, now, cal), c.overdue) << c.text;
        EXPECT_EQ(ReminderDue::text(c.due, now, cal), c.text);
    }
    // Without a due date there is nothing to miss.
    EXPECT_FALSE(ReminderDue::isOverdue(std::nullopt, now, cal));
    // A date-only reminder due today becomes overdue only once the next day begins.
    EXPECT_FALSE(ReminderDue::isOverdue(at(cal, 2026, 3, 5), at(cal, 2026, 3, 5, 23, 59), cal));
    EXPECT_TRUE(ReminderDue::isOverdue(at(cal, 2026, 3, 5), at(cal, 2026, 3, 6), cal));
}

TEST(ReminderDue, LegendListsDistinctNamedListsInOrder) {
    std::vector<CalendarReminder> list;
    for (const char* name : {"Work", "", "Home", "Work", "Errands", "Books", "Garden"})
        list.push_back({name, "t", std::nullopt, name, kCalendarGray});
    std::vector<std::string> names;
    for (const auto& [name, colour] : ReminderDue::listLegend(list))
        names.push_back(name);
    // The repeated "Work" appears once, at the place where it was first met, and the names are not
    // sorted.
    EXPECT_EQ(names, (std::vector<std::string>{"Work", "Home", "Errands", "Books", "Garden"}));
}
