/*
 * Drives the to-do tool and its Home card as a user would, with clicks, keys and scrolling, and
 * compares what they show with what the store holds. Input goes from a widget to the store, and
 * the store's change comes back as new rows, counts and section titles, so the tests look at both
 * ends. Ticking is the exception to an immediate round trip: the row changes its look first and
 * the store follows after a delay on the virtual clock. Other tests step the frames by hand to
 * catch animations half way, or save pictures of the tool in each look.
 */
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Todos/TodoStore.h"
#include "Quorvel/Tools/Todos/TodosCard.h"
#include "Quorvel/Tools/Todos/TodosTool.h"
#include "tests/support/CaptureFixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UserInput.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

// The tool works on the store, and the store on the live status. Members are destroyed in reverse
// order of declaration, so the tool goes first and the status last.
class TodosToolTest : public CaptureFixture {
protected:
    void SetUp() override {
        CaptureFixture::SetUp();
        store = std::make_unique<TodoStore>(path("todos.json"), &live);
    }
    // Replaces the tool of an earlier call, so a reference or row pointer taken from that one must
    // not be used afterwards. A test that wants another store or a filled one sets it up before
    // calling this.
    TodosTool& show(QSize size = {640, 300}) {
        tool = std::make_unique<TodosTool>(*store);
        tool->resize(size);
        tool->show();
        settle();
        return *tool;
    }
    // Reads the rows the tool has made, in the order it lists them. For a long list that is a part
    // of the to-dos, not the whole.
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (auto* r : tool->rows())
            out.push_back(r->item().title);
        return out;
    }
    LiveStatus live;
    std::unique_ptr<TodoStore> store;
    std::unique_ptr<TodosTool> tool;
};

} // namespace

TEST_F(TodosToolTest, EmptyListShowsNothingToDo) {
    auto& t = show();
    ASSERT_NE(t.emptyState(), nullptr);
    EXPECT_EQ(t.percentText(), "0%");
    // The order is open, starred, done.
    EXPECT_EQ(t.counts(), (QList<int>{0, 0, 0}));
    EXPECT_TRUE(t.trailingText().isEmpty());
    EXPECT_FALSE(t.clearDoneShown());
    EXPECT_FALSE(t.canAdd());
}

TEST_F(TodosToolTest, TypingAndReturnAddsToTheEndOfToDo) {
    auto& t = show();
    t.setDraft(QStringLiteral("   "));
    EXPECT_FALSE(t.canAdd());
    QTest::keyClick(t.field()->editor(), Qt::Key_Return);
    EXPECT_TRUE(store->items().empty());
    // A refused Return leaves the draft as it was.
    EXPECT_EQ(t.draft(), "   ");
    t.field()->editor()->setFocus();
    // The draft still has its three spaces, and the title nevertheless comes out as "first", since
    // adding trims it.
    QTest::keyClicks(t.field()->editor(), QStringLiteral("first"));
    QTest::keyClick(t.field()->editor(), Qt::Key_Return);
    QTest::keyClicks(t.field()->editor(), QStringLiteral("second"));
    QTest::keyClick(t.field()->editor(), Qt::Key_Return);
    EXPECT_TRUE(t.draft().isEmpty());
    EXPECT_EQ(titles(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(t.sectionTitles(), QStringList{"To do"});
}

TEST_F(TodosToolTest, TickFlipsAtOnceAndMovesAfterTheDelay) {
    store->add(QStringLiteral("a"));
    store->add(QStringLiteral("b"));
    auto& t = show();
    TodoRow* row = t.rows()[0];
    row->clickCheck();
    // The row already looks ticked while the store still has the to-do open, as the check a few
    // lines down shows.
    EXPECT_TRUE(t.rows()[0]->shownDone());
    EXPECT_EQ(t.rows()[0]->rowOpacity(), 1.0); // dims only once stored
    t.rows()[0]->clickCheck();                 // a second tap while flipping does nothing
    EXPECT_FALSE(store->items()[0].done);
    // Takes the clock past the flip delay, upon which the store is changed; settling then lets the
    // row arrive in its new section.
    clock->advance(0.42);
    settle(0.2);
    EXPECT_TRUE(store->items()[0].done);
    EXPECT_EQ(t.sectionTitles(), (QStringList{"To do", "Done"}));
    EXPECT_EQ(titles(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(t.rows()[1]->rowOpacity(), 0.75);
    EXPECT_EQ(t.percentText(), "50%");
    // One done out of two, the same figures as the 50% above.
    EXPECT_EQ(t.trailingText(), "1 of 2");
    EXPECT_GT(t.progressGeometry().height(), 100)
        << t.progressGeometry().x() << "," << t.progressGeometry().y();
    EXPECT_TRUE(t.clearDoneShown());
}

TEST_F(TodosToolTest, StarsSectionsAndCounts) {
    for (const char* title : {"a", "b", "c", "d", "e", "f", "g", "h"})
        store->add(QString::fromLatin1(title));
    store->toggleStar(store->items()[2].id);
    store->toggleDone(store->items()[3].id);
    auto& t = show();
    EXPECT_EQ(t.sectionTitles(), (QStringList{"Starred", "To do", "Done"}));
    EXPECT_EQ(t.percentText(), "13%"); // 12.5 rounds up
    // Open counts the starred one as well: eight to-dos less one done is 7.
    EXPECT_EQ(t.counts(), (QList<int>{7, 1, 1}));
    EXPECT_EQ(titles().front(), "c");
    t.rows()[0]->clickStar();
    // "c" was the only starred to-do, so its section disappears with the star and it joins the
    // others under To do.
    EXPECT_EQ(t.sectionTitles(), (QStringList{"To do", "Done"}));
    // The row list is asked for again, because index 0 is a different row now that the sections
    // have changed.
    t.rows()[0]->clickDelete();
    EXPECT_EQ(store->items().size(), 7u);
    QuorvelTest::UserInput::click(t.clearDoneButton());
    EXPECT_EQ(store->doneCount(), 0);
    EXPECT_FALSE(t.clearDoneShown());
}

// The card is built once and not shown; its figure and caption follow the store's changes by
// themselves. The starred "now" is named before "later" although it was added second.
TEST_F(TodosToolTest, HomeCardShowsOpenCountAndFirstOpen) {
    TodosCard card(*store);
    EXPECT_EQ(card.figure(), "0");
    EXPECT_EQ(card.caption(), "All done");
    store->add(QStringLiteral("later"));
    store->add(QStringLiteral("now"));
    store->toggleStar(store->items()[1].id);
    EXPECT_EQ(card.figure(), "2");
    EXPECT_EQ(card.caption(), "now");
    store->toggleDone(store->items()[0].id);
    store->toggleDone(store->items()[1].id);
    EXPECT_EQ(card.caption(), "All done");
}

// A long list makes rows only near what it shows; the rows beyond are held
// by spacers of their height, so the list scrolls as if every row were
// there, and a row made late is a real row under the pointer.
TEST_F(TodosToolTest, LongListMakesRowsOnlyNearWhatIsShown) {
    std::vector<QuorvelKit::TodoItem> many;
    for (int i = 0; i < 5000; ++i) {
        // An id is 36 characters and a closing zero, so 40 is enough. The number fills the last
        // group with leading zeros: 4999 gives 000000004999.
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", i);
        many.push_back(
            {id, "Task " + std::to_string(i), false, false, QuorvelKit::Date::fromUnix(1'700'000'000 + i)});
    }
    // One star lifts Task 10 above Task 0 into a section of its own, which shows that the rows
    // follow the sections and not the file.
    many[10].starred = true;
    // Written to the file in one go and then read by a new store, instead of 5000 separate
    // additions that would each save the list.
    TestFiles::writeText(path("long.json").toStdString(), QuorvelKit::TodoList::encode(many));
    store = std::make_unique<TodoStore>(path("long.json"), &live);
    auto& t = show();
    EXPECT_EQ(t.sectionTitles(), (QStringList{"Starred", "To do"}));
    EXPECT_LT(t.rows().size(), 150u);
    EXPECT_EQ(t.rows()[0]->item().title, "Task 10");

    // The list is as tall as all its rows would make it.
    QScrollArea* scroll = t.scrollArea();
    QWidget* host = scroll->widget();
    // One row and the gap of 4 below it.
    const int rowPitch = TodoRow::kHeight + 4;
    // The tolerance covers what the list holds besides rows, such as the section titles. It does
    // not grow with the number of rows, so a wrong spacer height would soon exceed it.
    EXPECT_NEAR(host->height(), 5000 * rowPitch, 80);

    // At the bottom, the last to-do has a row at the very end of the list.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle(0.2);
    EXPECT_LT(t.rows().size(), 150u);
    TodoRow* last = t.rows().back();
    EXPECT_EQ(last->item().title, "Task 4999");
    // QRect's bottom() is the last pixel inside the rectangle, so one is added to get the edge.
    // That edge lies one pixel above the end of the host.
    EXPECT_EQ(last->geometry().bottom() + 1, host->height() - 1);
    EXPECT_TRUE(QuorvelTest::UserInput::reachable(last));
    QuorvelTest::UserInput::click(last, last->checkRect().center().toPoint());
    // Just past the delay, after which the tick reaches the store.
    clock->advance(TodosTool::kFlipDelay + 0.01);
    // Items keep the order of the file, whatever section they are shown in, so the index is still
    // the task's number.
    EXPECT_TRUE(store->items()[4999].done);

    // Half way, the rows there are made, at the place a full list has them.
    scroll->verticalScrollBar()->setValue(2500 * rowPitch);
    settle(0.2);
    bool found = false;
    for (TodoRow* r : t.rows())
        if (r->item().title == "Task 2500") {
            found = true;
            // 2500 rows stand above this one: the starred Task 10, and tasks 0 to 2499 without it.
            // The section titles add a little, hence the tolerance of 60.
            EXPECT_NEAR(r->y(), 2500 * rowPitch, 60);
        }
    EXPECT_TRUE(found);
}

// A list whose file could not be read says where the file went, where the
// empty list is shown.
TEST_F(TodosToolTest, UnreadableListNamesItsKeptCopy) {
    TestFiles::writeText(path("kept.json").toStdString(), "not a list");
    store = std::make_unique<TodoStore>(path("kept.json"), &live);
    auto& t = show();
    ASSERT_NE(t.emptyState(), nullptr);
    // The message names the file without its folder, so the expected text is built from the file
    // name alone.
    const QString kept = QFileInfo(store->movedAsidePath()).fileName();
    ASSERT_TRUE(kept.startsWith("kept.json.unreadable-"));
    EXPECT_EQ(t.emptyState()->message(),
              std::optional<QString>("Couldn't read your to-do list. It was kept as " + kept + "."));
    EXPECT_TRUE(saveTour(t, "todos", "kept-neon"));
    expectShows(t, {"Add a to-do", "Nothing to do"}, "kept-neon");
}

TEST_F(TodosToolTest, Tour) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        // A file of its own for each look, so that each starts from an empty list.
        store = std::make_unique<TodoStore>(path(lookName(look) + "-todos.json"), &live);
        auto& empty = show();
        EXPECT_TRUE(saveTour(empty, "todos", "empty-" + lookName(look)));
        expectShows(empty, {"0%", "Add a to-do", "Nothing to do"}, "empty-" + lookName(look));
        for (const char* title : {"Reply to the landlord", "Book the dentist", "Water the plants",
                                  "Pick up the parcel", "Renew the passport"})
            store->add(QString::fromLatin1(title));
        // Gives the figures expected below: two of five done is 40%, and the three open ones split
        // into one starred and two under To do.
        store->toggleStar(store->items()[1].id);
        store->toggleDone(store->items()[2].id);
        store->toggleDone(store->items()[4].id);
        // A new tool on the filled store, so the picture shows a list that was there from the
        // start. The empty tool is gone after this call.
        auto& filled = show();
        EXPECT_GT(filled.progressGeometry().height(), 100)
            << filled.progressGeometry().x() << "," << filled.progressGeometry().y() << " "
            << filled.progressGeometry().width();
        EXPECT_TRUE(saveTour(filled, "todos", "filled-" + lookName(look)));
        expectShows(filled,
                    {"40%", "STARRED 1", "Book the dentist\tOpen", "TO DO 2", "Reply to the landlord\tOpen",
                     "DONE 2", "Water the plants\tDone", "Clear done"},
                    "filled-" + lookName(look));
    }
}

TEST_F(TodosToolTest, StrikeLineWaitsABeatThenEasesAndWithdrawsAtOnce) {
    store->add(QStringLiteral("a"));
    auto& t = show();
    TodoRow* row = t.rows()[0];
    // Set on the row directly, with its item unchanged, so that the line is timed without the
    // store or the flip delay having a part in it.
    row->setState(row->item(), true);
    // It waits 0.08 s, then covers the title over 0.28 s, easing out.
    const struct {
        // At 0.05 s it is still waiting. At 0.15 s a steady line would stand at (0.15 - 0.08) /
        // 0.28 = 0.25, and easing out puts it ahead of that. At 0.37 s it is past 0.08 + 0.28 =
        // 0.36 and complete.
        double at; // seconds since the tick
        double low, high;
    } grow[] = {{0.05, 0, 0}, {0.15, 0.25, 0.6}, {0.37, 1, 1}};
    double elapsed = 0;
    for (const auto& g : grow) {
        // The times are counted from the tick, so each step runs just the difference: 0.05, 0.10
        // and 0.22 s.
        frames_->run(g.at - elapsed, 0.01);
        elapsed = g.at;
        EXPECT_GE(row->strikeShown(), g.low - 1e-9) << g.at;
        EXPECT_LE(row->strikeShown(), g.high + 1e-9) << g.at;
    }
    // Un-ticking withdraws it with no delay.
    row->setState(row->item(), false);
    frames_->run(0.05, 0.01);
    // 0.05 s is shorter than the 0.08 s wait of the way in; with the same wait here the line would
    // still be whole.
    EXPECT_LT(row->strikeShown(), 1);
    frames_->run(0.3, 0.01);
    EXPECT_DOUBLE_EQ(row->strikeShown(), 0);
    settle(); // the check's bouncier spring lands last
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(TodosToolTest, CountsRollTheWayTheyMove) {
    store->add(QStringLiteral("a"));
    store->add(QStringLiteral("b"));
    auto& t = show();
    const auto views = t.countViews(); // open, starred, done
    ASSERT_EQ(views.size(), 3);
    EXPECT_EQ(t.counts(), (QList<int>{2, 0, 0}));
    EXPECT_FALSE(views[0]->isRolling());
    store->toggleStar(store->items()[0].id);
    // The roll begins within the store call itself, before a frame has run.
    EXPECT_TRUE(views[1]->isRolling());  // starred 0 → 1
    EXPECT_FALSE(views[0]->isRolling()); // open stays 2
    frames_->run(0.05);
    EXPECT_GT(views[1]->roll(), 0);
    EXPECT_LT(views[1]->roll(), 1);
    // Paints the view between two figures; the picture is not kept or compared.
    views[1]->grab(); // mid-roll
    settle();
    EXPECT_FALSE(views[1]->isRolling());
    EXPECT_EQ(t.counts(), (QList<int>{2, 1, 0}));
    EXPECT_FALSE(driver().isTicking());
    // With Reduce Motion on, the open count goes from 2 to 1 without a roll.
    driver().setReduceMotion(true);
    store->remove(store->items()[1].id);
    EXPECT_FALSE(views[0]->isRolling());
    EXPECT_EQ(t.counts()[0], 1);
}

// The first to-do of an empty list shows once: the list that comes up in
// place of the empty state lays itself out while it is being filled, and
// that must not leave a second row of the same to-do, unlisted, under the
// first (the pointer and Tab would reach its buttons twice).
TEST_F(TodosToolTest, TheFirstToDoOfAnEmptyListShowsOnce) {
    auto& t = show();
    ASSERT_NE(t.emptyState(), nullptr);
    t.activateWindow();
    // The keys are sent to the window and not to the field, so the window has to be active with
    // its focus in place first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    QuorvelTest::UserInput::click(t.field());
    QuorvelTest::UserInput::type(&t, QStringLiteral("buy milk"));
    QuorvelTest::UserInput::key(&t, Qt::Key_Return);
    // Typed without another click: the field has kept the focus after Return.
    QuorvelTest::UserInput::type(&t, QStringLiteral("call bob"));
    QuorvelTest::UserInput::key(&t, Qt::Key_Return);
    settle();
    // Carries out deletions that are still waiting in the event queue, so that widgets already
    // given up are not counted as rows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<std::string> shown;
    // Walks the real widget tree instead of asking rows(), because a row the tool no longer lists
    // would be missing from there.
    for (QWidget* w : t.findChildren<QWidget*>())
        if (auto* row = dynamic_cast<TodoRow*>(w); row && row->isVisible()) shown.push_back(row->item().title);
    // Children come in the order of the widget tree, which need not be that of the list. The order
    // itself is checked through titles().
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"buy milk", "call bob"}));
    EXPECT_EQ(titles(), (std::vector<std::string>{"buy milk", "call bob"}));
}
