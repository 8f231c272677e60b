/*
 * Drives the reminders tool over a fake calendar service and a clock fixed at noon UTC on 5 March
 * 2026. Tasks placed in the service are read by the store, which the tool turns into cards, or
 * into a panel when access is missing or the list is empty. The store works in the background, so
 * a test calls `settle()` after a change and before looking at the tool. The tests cover access,
 * counts and labels, ticking off with its delay and failure, and pictures in the different looks.
 */
#include "Quorvel/Tools/Reminders/ReminderCard.h"
#include "Quorvel/Tools/Reminders/RemindersTool.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "tests/support/FakeCalendarService.h"
#include "tests/support/TimeToolsTour.h"
#include "tests/support/TestTimes.h"
#include "tests/support/UserInput.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Quorvel;
using namespace Quorvel::Testing;
using Access = PortedEventStore::Access;
using QuorvelKit::Date;
using QuorvelTest::utcTime;

namespace {

// The tools are locals of the test bodies, so they are gone before TearDown drops the store they
// refer to.
struct RemindersToolTest : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>(utcTime(2026, 3, 5, 12));
    std::unique_ptr<UserDefaults> defaults;
    std::shared_ptr<FakeCalendarService> service = std::make_shared<FakeCalendarService>();
    std::unique_ptr<PortedEventStore> store;
    LiveStatus live;

    void SetUp() override {
        // Comes before the store is built, so that the store starts out on virtual time.
        Clock::install(clock);
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
        const auto work = QuorvelKit::Rgb::fromHex(0x0A84FF), home = QuorvelKit::Rgb::fromHex(0xFF9F0A);
        // The dates are set against noon: "call" at 11:59 is one minute late, while "milk" carries
        // midnight of the same day, which stands for a date without a time and so is not overdue.
        service->tasks = {
            {"milk", "Buy milk", utcTime(2026, 3, 5), "Home", home},                  // today, date only
            {"rent", "Pay rent", utcTime(2026, 3, 4), "Home", home},                  // yesterday: overdue
            {"call", "Call the landlord", utcTime(2026, 3, 5, 11, 59), "Work", work}, // a minute ago
            {"slides", "Finish the slides", utcTime(2026, 3, 6, 16), "Work", work},   // tomorrow
            {"books", "Return library books", std::nullopt, "Errands", std::nullopt}, // undated
            {"plant", "Water the plants", std::nullopt, "", std::nullopt},
        };
        store = std::make_unique<PortedEventStore>(service, *defaults);
    }
    void TearDown() override {
        // The store goes while the virtual clock is still installed and while the defaults it was
        // given still exist.
        store.reset();
        Clock::install(nullptr);
    }
    // The order matters: first the store's background work finishes, then a step of zero seconds
    // gives what is due at this instant its turn without moving the time.
    void settle() {
        store->waitForIdle();
        clock->advance(0);
    }
    // Looks the card up afresh on each call and gives null when there is none, which the tests use
    // to see that a reminder has left.
    ReminderCard* card(RemindersTool& tool, const char* id) {
        for (auto* c : tool.cards())
            if (c->reminder().id == id) return c;
        return nullptr;
    }
};

} // namespace

TEST_F(RemindersToolTest, PanelsFollowAccessAndAnEmptyList) {
    RemindersTool tool(*store, live);
    tool.resize(640, 250);
    tool.show();
    settle();
    ASSERT_TRUE(tool.panel());
    EXPECT_EQ(tool.panel()->accessibleName(), QStringLiteral("Your reminders, one tap from done"));
    QuorvelTest::UserInput::click(tool.panel()->actionButton());
    settle();
    EXPECT_FALSE(tool.panel());
    EXPECT_EQ(tool.cards().size(), 6u);

    {
        // The store may be reading the tasks on another thread, so the fake's list is changed
        // under its mutex.
        std::lock_guard lock(service->mutex);
        service->tasks.clear();
    }
    // Changing the fake's list does not reach the store by itself; it has to be told to read
    // again.
    store->reloadReminders();
    settle();
    ASSERT_TRUE(tool.panel());
    EXPECT_EQ(tool.panel()->accessibleName(), QStringLiteral("All done"));
    ASSERT_TRUE(tool.panel()->secondaryButton());
    // Counted just before the click, so the check is for exactly one more read. The spin count
    // stays at 0 because this is the panel's button, not the refresh button.
    const int reads = service->taskReads;
    QuorvelTest::UserInput::click(tool.panel()->secondaryButton());
    settle();
    EXPECT_EQ(service->taskReads, reads + 1);
    EXPECT_EQ(tool.refreshSpins(), 0);

    // The list is still empty here, so both panels would fit; the one about access wins.
    store->denyRemindersAccess();
    settle();
    ASSERT_TRUE(tool.panel());
    EXPECT_EQ(tool.panel()->accessibleName(), QStringLiteral("Reminders access is off"));
}

TEST_F(RemindersToolTest, CountsLabelsAndLegend) {
    // Access is granted before the tool is built, so it opens on the cards, not on the panel that
    // asks.
    store->requestRemindersAccess();
    settle();
    RemindersTool tool(*store, live);
    tool.resize(640, 250);
    tool.show();
    settle();
    EXPECT_EQ(tool.openCount(), 6);
    // "rent" from yesterday and "call" from a minute ago.
    EXPECT_EQ(tool.overdueCount(), 2);
    EXPECT_EQ(card(tool, "milk")->due(), QStringLiteral("Today"));
    EXPECT_FALSE(card(tool, "milk")->isOverdue());
    EXPECT_EQ(card(tool, "rent")->due(), QStringLiteral("Yesterday"));
    EXPECT_TRUE(card(tool, "call")->isOverdue());
    // The time and PM are joined by a narrow no-break space, so an ordinary space here would not
    // match.
    EXPECT_EQ(card(tool, "slides")->due(), QStringLiteral("Tomorrow 4:00\u202FPM"));
    EXPECT_FALSE(card(tool, "books")->due());
    std::vector<QString> names;
    for (const auto& [name, colour] : tool.legend())
        names.push_back(name);
    // Six reminders give three entries: Home and Work occur twice but are listed once, and the
    // empty list name of "plant" adds none.
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Home"), QStringLiteral("Work"),
                                           QStringLiteral("Errands")}));
    // Hover raises an open card's fill; an overdue card keeps its red.
    EXPECT_EQ(card(tool, "rent")->fillColor(), Theme::withOpacity(Palette::down(), 0.08));
}

TEST_F(RemindersToolTest, TickOffCompletesLaterAndAFailureComesBack) {
    store->requestRemindersAccess();
    settle();
    RemindersTool tool(*store, live);
    tool.resize(640, 250);
    tool.show();
    settle();
    QuorvelTest::UserInput::click(card(tool, "rent"));
    // The tick shows at once: the counts drop from 6 to 5 and from 2 to 1 while the card is still
    // there, disabled so that a second click cannot complete it again.
    EXPECT_TRUE(card(tool, "rent")->isDone());
    EXPECT_FALSE(card(tool, "rent")->isEnabled());
    EXPECT_EQ(tool.openCount(), 5);
    EXPECT_EQ(tool.overdueCount(), 1);
    // The card is still there after 0.74 s and gone after 0.76 s. The open count stays at 5, as
    // the tick has already been subtracted.
    clock->advance(0.74);
    settle();
    EXPECT_TRUE(card(tool, "rent"));
    clock->advance(0.02);
    settle();
    EXPECT_FALSE(card(tool, "rent"));
    EXPECT_EQ(tool.openCount(), 5);

    service->failWrites = true;
    QStringList flashes;
    QObject::connect(&live, &LiveStatus::flashChanged, [&] {
        // The signal can also come when there is no flash to show, so just the ones with a text
        // are collected.
        if (live.flash()) flashes << *live.flash();
    });
    QuorvelTest::UserInput::click(card(tool, "milk"));
    // Exactly 0.75 s is enough for the write to be tried. It fails, so the card returns unticked
    // and the open count is back at 5.
    clock->advance(0.75);
    settle();
    EXPECT_EQ(flashes, QStringList{QStringLiteral("Couldn't update the reminder")});
    ASSERT_TRUE(card(tool, "milk"));
    EXPECT_FALSE(card(tool, "milk")->isDone());
    EXPECT_EQ(tool.openCount(), 5);

    QuorvelTest::UserInput::click(tool.refreshButton());
    QuorvelTest::UserInput::click(tool.refreshButton());
    EXPECT_EQ(tool.refreshSpins(), 2);
}

TEST_F(RemindersToolTest, Tour) {
    TourMotion motion;
    // Each look passes through four states of one shared store: not asked, denied, filled and all
    // done. A new tool is built for each picture, and the end of the loop restores the start.
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        {
            RemindersTool tool(*store, live);
            tool.resize(640, 250);
            tool.show();
            settle();
            ASSERT_TRUE(
                saveTour(tool, QStringLiteral("reminders"), QStringLiteral("access-") + lookName(look)));
            EXPECT_TRUE(shownTexts(tool).contains(QStringLiteral("Your reminders, one tap from done")))
                << shownTexts(tool).toStdString();
        }
        store->denyRemindersAccess();
        {
            RemindersTool tool(*store, live);
            tool.resize(640, 250);
            tool.show();
            settle();
            ASSERT_TRUE(saveTour(tool, QStringLiteral("reminders"), QStringLiteral("off-") + lookName(look)));
            EXPECT_TRUE(shownTexts(tool).contains(QStringLiteral("Reminders access is off")))
                << shownTexts(tool).toStdString();
        }
        store->requestRemindersAccess();
        settle();
        {
            RemindersTool tool(*store, live);
            tool.resize(640, 250);
            tool.show();
            settle();
            // One reminder is ticked so that the picture shows a done card beside the open ones.
            QuorvelTest::UserInput::click(card(tool, "milk"));
            tool.repaint();
            ASSERT_TRUE(
                saveTour(tool, QStringLiteral("reminders"), QStringLiteral("filled-") + lookName(look)));
            EXPECT_TRUE(shownTexts(tool).contains(QStringLiteral("Buy milk\tMarks the reminder as done")))
                << shownTexts(tool).toStdString();
            // One second is past the 0.75 s delay, so the completion goes through while this tool
            // still exists and "milk" leaves the fake's list.
            clock->advance(1);
            settle();
        }
        std::vector<QuorvelKit::RawReminder> saved;
        {
            std::lock_guard lock(service->mutex);
            saved = service->tasks;
            // No reload is asked for here; the new tool below has to bring about the read that
            // finds the list empty.
            service->tasks.clear();
        }
        {
            RemindersTool tool(*store, live);
            tool.resize(640, 250);
            tool.show();
            settle();
            ASSERT_TRUE(
                saveTour(tool, QStringLiteral("reminders"), QStringLiteral("all-done-") + lookName(look)));
            EXPECT_TRUE(shownTexts(tool).contains(QStringLiteral("All done")))
                << shownTexts(tool).toStdString();
        }
        {
            std::lock_guard lock(service->mutex);
            service->tasks = saved;
            // The saved list was taken after "milk" was completed, so it has five tasks; this
            // makes it six again, with "milk" now last.
            service->tasks.push_back(
                {"milk", "Buy milk", utcTime(2026, 3, 5), "Home", QuorvelKit::Rgb::fromHex(0xFF9F0A)});
        }
        // Forgets the consent and has the store look again, so the next look starts with the panel
        // that asks for access. Without this its first picture would show the cards.
        defaults->remove(QString::fromLatin1(PortedEventStore::kRemindersConsentKey));
        store->refreshAccess();
    }
}
