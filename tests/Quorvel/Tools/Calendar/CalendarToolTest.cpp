/*
 * Checks the Calendar tool, the Today card and the Join button against a fake calendar service and
 * a virtual clock. One store stands between the service and the widgets: a test changes the
 * service, the access or the shown month, calls settle() to let the store finish, and then reads
 * the widgets. A second fixture adds animation frames stepped by hand, so that movements can be
 * examined halfway. The tour test also saves pictures under each look, and it passes through the
 * access states in a fixed order.
 */
#include "Quorvel/Tools/Calendar/CalendarEventRow.h"
#include "Quorvel/Tools/Calendar/CalendarTool.h"
#include "Quorvel/Tools/Calendar/TodayCard.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "tests/support/FakeCalendarService.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/TimeToolsTour.h"
#include "tests/support/TestTimes.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QLineF>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;
using namespace Quorvel::Testing;
using Access = PortedEventStore::Access;
using QuorvelKit::Date;
using QuorvelTest::utcTime;

namespace {

// Builds one event for the fake service. The colour is written as 0xRRGGBB, so 0x0A84FF is read
// back further down as QColor(0x0A, 0x84, 0xFF). Call links go into the notes; an event without
// notes gets no Join button in these tests.
QuorvelKit::RawEvent raw(const char* uid, const char* title, Date start, Date end, std::uint32_t colour,
                         std::optional<std::string> notes = std::nullopt, bool allDay = false) {
    QuorvelKit::RawEvent e;
    e.uid = uid;
    e.title = title;
    e.start = start;
    e.end = end;
    e.color = QuorvelKit::Rgb::fromHex(colour);
    e.notes = std::move(notes);
    e.allDay = allDay;
    return e;
}

// The store is built on a reference to the defaults, and the defaults on a file in the temporary
// folder. The members are declared in that order, so they are destroyed the other way round and
// none outlives what it uses.
struct CalendarToolTest : ::testing::Test {
    QTemporaryDir dir;
    // Five minutes before the standup at 10:00, which puts its call inside the join time while the
    // review's call at 15:00 is still far off.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>(utcTime(2026, 3, 5, 9, 55));
    std::unique_ptr<UserDefaults> defaults;
    std::shared_ptr<FakeCalendarService> service = std::make_shared<FakeCalendarService>();
    std::unique_ptr<PortedEventStore> store;

    void SetUp() override {
        Clock::install(clock);
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
        // The tests count on this spread: four events on the 5th, one on the 9th, none on the
        // 10th, and an all-day trip whose end, midnight of the 15th, is not part of it, so it
        // covers the 12th to the 14th. The standup and the review carry call links; the lunch and
        // the late call do not. Changing an entry changes the expected counts, dots and buttons.
        service->rawEvents = {
            raw("standup", "Team standup", utcTime(2026, 3, 5, 10), utcTime(2026, 3, 5, 10, 30), 0x0A84FF,
                "Join: https://meet.google.com/abc-defg-hij"),
            raw("lunch", "Lunch with Sam", utcTime(2026, 3, 5, 12, 30), utcTime(2026, 3, 5, 13, 30),
                0x30D158),
            raw("review", "Design review", utcTime(2026, 3, 5, 15), utcTime(2026, 3, 5, 16), 0xBF5AF2,
                "https://acme.zoom.us/j/998877"),
            raw("late", "Late call", utcTime(2026, 3, 5, 17), utcTime(2026, 3, 5, 17, 30), 0xFF9F0A),
            raw("trip", "Trip to Lisbon", utcTime(2026, 3, 12), utcTime(2026, 3, 15), 0xFF375F, std::nullopt,
                true),
            raw("gym", "Gym", utcTime(2026, 3, 9, 7), utcTime(2026, 3, 9, 8), 0x30D158),
        };
        store = std::make_unique<PortedEventStore>(service, *defaults);
    }
    void TearDown() override {
        // The store goes first, while the clock it was created under is still installed.
        store.reset();
        Clock::install(nullptr);
    }
    // Waits for the store's work and then advances the clock by nothing, so the time of day stays
    // as the test set it. Call it after a change to access, events or month and before reading a
    // widget.
    void settle() {
        store->waitForIdle();
        clock->advance(0);
    }
};

// The same calendar with animations on hand-stepped frames.
struct CalendarMotionTest : CalendarToolTest {
    // Not owned: the driver takes over the source in SetUp(), and the pointer is good only until
    // TearDown() installs another.
    SteppedFrames* frames = nullptr;
    void SetUp() override {
        CalendarToolTest::SetUp();
        auto source = std::make_unique<SteppedFrames>();
        // Taken before the source is moved into the driver, since the unique_ptr is empty
        // afterwards.
        frames = source.get();
        driver().setReduceMotion(false);
        driver().installFrameSource(std::move(source));
    }
    void TearDown() override {
        // The driver is shared by the whole process, so a test that turned Reduce Motion on would
        // otherwise change the tests after it. The next line replaces the stepped source for the
        // same reason, and frames must not be used from then on.
        driver().setReduceMotion(false);
        driver().installFrameSource(std::make_unique<ManualFrameSource>());
        CalendarToolTest::TearDown();
    }
    static AnimationDriver& driver() { return AnimationDriver::shared(); }
    // Lets the entrances wait out their stagger and land.
    void rest() {
        // Two times have to move: the clock for the wait before an entrance starts, then the
        // frames for the entrance itself.
        clock->advance(0.5);
        frames->run(3);
    }
    // The tool with calendar access given, shown and at rest.
    std::unique_ptr<CalendarTool> shownTool() {
        // Access is given before the tool is built, so the tool opens on the month and not on the
        // access panel. The tool uses the store, so it has to be gone before TearDown() resets the
        // store; a local in the test body is.
        store->requestCalendarAccess();
        settle();
        auto tool = std::make_unique<CalendarTool>(*store);
        tool->resize(640, 250);
        tool->show();
        settle();
        rest();
        return tool;
    }
};

} // namespace

// One tool goes through every state, so each panel has to replace the one before it without the
// tool being rebuilt.
TEST_F(CalendarToolTest, AccessPanelsThenCardsWithoutReopening) {
    CalendarTool tool(*store);
    tool.resize(640, 250);
    tool.show();
    settle();
    ASSERT_TRUE(tool.hero());
    EXPECT_EQ(tool.hero()->accessibleName(), QStringLiteral("Your month at a glance"));
    // Nothing may be read from the calendar before access is given, so the count is still zero
    // while the first panel shows.
    EXPECT_EQ(service->eventReads, 0);
    QuorvelTest::UserInput::click(tool.hero()->actionButton());
    settle();
    EXPECT_FALSE(tool.hero());
    ASSERT_TRUE(tool.monthCard());
    EXPECT_EQ(tool.rows().size(), 4u);

    store->denyCalendarAccess();
    settle();
    ASSERT_TRUE(tool.hero());
    EXPECT_EQ(tool.hero()->accessibleName(), QStringLiteral("Calendar access is off"));
    EXPECT_TRUE(tool.hero()->art() && static_cast<HeroGlyph*>(tool.hero()->art())->showsBadge());

    // Access is asked for again with the service down. The panel has to name the missing service
    // and not repeat the message about access being off.
    service->up = false;
    store->requestCalendarAccess();
    settle();
    ASSERT_TRUE(tool.hero());
    EXPECT_EQ(tool.hero()->accessibleName(), QStringLiteral("No calendar service"));
}

TEST_F(CalendarToolTest, MonthDotsDayListAndNavigation) {
    store->requestCalendarAccess();
    settle();
    CalendarTool tool(*store);
    tool.resize(640, 250);
    tool.show();
    settle();
    EXPECT_EQ(tool.monthTitle(), QStringLiteral("March 2026"));
    EXPECT_EQ(tool.dayHeading(), QStringLiteral("TODAY"));
    EXPECT_EQ(tool.countWord(), QStringLiteral("events"));
    EXPECT_TRUE(tool.isShowingToday());
    // Four events today: three dots, the earliest three colours.
    const auto dots = tool.dotsFor(utcTime(2026, 3, 5));
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_EQ(dots[0], QColor(0x0A, 0x84, 0xFF));
    EXPECT_EQ(tool.dotsFor(utcTime(2026, 3, 13)).size(), 1u); // each day of the trip
    EXPECT_TRUE(tool.dotsFor(utcTime(2026, 3, 15)).empty());  // ends at that midnight

    const auto rows = tool.rows();
    ASSERT_EQ(rows.size(), 4u);
    // 09:55: the standup's call is inside its join time.
    ASSERT_TRUE(rows[0]->joinButton());
    EXPECT_TRUE(rows[0]->joinButton()->showsCapsule());
    EXPECT_EQ(rows[0]->joinButton()->toolTip(), QStringLiteral("Join on Meet"));
    EXPECT_EQ(rows[0]->detail(), QStringLiteral("In 5 min \u00B7 Meet"));
    // The review has a link, so its button exists, but at 09:55 its start at 15:00 is hours away
    // and the capsule stays off. The lunch has no link and so no button at all.
    ASSERT_TRUE(rows[2]->joinButton());
    EXPECT_FALSE(rows[2]->joinButton()->showsCapsule());
    EXPECT_FALSE(rows[1]->joinButton());
    // Half past ten: nothing current; at the lunch it reads NOW.
    clock->setNow(utcTime(2026, 3, 5, 12, 45));
    // The new time is handed to each row directly. 12:45 lies within the lunch, 12:30 to 13:30,
    // and after the standup's end at 10:30, so one row gains its badge and the other loses its
    // button.
    for (auto* row : rows)
        row->setNow(clock->now());
    EXPECT_TRUE(rows[1]->showsNowBadge());
    EXPECT_FALSE(rows[0]->joinButton()); // the call has ended
    // Back to the fixture's time for the steps below; the rows fetched above are not read again.
    clock->setNow(utcTime(2026, 3, 5, 9, 55));

    // A day with one event; a free day.
    tool.select(utcTime(2026, 3, 9, 12));
    // The date passed in was noon on the 9th, so the time of day does not matter for selecting.
    // The count word also has to turn singular for this day's one event.
    EXPECT_EQ(tool.dayHeading(), QStringLiteral("MONDAY"));
    EXPECT_EQ(tool.dayTitle(), QStringLiteral("March 9"));
    EXPECT_EQ(tool.countWord(), QStringLiteral("event"));
    EXPECT_FALSE(tool.isShowingToday());
    tool.select(utcTime(2026, 3, 10));
    EXPECT_TRUE(tool.showsEmptyDay());
    EXPECT_EQ(tool.emptyMessage(), QStringLiteral("A free day."));

    // Clicking a day of the next month selects it without moving the month.
    const auto cells = tool.cells();
    // 31 March 2026 is a Tuesday, so the grid's last week runs on into April and its last cell
    // belongs to the next month. The assertion guards that, as the click would otherwise test
    // nothing.
    const int last = int(cells.size()) - 1;
    ASSERT_FALSE(cells[size_t(last)].inMonth);
    QuorvelTest::UserInput::click(tool.monthCard(), tool.cellRect(last).center().toPoint());
    EXPECT_EQ(tool.selected(), cells[size_t(last)].date);
    EXPECT_EQ(tool.monthTitle(), QStringLiteral("March 2026"));

    QuorvelTest::UserInput::click(tool.nextButton());
    settle();
    EXPECT_EQ(tool.direction(), 1);
    EXPECT_EQ(tool.monthTitle(), QStringLiteral("April 2026"));
    QuorvelTest::UserInput::click(tool.todayButton());
    settle();
    // Today lies before the April now shown, so the button counts as a move backwards and gives
    // -1, where the next button gave 1.
    EXPECT_EQ(tool.direction(), -1);
    EXPECT_EQ(tool.monthTitle(), QStringLiteral("March 2026"));
    EXPECT_TRUE(tool.isShowingToday());
}

// Each day cell says its full date, whether it has events and whether it
// is the selected one; Tab reaches the grid and the month's buttons, the
// arrows move the selected day and Page Down the month.
TEST_F(CalendarToolTest, DayCellsAreNamedAndTheGridAnswersTheKeyboard) {
    store->requestCalendarAccess();
    settle();
    CalendarTool tool(*store);
    tool.resize(640, 250);
    tool.show();
    tool.activateWindow();
    // Key presses and focusWidget() depend on the window being active, so the test stops here if
    // it does not become so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
    settle();

    // Finds a visible cell by the start of its spoken name, because the name may go on with ", has
    // events". Gives null when no cell matches.
    const auto named = [&](const QString& start) -> QWidget* {
        for (QWidget* w : tool.monthCard()->findChildren<QWidget*>())
            if (w->isVisible() && w->accessibleName().startsWith(start)) return w;
        return nullptr;
    };
    // This pointer is read again after the selection has moved away and back, so the same cell
    // widget has to stay in place while the month does not change.
    QWidget* today = named(QStringLiteral("Thursday, March 5, 2026"));
    ASSERT_TRUE(today);
    EXPECT_EQ(today->accessibleName(), QStringLiteral("Thursday, March 5, 2026, has events"));
    EXPECT_EQ(today->accessibleDescription(), QStringLiteral("selected"));
    QWidget* free = named(QStringLiteral("Tuesday, March 10, 2026"));
    ASSERT_TRUE(free);
    EXPECT_EQ(free->accessibleName(), QStringLiteral("Tuesday, March 10, 2026"));
    EXPECT_EQ(free->accessibleDescription(), QString());
    EXPECT_EQ(tool.todayButton()->accessibleName(), QStringLiteral("Today"));
    EXPECT_TRUE(QuorvelTest::UserInput::unreachableControls(&tool).isEmpty())
        << QuorvelTest::UserInput::unreachableControls(&tool).join("; ").toStdString();

    // Tab: the grid, then previous, Today and next.
    tool.setFocus();
    // At most eight Tabs: if the grid cannot be reached, the assertion below fails instead of the
    // loop running forever.
    for (int i = 0; i < 8 && QApplication::focusWidget() != tool.monthCard(); ++i)
        QuorvelTest::UserInput::key(&tool, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), tool.monthCard());
    struct Step {
        Qt::Key key;
        int day; // of March, selected after the key
    };
    // Starting from the 5th, Right adds a day (6), Down a week (13), Left takes a day (12) and Up
    // a week (5). The walk ends on today again, which the check after it relies on.
    for (const Step& step :
         {Step{Qt::Key_Right, 6}, Step{Qt::Key_Down, 13}, Step{Qt::Key_Left, 12}, Step{Qt::Key_Up, 5}}) {
        QuorvelTest::UserInput::key(&tool, step.key);
        EXPECT_EQ(tool.dayTitle(), QStringLiteral("March %1").arg(step.day));
    }
    EXPECT_EQ(today->accessibleDescription(), QStringLiteral("selected"));
    QuorvelTest::UserInput::key(&tool, Qt::Key_Right);
    EXPECT_EQ(today->accessibleDescription(), QString());
    EXPECT_EQ(named(QStringLiteral("Friday, March 6, 2026"))->accessibleDescription(),
              QStringLiteral("selected"));
    QuorvelTest::UserInput::key(&tool, Qt::Key_PageDown);
    settle();
    EXPECT_EQ(tool.monthTitle(), QStringLiteral("April 2026"));
    // The focus is still on the grid after Page Down, so the first Tab reaches the previous button
    // and the second reaches Today.
    QuorvelTest::UserInput::key(&tool, Qt::Key_Tab);
    QuorvelTest::UserInput::key(&tool, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), tool.todayButton());
    QuorvelTest::UserInput::key(&tool, Qt::Key_Space);
    settle();
    EXPECT_EQ(tool.monthTitle(), QStringLiteral("March 2026"));
    EXPECT_TRUE(tool.isShowingToday());
}

TEST_F(CalendarToolTest, TodayCardShowsTheNextTwoWithAJoinButtonInTime) {
    TodayCard card(*store);
    card.resize(170, 90);
    card.show();
    // Before access is given the card has no events and its caption says what to do.
    EXPECT_TRUE(card.shown().empty());
    EXPECT_EQ(card.caption(), QStringLiteral("Open to allow access."));
    store->requestCalendarAccess();
    settle();
    // The day has four events and the card takes the next two. Only the first has a Join button:
    // the standup is five minutes off and has a link, the lunch has none.
    ASSERT_EQ(card.shown().size(), 2u);
    EXPECT_EQ(card.shown()[0].title, "Team standup");
    EXPECT_EQ(card.shown()[1].title, "Lunch with Sam");
    ASSERT_TRUE(card.joinButtons()[0]);
    EXPECT_FALSE(card.joinButtons()[1]);
    // At 18:00 the last event, ending at 17:30, is over. The reload makes the card work out its
    // list again for the new time, and the empty list now gets a different caption from the one
    // for missing access.
    clock->setNow(utcTime(2026, 3, 5, 18));
    store->reloadEvents();
    settle();
    EXPECT_TRUE(card.shown().empty());
    EXPECT_EQ(card.caption(), QStringLiteral("No more events today"));
}

// The Calendar's month and Home's day are separate questions: paging the
// Calendar two months on must not empty the Today card, nor take its Join
// button, and the day is still there when the card refreshes on its own.
TEST_F(CalendarToolTest, TodayCardKeepsTodayWhileTheCalendarShowsAnotherMonth) {
    store->requestCalendarAccess();
    settle();
    CalendarTool tool(*store);
    tool.resize(640, 250);
    tool.show();
    // Card and tool share one store, so a month loaded for the tool could also replace what the
    // card reads.
    TodayCard card(*store);
    card.resize(170, 90);
    card.show();
    settle();
    ASSERT_EQ(card.shown().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        QuorvelTest::UserInput::click(tool.nextButton());
        settle();
    }
    ASSERT_EQ(tool.monthTitle(), QStringLiteral("May 2026"));
    EXPECT_TRUE(store->eventsOn(clock->now()).empty()); // the month shown holds none of today
    ASSERT_EQ(card.shown().size(), 2u);
    EXPECT_EQ(card.shown()[0].title, "Team standup");
    EXPECT_EQ(card.shown()[1].title, "Lunch with Sam");
    ASSERT_TRUE(card.joinButtons()[0]);
    EXPECT_TRUE(card.caption().isEmpty());
    // Home's refresh reloads while the Calendar still shows May.
    store->reloadEvents();
    settle();
    EXPECT_EQ(card.shown().size(), 2u);
}

TEST_F(CalendarToolTest, TodayCardTellsNoServiceFromNoAccess) {
    TodayCard card(*store);
    card.resize(170, 80);
    card.show();
    EXPECT_EQ(card.heading(), QStringLiteral("Calendar is off"));
    EXPECT_EQ(card.caption(), QStringLiteral("Open to allow access."));
    // Allowed, but nothing answers: not a matter of access.
    service->up = false;
    store->requestCalendarAccess();
    settle();
    // The request was made while the service was down, so the store reports unavailable, and the
    // card's wording has to follow that state.
    ASSERT_EQ(store->calendarAccess(), Access::unavailable);
    EXPECT_EQ(card.heading(), QStringLiteral("No calendar service"));
    EXPECT_EQ(card.caption(), QStringLiteral("Check Evolution Data Server."));
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        ASSERT_TRUE(saveTour(card, QStringLiteral("calendar"),
                             QStringLiteral("today-card-no-service-") + lookName(look)));
        // The card's text runs the heading and the caption together as one sentence after "Today",
        // so both are checked in one go.
        expectShows(card, {"Today\tNo calendar service. Check Evolution Data Server."},
                    "today-card-no-service");
    }
    // The service comes back: the card shows the day.
    service->up = true;
    // The store is asked again once the service is up, and the settle after it lets the events
    // arrive before the card is read.
    store->requestCalendarAccess();
    settle();
    EXPECT_TRUE(card.heading().isEmpty());
    EXPECT_EQ(card.shown().size(), 2u);
    store->denyCalendarAccess();
    settle();
    EXPECT_EQ(card.heading(), QStringLiteral("Calendar is off"));
}

// Two of these have a scheme that is not a web one and the third has none; open() has to report
// false for each.
TEST_F(CalendarToolTest, JoinOpensOnlyWebLinks) {
    EXPECT_FALSE(JoinButton::open(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(JoinButton::open(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(JoinButton::open(QStringLiteral("not a link")));
}

// Each look goes through the same sequence: access not yet asked for, denied, then given. Every
// tool and card lives in its own block, so none is left over when the access changes for the next
// picture.
TEST_F(CalendarToolTest, Tour) {
    TourMotion motion;
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        {
            CalendarTool tool(*store);
            tool.resize(640, 250);
            tool.show();
            settle();
            ASSERT_TRUE(tool.hero());
            ASSERT_TRUE(
                saveTour(tool, QStringLiteral("calendar"), QStringLiteral("access-") + lookName(look)));
            expectShows(tool, {"Your month at a glance", "Allow access"}, "access-" + lookName(look));
        }
        store->denyCalendarAccess();
        {
            CalendarTool tool(*store);
            tool.resize(640, 250);
            tool.show();
            settle();
            ASSERT_TRUE(saveTour(tool, QStringLiteral("calendar"), QStringLiteral("off-") + lookName(look)));
            expectShows(tool, {"Calendar access is off", "Turn on"}, "off-" + lookName(look));
        }
        store->requestCalendarAccess();
        settle();
        {
            CalendarTool tool(*store);
            tool.resize(640, 250);
            tool.show();
            settle();
            ASSERT_EQ(tool.rows().size(), 4u);
            ASSERT_TRUE(
                saveTour(tool, QStringLiteral("calendar"), QStringLiteral("filled-") + lookName(look)));
            expectShows(tool,
                        {"Team standup, In 4 min · Meet", "Join on Meet", "Lunch with Sam, 12:30",
                         "Join on Zoom", "Late call, 5:00"},
                        "filled-" + lookName(look));
            tool.select(utcTime(2026, 3, 10));
            tool.repaint();
            ASSERT_TRUE(
                saveTour(tool, QStringLiteral("calendar"), QStringLiteral("empty-day-") + lookName(look)));
            // The "0" is the count for the free day. The check after it makes sure that the rows
            // of the day shown before are gone and not merely covered.
            expectShows(tool, {"Previous month", "\n0\t"}, "empty-day-" + lookName(look));
            EXPECT_FALSE(shownTexts(tool).contains("Team standup")) << "another day's events";
        }
        {
            TodayCard card(*store);
            card.resize(170, 80);
            card.show();
            ASSERT_TRUE(
                saveTour(card, QStringLiteral("calendar"), QStringLiteral("today-card-") + lookName(look)));
            expectShows(card, {"Today\tTeam standup, Lunch with Sam", "Join on Meet"},
                        "today-card-" + lookName(look));
        }
        // Forgets the stored consent and has the store look again, so the next look starts from
        // the first access panel. Without this its first block would open on the month and find no
        // hero.
        defaults->remove(QString::fromLatin1(PortedEventStore::kCalendarConsentKey));
        store->refreshAccess();
    }
}

TEST_F(CalendarMotionTest, MonthsPushFromTheirSideAndTheRingGlides) {
    const auto shown = shownTool();
    CalendarTool& tool = *shown;
    // Nothing may be moving at the start, so that the later isTicking() checks speak only of the
    // movements begun here.
    ASSERT_FALSE(driver().isTicking());

    // The ring leaves today and glides to the 10th; the day card's body
    // rises 6 points into place while it fades in.
    const QPointF from = *tool.drawnRing();
    const auto cells = tool.cells();
    int tenth = 0;
    // Searches the grid for the cell of the 10th, comparing days in UTC as the test's dates are
    // made in UTC. The loop ends because March is shown and its grid holds that day.
    while (!QuorvelKit::Calendar("UTC").isSameDay(cells[size_t(tenth)].date, utcTime(2026, 3, 10)))
        ++tenth;
    tool.select(utcTime(2026, 3, 10));
    EXPECT_TRUE(tool.isSlidingRing());
    // No frame has run since the selection, so the ring is still where it was and the day's body
    // is at its starting offset and invisible.
    EXPECT_EQ(*tool.drawnRing(), from);
    EXPECT_DOUBLE_EQ(tool.dayBodyOffset(), 6);
    EXPECT_DOUBLE_EQ(tool.dayBodyOpacity(), 0);
    frames->run(0.08);
    const QPointF mid = *tool.drawnRing();
    const QPointF to = tool.cellRect(tenth).center();
    const double whole = QLineF(from, to).length();
    // Halfway, the ring has to be more than a point from its start and nearer to its goal than the
    // full distance. This proves movement without tying the test to a particular curve.
    EXPECT_GT(QLineF(from, mid).length(), 1);
    EXPECT_LT(QLineF(mid, to).length(), whole);
    EXPECT_GT(tool.dayBodyOpacity(), 0);
    EXPECT_LT(tool.dayBodyOffset(), 6);
    frames->run(2);
    EXPECT_FALSE(tool.isSlidingRing());
    EXPECT_LT(QLineF(*tool.drawnRing(), to).length(),
              4); // the ring's circle sits 3 points above the cell's centre
    // The ring's offset from the cell's centre is vertical only, so x has to match closely while
    // the distance above is allowed up to 4.
    EXPECT_NEAR(tool.drawnRing()->x(), to.x(), 0.01);
    EXPECT_DOUBLE_EQ(tool.dayBodyOffset(), 0);
    EXPECT_FALSE(driver().isTicking());

    // Forwards the new month comes from the trailing edge, back from the
    // leading edge; each push settles and the frames stop.
    const struct {
        Component* button;
        int direction;
        const char* title;
    } steps[] = {{tool.nextButton(), 1, "April 2026"}, {tool.previousButton(), -1, "March 2026"}};
    // Each push runs to its end before the next click, so the second step starts from a still
    // April grid and goes back to March.
    for (const auto& step : steps) {
        QuorvelTest::UserInput::click(step.button);
        settle();
        EXPECT_EQ(tool.monthTitle(), step.title);
        EXPECT_TRUE(tool.isPushingMonth());
        EXPECT_EQ(tool.pushDirection(), step.direction);
        frames->run(0.1);
        // Strictly between 0 and 1: a month that jumped, or a push that had not begun, would fail
        // here.
        EXPECT_GT(tool.pushProgress(), 0);
        EXPECT_LT(tool.pushProgress(), 1);
        frames->run(2);
        EXPECT_FALSE(tool.isPushingMonth());
        EXPECT_FALSE(driver().isTicking());
    }
    // Today while this month is shown keeps the grid: no push, today selected.
    QuorvelTest::UserInput::click(tool.todayButton());
    settle();
    EXPECT_FALSE(tool.isPushingMonth());
    EXPECT_TRUE(tool.isShowingToday());
    frames->run(2);

    // Reduce Motion: months and selections jump.
    driver().setReduceMotion(true);
    // No frames are run from here on, so every value has to be final as soon as the change is
    // made.
    QuorvelTest::UserInput::click(tool.nextButton());
    settle();
    EXPECT_FALSE(tool.isPushingMonth());
    tool.select(utcTime(2026, 4, 8));
    EXPECT_FALSE(tool.isSlidingRing());
    EXPECT_DOUBLE_EQ(tool.dayBodyOpacity(), 1);
    EXPECT_FALSE(driver().isTicking());
}

// Today's disc glows under the neon look; while the months push, the disc
// moves with its grid and keeps its blur.
TEST_F(CalendarMotionTest, TodaysGlowIsBlurredOnceWhileTheMonthsPush) {
    // In force before the tool is first shown, so no picture of the disc is made under another
    // look and then counted.
    Testing::LookGuard guard(ThemeStyle::neon);
    const auto shown = shownTool();
    CalendarTool& tool = *shown;
    // Forwards and then back, so the grid holding today leaves the view once and comes in once.
    for (Component* button : {tool.nextButton(), tool.previousButton()}) {
        QuorvelTest::UserInput::click(button);
        settle();
        ASSERT_TRUE(tool.isPushingMonth());
        // At most 40 frames of 1/60, about 0.67 seconds a push, ending early when the push does.
        // Painting after each step matters: blurring happens when the disc is painted, so a blur
        // made anew per frame would show up in the count.
        for (int frame = 0; frame < 40 && tool.isPushingMonth(); ++frame) {
            frames->advance(1.0 / 60);
            Testing::renderWidget(*tool.monthCard());
        }
    }
    Testing::renderWidget(*tool.monthCard());
    // The count covers every painting since the tool was made, both pushes included, so one blur
    // has to serve them all.
    EXPECT_EQ(tool.todayGlowRenders(), 1);
}

TEST_F(CalendarMotionTest, ABusyDayScrollsInsideItsCard) {
    std::vector<QuorvelKit::RawEvent> busy;
    static const char* ids[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    // Ten blocks of 45 minutes on the hour, the first at 08:00 and the last from 17:00 to 17:45,
    // so all of them fall on the 11th.
    for (int i = 0; i < 10; ++i)
        busy.push_back(
            raw(ids[i], "Block", utcTime(2026, 3, 11, 8 + i), utcTime(2026, 3, 11, 8 + i, 45), 0x0A84FF));
    service->rawEvents = busy;
    // A new store takes the place of the one from SetUp() and works from the replaced events. The
    // same service and defaults are used again.
    store = std::make_unique<PortedEventStore>(service, *defaults);
    store->requestCalendarAccess();
    settle();
    // Opens directly on the 11th, although the clock still says the 5th.
    CalendarTool tool(*store, utcTime(2026, 3, 11, 12));
    tool.resize(640, 250);
    tool.show();
    settle();
    rest();
    ASSERT_EQ(tool.rows().size(), 10u);
    QScrollArea* scroll = tool.dayScroll();
    ASSERT_TRUE(scroll);
    // The rows live inside the scroll area and reach beyond what it shows.
    EXPECT_TRUE(scroll->widget()->isAncestorOf(tool.rows().back()));
    EXPECT_LE(scroll->geometry().bottom(), tool.dayCard()->height());
    // A maximum above zero means that the rows are taller than the area, so there is something to
    // scroll. The scroll bar itself stays hidden by policy.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}
