/*
 * Feeds a hand-driven clipboard into a real history store and checks what the tool view, the home
 * card and the live status make of it. Each copy on the fake clipboard signals a change; the
 * store, already started, turns it into a history entry, and the view lists the entries newest
 * first. Input then goes the other way: a click or key on a row writes through the store back to
 * the same clipboard, where the tests read it. Time moves only when a test advances the clock, so
 * marks, arming and row ages are checked at exact moments.
 */
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Foundation/ArmedAction.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Clipboard/ClipboardCard.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"
#include "Quorvel/Tools/Clipboard/ClipboardTool.h"
#include "tests/Quorvel/Tools/Clipboard/FakeClipboard.h"
#include "tests/support/CaptureFixtures.h"
#include "tests/support/ShapingCount.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::ClipKind;

namespace {

class ClipboardToolTest : public CaptureFixture {
protected:
    // The store is started here, apart from any view, so a test may copy first and call show()
    // later and still find its entries.
    void SetUp() override {
        CaptureFixture::SetUp();
        store = std::make_unique<ClipboardStore>(board, ClipboardApps{}, live, path("clipboard.json"));
        store->start();
    }
    // Builds a new view over the same store. The new view is constructed before the assignment
    // destroys the old one, so both exist for a moment, and references or row pointers taken from
    // an earlier show() are dead afterwards.
    ClipboardTool& show(QSize size = {640, 300}) {
        tool = std::make_unique<ClipboardTool>(*store);
        tool->resize(size);
        tool->show();
        settle();
        return *tool;
    }
    // Row titles from top to bottom. It reads the current view, so show() must have run.
    QStringList titles() const {
        QStringList out;
        for (auto* r : tool->rows())
            out << r->title();
        return out;
    }
    // Puts encoded PNG bytes on the clipboard, not a QImage. Text and file paths stay unset, so
    // the entry can only count as an image.
    void copyImage(int w, int h, QColor color) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
        ClipboardAccess::Contents c;
        c.image = bytes;
        c.imageFormat = QStringLiteral("image/png");
        board.copy(c);
    }

    // Declaration order matters: members are destroyed in reverse, so the view goes before the
    // store it refers to, and the store before the clipboard and status it was given.
    FakeClipboard board;
    LiveStatus live;
    std::unique_ptr<ClipboardStore> store;
    std::unique_ptr<ClipboardTool> tool;
};

} // namespace

TEST_F(ClipboardToolTest, EmptyHistory) {
    auto& t = show();
    EXPECT_EQ(t.body(), ClipboardTool::Body::nothingCopied);
    EXPECT_EQ(t.chipTitles(), (QStringList{"All 0", "Text 0", "Links 0", "Images 0", "Files 0"}));
    EXPECT_FALSE(t.trashButton()->isEnabled());
}

TEST_F(ClipboardToolTest, SearchAndKindsNarrowTheListWhileCountsStay) {
    board.copyText("Caf\u00e9 menu");
    board.copyText("https://example.com/a/very/long/path");
    ClipboardAccess::Contents files;
    // Three paths copied at once make one row, named after the first file with the rest counted: 3
    // paths give "a.txt + 2 more".
    files.filePaths = {"/home/u/a.txt", "/home/u/b.txt", "/home/u/c.txt"};
    board.copy(files);
    auto& t = show();
    EXPECT_EQ(t.body(), ClipboardTool::Body::list);
    EXPECT_EQ(titles(),
              (QStringList{"a.txt + 2 more", "https://example.com/a/very/long/path", "Caf\u00e9 menu"}));
    EXPECT_TRUE(t.rows()[1]->detail().startsWith("example.com \u00B7 "));
    t.searchField()->editor()->setFocus();
    // Typing "cafe" has to find "Café", so the search ignores both case and the accent. The chips
    // keep counting the whole history, hence "All 3" above a single row.
    QTest::keyClicks(t.searchField()->editor(), QStringLiteral("cafe"));
    EXPECT_EQ(titles(), QStringList{"Caf\u00e9 menu"});
    EXPECT_EQ(t.chipTitles(), (QStringList{"All 3", "Text 1", "Links 1", "Images 0", "Files 1"}));
    // The history still holds three entries, so the body must say that nothing matches, not that
    // nothing was copied.
    t.setQuery(QStringLiteral("zzz"));
    EXPECT_EQ(t.body(), ClipboardTool::Body::noMatches);
    EXPECT_EQ(ClipboardTool::noMatchMessage(QStringLiteral("zzz")), "Nothing matches \u201Czzz\u201D.");
    // The query is emptied first so that the kind alone leaves the list empty.
    t.setQuery(QString());
    t.setKind(ClipKind::image);
    EXPECT_EQ(t.body(), ClipboardTool::Body::noMatches);
    EXPECT_EQ(ClipboardTool::noMatchMessage(QString()), "Nothing of this kind yet.");
    // Only an empty query selects the message about the kind. Spaces count as a query and are
    // quoted untrimmed.
    EXPECT_EQ(ClipboardTool::noMatchMessage(QStringLiteral("   ")), "Nothing matches \u201C   \u201D.");
}

TEST_F(ClipboardToolTest, ClickCopiesAndMarksAltClickRemoves) {
    board.copyText("first");
    board.copyText("second");
    auto& t = show();
    // Newest is on top, so index 1 is the older entry, "first".
    ClipRow* firstRow = t.rows()[1];
    QuorvelTest::UserInput::click(firstRow, QPoint(60, 20));
    EXPECT_EQ(titles(), (QStringList{"first", "second"}));
    ASSERT_TRUE(t.copiedId());
    EXPECT_TRUE(t.rows()[0]->copied());
    EXPECT_EQ(live.flash(), std::optional<QString>("Copied"));
    EXPECT_EQ(board.now.text, std::optional<QString>("first"));
    // The second copy comes 0.5 s after the first and restarts the mark. It is still there 1.0 s
    // later, which is 1.5 s after the first copy, and gone at 1.2 s.
    clock->advance(0.5);
    QuorvelTest::UserInput::click(t.rows()[1], QPoint(60, 20));
    EXPECT_TRUE(t.rows()[0]->copied());
    EXPECT_EQ(t.rows()[0]->title(), "second");
    clock->advance(1.0);
    EXPECT_TRUE(t.copiedId());
    clock->advance(0.2);
    EXPECT_FALSE(t.copiedId());

    // The order is now "second", "first", so this removes "first" while the clipboard keeps
    // "second".
    QuorvelTest::UserInput::click(t.rows()[1], QPoint(60, 20), Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(titles(), QStringList{"second"});
    EXPECT_EQ(board.now.text, std::optional<QString>("second")); // nothing copied
}

// Alt with the pointer is the window manager's (openbox moves the window):
// a middle click removes a row, and so do Delete and Backspace on a row the
// keyboard is on, which then moves to the row that takes its place. The
// tooltip says so.
TEST_F(ClipboardToolTest, MiddleClickDeleteAndBackspaceRemoveARow) {
    for (const char* text : {"one", "two", "three", "four", "five"})
        board.copyText(text);
    auto& t = show();
    // Keyboard focus is only given in an active window, so the test stops here if activation
    // fails.
    tool->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tool.get()));
    EXPECT_EQ(t.rows()[0]->toolTip(), "Click to copy \u00B7 Middle-click or Delete to remove");

    QuorvelTest::UserInput::click(t.rows()[1], QPoint(60, 20), Qt::MiddleButton);
    EXPECT_EQ(titles(), (QStringList{"five", "three", "two", "one"}));
    EXPECT_EQ(board.now.text, std::optional<QString>("five")); // nothing copied

    // Tab reaches the rows; Delete removes the one it is on.
    for (int i = 0; i < 12 && !dynamic_cast<ClipRow*>(QApplication::focusWidget()); ++i)
        QuorvelTest::UserInput::key(tool.get(), Qt::Key_Tab);
    // The Tab loop is bounded, so a row that cannot be reached ends in a failed assertion instead
    // of an endless loop. The cast gives null when focus is elsewhere.
    auto* focused = dynamic_cast<ClipRow*>(QApplication::focusWidget());
    ASSERT_TRUE(focused) << "Tab never reached a row";
    ASSERT_EQ(focused, t.rows()[0]);
    // Removes "five" at index 0; "three" moves up into that index and takes the focus.
    QuorvelTest::UserInput::key(tool.get(), Qt::Key_Delete);
    EXPECT_EQ(titles(), (QStringList{"three", "two", "one"}));
    EXPECT_EQ(QApplication::focusWidget(), t.rows()[0]);
    QuorvelTest::UserInput::key(tool.get(), Qt::Key_Tab);
    QuorvelTest::UserInput::key(tool.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), t.rows()[2]);
    // Here the removed row, "one", is the last. No row follows to take index 2, so focus falls
    // back to index 1, "two".
    QuorvelTest::UserInput::key(tool.get(), Qt::Key_Backspace);
    EXPECT_EQ(titles(), (QStringList{"three", "two"}));
    EXPECT_EQ(QApplication::focusWidget(), t.rows()[1]) << "the last row's neighbour takes the keyboard";
    // Space copies the row the keyboard is on, and removes nothing.
    QuorvelTest::UserInput::key(tool.get(), Qt::Key_Space);
    EXPECT_EQ(board.now.text, std::optional<QString>("two"));
    EXPECT_EQ(titles(), (QStringList{"two", "three"}));
    // Copying an entry already in the history moves it to the top without adding a second one, so
    // the size stays 2.
    EXPECT_EQ(store->items().size(), 2u);
}

TEST_F(ClipboardToolTest, TwoStepClearAll) {
    board.copyText("x");
    auto& t = show();
    QuorvelTest::UserInput::click(t.trashButton());
    EXPECT_TRUE(t.clearArm().armed());
    EXPECT_TRUE(t.clearAllChip()->isVisibleTo(&t));
    // Three seconds without confirmation disarm the tool and leave the history as it was, so the
    // trash button has to be clicked again before Clear all.
    clock->advance(3.0);
    EXPECT_FALSE(t.clearArm().armed());
    EXPECT_EQ(store->items().size(), 1u);
    QuorvelTest::UserInput::click(t.trashButton());
    QuorvelTest::UserInput::click(t.clearAllChip());
    EXPECT_TRUE(store->items().empty());
    EXPECT_EQ(t.body(), ClipboardTool::Body::nothingCopied);
}

TEST_F(ClipboardToolTest, HomeCardShowsCountAndNewest) {
    // The card is made while the history is empty, so the later figure shows that it follows the
    // store without being rebuilt.
    ClipboardCard card(*store);
    EXPECT_EQ(card.figure(), "0");
    EXPECT_EQ(card.caption(), "Nothing copied yet");
    board.copyText(QString(80, QLatin1Char('x')));
    EXPECT_EQ(card.figure(), "1");
    EXPECT_EQ(card.accessibleName(), QString());
}

TEST_F(ClipboardToolTest, Tour) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        // The store is shared by all the looks, so what the previous pass copied must go before
        // the empty picture is taken.
        store->clear();
        auto& empty = show();
        EXPECT_TRUE(saveTour(empty, "clipboard", "empty-" + lookName(look)));
        expectShows(empty, {"Search clipboard", "Nothing copied yet"}, "empty-" + lookName(look));
        board.copyText(
            "Meeting moved to Thursday at 10, room 4B. Bring the printed agenda and the budget sheet "
            "so we can go through the numbers together before the review.");
        copyImage(1280, 800, QColor(0x3a, 0x7b, 0xd5));
        board.copyText("https://example.com/articles/designing-for-the-notch");
        ClipboardAccess::Contents files;
        files.filePaths = {"/home/sam/Documents/Invoice 2026-11.pdf", "/home/sam/Documents/Receipt.png"};
        board.copy(files);
        board.copyText("sam@example.com");
        auto& filled = show();
        // Index 2 is the link, below the address and the files. The click moves it to the top with
        // its copied mark for the picture.
        QuorvelTest::UserInput::click(filled.rows()[2], QPoint(60, 20));
        settle(0.5);
        EXPECT_TRUE(saveTour(filled, "clipboard", "filled-" + lookName(look)));
        expectShows(filled,
                    {"sam@example.com\tnow", "Invoice 2026-11.pdf + 1 more", "example.com · now",
                     "Image 1280×800", "Meeting moved to Thursday at 10"},
                    "filled-" + lookName(look));
    }
}

// While the tool is shown its times follow the clock; hidden, nothing is
// scheduled for them.
TEST_F(ClipboardToolTest, RowTimesFollowTheClockWhileShownAndNothingRunsHidden) {
    board.copyText("just now");
    auto& t = show();
    ASSERT_EQ(t.rows().size(), 1u);
    // The same row pointer is used to the end, so the row must update in place and not be
    // replaced.
    ClipRow* row = t.rows()[0];
    EXPECT_TRUE(row->accessibleDescription().endsWith("now")) << row->accessibleDescription().toStdString();
    clock->advance(2);
    EXPECT_TRUE(row->accessibleDescription().endsWith("2 seconds ago"))
        << row->accessibleDescription().toStdString();
    // Ages add up and round down: 2 + 60 = 62 s reads "1 minute ago", and 3662 s after the next
    // step reads "1 hour ago".
    clock->advance(60);
    EXPECT_TRUE(row->accessibleDescription().endsWith("1 minute ago"))
        << row->accessibleDescription().toStdString();
    clock->advance(3600);
    EXPECT_TRUE(row->accessibleDescription().endsWith("1 hour ago"))
        << row->accessibleDescription().toStdString();
    // Past a minute, one wake a minute at most, not one a second.
    const int before = clock->pendingCount();
    EXPECT_GE(before, 1);
    t.hide();
    // Hiding cancels exactly one scheduled wake, the one for the row times.
    EXPECT_EQ(clock->pendingCount(), before - 1);
    clock->advance(86400);
    EXPECT_TRUE(row->accessibleDescription().endsWith("1 hour ago")); // hidden: not redrawn
    // Showing the view again refreshes the age at once, with no further advance: 3662 + 86400 =
    // 90062 s, just over a day.
    t.show();
    EXPECT_TRUE(row->accessibleDescription().endsWith("yesterday") ||
                row->accessibleDescription().endsWith("1 day ago"))
        << row->accessibleDescription().toStdString();
}

// Each switch to the tool makes its view anew over the same history, and
// draws it on every frame of its entrance: the rows measure and cut their
// titles once for the process, so a view made and drawn again over a long
// history shapes no title of it, however many rows it has.
TEST_F(ClipboardToolTest, AViewMadeAgainShapesNoTitle) {
    // The first view fills whatever is kept for the process and is then dropped. Only the second
    // view and its two drawings are counted, as a difference, because the counter keeps running.
    const auto shapedByANewView = [&] {
        show();
        (void)tool->grab();
        tool.reset();
        const std::uint64_t before = QuorvelTest::shapingCalls();
        show();
        (void)tool->grab();
        (void)tool->grab();
        return QuorvelTest::shapingCalls() - before;
    };
    QString prose;
    while (prose.size() < 2000)
        prose += QStringLiteral("the notch keeps what you copied today, and ");
    board.copyText(QStringLiteral("one short line"));
    const std::uint64_t fewRows = shapedByANewView();
    // The leading number makes each text distinct; equal texts would merge into one entry and the
    // list would not reach 41 rows.
    for (int i = 0; i < 40; ++i)
        board.copyText(QString::number(i) + QLatin1Char(' ') + prose);
    ASSERT_EQ(tool->rows().size(), 41u);
    const std::uint64_t manyRows = shapedByANewView();
    // Equality is the point: shaping even one title per row would make the long history cost about
    // 40 calls more than the short one.
    EXPECT_EQ(manyRows, fewRows) << "a new view shaped its rows' titles again";
}
