/*
 * Drives the emoji picker as a user would, by chips, typing, presses and keys, and checks the
 * results in the widgets, the clipboard, the live status and the stored defaults. The picker tests
 * share one catalogue, and those that need saved state write it to the defaults before the tool is
 * made. Copying has an immediate part and a delayed one, so those tests advance the clock by hand,
 * while pops advance by animation frames. Separate tests cover the column arithmetic and compare a
 * cell's painting with the same glyph drawn directly.
 */
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Design/Widgets/Labels.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Emoji/EmojiCell.h"
#include "Quorvel/Tools/Emoji/EmojiTool.h"
#include "tests/support/ToolViewFixture.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::EmojiCategory;
using QuorvelKit::EmojiText::fromCodePoint;

namespace {
// Walked once for the whole file, as the application walks it once per run.
const QuorvelKit::EmojiCatalogue& catalogue() {
    // Built on the first call and kept until the process ends, so the reference handed to each
    // tool stays valid.
    static const QuorvelKit::EmojiCatalogue built = QuorvelKit::EmojiCatalogue::build();
    return built;
}
} // namespace

class EmojiToolTest : public ToolViewFixture<EmojiTool> {
protected:
    // Saved defaults that a test wants the picker to start from must be written before this call.
    // Events are processed once so that pending show and layout work is done before the first
    // check.
    EmojiTool& make() {
        tool = std::make_unique<EmojiTool>(*defaults, catalogue(), live, QColor(Qt::yellow));
        tool->resize(640, 260);
        tool->show();
        QApplication::processEvents();
        return *tool;
    }
    static QString e(std::uint32_t cp) { return QString::fromStdString(fromCodePoint(cp)); }
    // A key that was never written reads as an empty list, so callers can compare lists without a
    // separate case.
    QStringList storedRecents() const {
        return defaults->stringListValue(EmojiTool::kRecentsKey).value_or(QStringList());
    }
};

TEST_F(EmojiToolTest, FirstStartShowsSmileysWithoutRecents) {
    auto& t = make();
    EXPECT_EQ(t.category(), EmojiCategory::smileys);
    EXPECT_EQ(t.categoryPicker()->selection(), QStringLiteral("smileys"));
    EXPECT_TRUE(t.recentsStrip()->isHidden());
    ASSERT_EQ(t.grid()->items().size(), 156u);
    EXPECT_EQ(t.grid()->items().front().id, fromCodePoint(0x1F600));
    EXPECT_TRUE(t.grid()->resultsLabel()->isHidden());
    EXPECT_DOUBLE_EQ(t.pickerOpacity(), 1);
}

// The fallback to smileys stays in memory: the unknown name survives in the defaults until a chip
// is clicked, and only that choice replaces it.
TEST_F(EmojiToolTest, UnknownStoredCategoryShowsSmileysAndIsNotRewritten) {
    defaults->set(EmojiTool::kCategoryKey, "gadgets");
    auto& t = make();
    EXPECT_EQ(t.category(), EmojiCategory::smileys);
    EXPECT_EQ(t.grid()->items().size(), 156u);
    EXPECT_EQ(defaults->stringValue(EmojiTool::kCategoryKey), QStringLiteral("gadgets"));
    t.categoryPicker()->clickChip(2);
    EXPECT_EQ(defaults->stringValue(EmojiTool::kCategoryKey), QStringLiteral("animals"));
    EXPECT_EQ(t.grid()->items().size(), 147u);
}

TEST_F(EmojiToolTest, SearchingHidesRecentsDimsChipsAndCountsResults) {
    defaults->set(EmojiTool::kRecentsKey, QStringList{e(0x1F600)});
    auto& t = make();
    EXPECT_FALSE(t.recentsStrip()->isHidden());
    // Typing goes through the field's own editor, so the link from the field to the query is
    // tested too, which `setQuery` would bypass.
    QTest::keyClicks(t.searchField()->editor(), QStringLiteral("cat face"));
    EXPECT_TRUE(t.isSearching());
    EXPECT_TRUE(t.recentsStrip()->isHidden());
    EXPECT_DOUBLE_EQ(t.pickerOpacity(), 0.45);
    EXPECT_FALSE(t.grid()->resultsLabel()->isHidden());
    EXPECT_EQ(t.grid()->resultsLabel()->countText(), QStringLiteral("10"));
    EXPECT_EQ(t.grid()->items().size(), 10u);
    // A chip leaves the search.
    t.categoryPicker()->clickChip(3);
    EXPECT_EQ(t.query(), QString());
    EXPECT_EQ(t.searchField()->text(), QString());
    EXPECT_EQ(t.category(), EmojiCategory::food);
    EXPECT_FALSE(t.recentsStrip()->isHidden());
    // Spaces only are no search.
    t.setQuery(QStringLiteral("   "));
    EXPECT_FALSE(t.isSearching());
    // The 123 items are the food category picked by the chip above; blanks leave that category in
    // the grid and do not filter it.
    EXPECT_EQ(t.grid()->items().size(), 123u);
}

TEST_F(EmojiToolTest, NoMatchShowsTheEmptyState) {
    auto& t = make();
    t.setQuery(QStringLiteral("xyzzy"));
    ASSERT_NE(t.emptyState(), nullptr);
    EXPECT_FALSE(t.emptyState()->isHidden());
    EXPECT_TRUE(t.scrollArea()->isHidden());
    t.setQuery(QString());
    EXPECT_TRUE(t.emptyState()->isHidden());
    EXPECT_FALSE(t.scrollArea()->isHidden());
}

// The clipboard and the status message change within the press itself, while the recents wait for
// the clock. The list must stay empty until then, or the strip would appear under the pointer at
// the moment of the press.
TEST_F(EmojiToolTest, CopyFlashesAtOnceAndRemembersAMomentLater) {
    auto& t = make();
    const auto index = 3;
    const QString emoji = QString::fromStdString(t.grid()->items()[index].id);
    t.grid()->press(index);
    EXPECT_EQ(QApplication::clipboard()->text(), emoji);
    EXPECT_EQ(live.flash(), QStringLiteral("Copied ") + emoji);
    EXPECT_TRUE(t.recents().isEmpty());
    // The two steps bracket the delay: nothing is recorded at 0.29 s, and the emoji is there by
    // 0.29 + 0.02 = 0.31 s.
    clock->advance(0.29);
    EXPECT_TRUE(t.recents().isEmpty());
    clock->advance(0.02);
    EXPECT_EQ(t.recents(), QStringList{emoji});
    EXPECT_EQ(storedRecents(), QStringList{emoji});
    EXPECT_FALSE(t.recentsStrip()->isHidden());
    ASSERT_EQ(t.recentCells().size(), 1u);
    EXPECT_EQ(t.recentCells()[0]->toolTip(), QStringLiteral("Smiling Face With Open Mouth"));
}

TEST_F(EmojiToolTest, RecentsKeepSixteenWithoutRepeatsAndShowFourteen) {
    auto& t = make();
    // Seventeen different emoji go in, 0x1F600 to 0x1F610, one more than the list keeps, so the
    // first one falls off the end.
    for (std::uint32_t cp = 0x1F600; cp < 0x1F600 + 17; ++cp)
        t.remember(e(cp));
    t.remember(e(0x1F605)); // again: moves to the front, once
    const QStringList recents = t.recents();
    ASSERT_EQ(recents.size(), 16);
    EXPECT_EQ(recents.front(), e(0x1F605));
    EXPECT_EQ(recents.count(e(0x1F605)), 1);
    EXPECT_FALSE(recents.contains(e(0x1F600))); // the oldest dropped
    // The strip shows fewer than are kept: two of the sixteen have no cell, yet all sixteen are
    // stored.
    EXPECT_EQ(t.recentCells().size(), 14u);
    EXPECT_EQ(storedRecents(), recents);
}

TEST_F(EmojiToolTest, AStoredEmojiTheCatalogueLacksStillShows) {
    // Neither entry is in the catalogue: one is an emoji with a joiner left hanging at its end,
    // the other a plain letter. Each must still get a cell.
    defaults->set(EmojiTool::kRecentsKey, QStringList{e(0x1FAE8) + e(0x200D), QStringLiteral("x")});
    auto& t = make();
    ASSERT_EQ(t.recentCells().size(), 2u);
    EXPECT_EQ(t.recentCells()[1]->item().name, "");
    // With no catalogue name to read out, the text itself becomes the accessible name, and the
    // category falls back to symbols.
    EXPECT_EQ(t.recentCells()[1]->accessibleName(), QStringLiteral("x"));
    EXPECT_EQ(t.recentCells()[1]->item().category, EmojiCategory::symbols);
}

// The delayed recording outlives the widget that began it, so it must neither touch the destroyed
// tool nor be cancelled with it. The result is read from the defaults, with the new emoji ahead of
// the one stored before.
TEST_F(EmojiToolTest, TheCopyIsRecordedEvenWhenThePickerIsGone) {
    defaults->set(EmojiTool::kRecentsKey, QStringList{e(0x1F680)});
    auto& t = make();
    t.copy(e(0x1F431));
    tool.reset(); // the tool switch moved on within 0.3 s
    clock->advance(0.5);
    EXPECT_EQ(storedRecents(), (QStringList{e(0x1F431), e(0x1F680)}));
}

TEST_F(EmojiToolTest, PressPopsUnlessMotionIsReduced) {
    auto& t = make();
    t.grid()->press(0);
    frames_->run(0.05);
    // The recents cell pops too; with reduced motion neither does.
    t.remember(e(0x1F600));
    EmojiCell* cell = t.recentCells()[0];
    QuorvelTest::UserInput::click(cell);
    frames_->run(0.06);
    // The scale is caught mid-pop at 0.06 s; after two more seconds it has settled back to 1.
    EXPECT_GT(cell->popScale(), 1.05);
    frames_->run(2);
    EXPECT_NEAR(cell->popScale(), 1, 1e-3);
    EXPECT_EQ(cell->pops(), 1);
    driver().setReduceMotion(true);
    QuorvelTest::UserInput::click(cell);
    frames_->run(0.06);
    EXPECT_DOUBLE_EQ(cell->popScale(), 1);
    // The press is still counted with reduced motion; only the scale stays at 1, so the count
    // alone does not show that a cell moved.
    EXPECT_EQ(cell->pops(), 2);
}

TEST(EmojiGridColumns, AdaptToTheWidth) {
    struct Case {
        double width;
        int columns;
        double column;
    };
    // Columns are at least 38 wide with gaps of 2, so two need 38 + 2 + 38 = 78, and 77 still
    // gives one. A lone column at 77 stops growing at 46. At 640 there are 16 columns with 15
    // gaps, 30 in all, which leaves 610 / 16 = 38.125 each. A width of 10 still gives one column
    // of 38, wider than the room.
    const Case cases[] = {{38, 1, 38}, {77, 1, 46}, {78, 2, 38}, {640, 16, (640 - 30) / 16.0}, {10, 1, 38}};
    for (const Case& c : cases) {
        EXPECT_EQ(EmojiGridView::columnCount(c.width), c.columns) << c.width;
        EXPECT_DOUBLE_EQ(EmojiGridView::columnWidth(c.width), c.column) << c.width;
    }
}

// A cell at rest is drawn from a kept picture of its glyph (decoding a
// colour emoji on every frame was the grid's whole cost). It looks as the
// glyph drawn directly does, at whole and fractional places, each time.
TEST(EmojiCellPicture, ACellAtRestLooksAsItsGlyphDrawnDirectly) {
    const struct {
        const char* emoji;
        QRectF cell;
    } cases[] = {
        {"😀", QRectF(4, 4, 34, 34)}, {"🚀", QRectF(40.5, 6.25, 34, 34)}, {"👍🏽", QRectF(3, 44, 28, 28)}};
    for (const auto& c : cases) {
        const QString emoji = QString::fromUtf8(c.emoji);
        QImage direct(90, 90, QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::black);
        {
            // The painter lives in its own block so that it has finished before the image is read.
            QPainter p(&direct);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            p.translate(c.cell.center());
            // The glyph is laid out large and scaled down by the zoom about the cell's centre, the
            // geometry that the kept picture has to match.
            p.scale(1 / EmojiCell::kZoom, 1 / EmojiCell::kZoom);
            QFont font(QString::fromLatin1(Fonts::kEmoji));
            // The factor turns units of 1/96 inch into points of 1/72 inch: 32 becomes 24.
            font.setPointSizeF(EmojiCell::glyphPointSize(c.cell.width()) * 72.0 / 96.0);
            p.setFont(font);
            p.setPen(Qt::white);
            // After the scaling above, the box is 1.3 times the cell, 44.2 for a cell of 34, which
            // leaves room around the glyph.
            const double big = c.cell.width() * EmojiCell::kZoom * 1.3;
            p.drawText(QRectF(-big / 2, -big / 2, big, big), Qt::AlignCenter, emoji);
        }
        // The second pass paints when a picture already exists, so a fault in reusing it shows
        // apart from one in making it.
        for (int again = 0; again < 2; ++again) {
            QImage cached(90, 90, QImage::Format_ARGB32_Premultiplied);
            cached.fill(Qt::black);
            {
                QPainter p(&cached);
                p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                // The red would show as a channel difference if a cell at rest used it.
                EmojiCell::paintCell(p, c.cell, emoji, 0, 1, Qt::red);
            }
            int worst = 0, ink = 0;
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 90; ++x) {
                    const QRgb a = direct.pixel(x, y), b = cached.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
                    // Counting the painted pixels guards the comparison: two blank images would
                    // differ by nothing and pass.
                    if (b != qRgb(0, 0, 0)) ++ink;
                }
            EXPECT_GT(ink, 100) << c.emoji << ": the glyph shows";
            EXPECT_LE(worst, 2) << c.emoji << (again ? " (from the kept picture)" : "");
        }
    }
}

// The grid from the keyboard: one Tab stop; the arrows move the ringed
// cell (Down by a row), Space or Return copies the emoji it is on, as a
// click on it does.
TEST_F(EmojiToolTest, TheArrowsWalkTheGridAndReturnCopies) {
    auto& t = make();
    // Keyboard focus takes effect only in the active window, so the keys wait for activation.
    t.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    EmojiGridView* grid = t.grid();
    EXPECT_TRUE(grid->focusPolicy() & Qt::TabFocus);
    grid->setFocus(Qt::TabFocusReason);
    // Taken from the grid's real width, so the expected index follows the layout.
    const int columns = EmojiGridView::columnCount(grid->width());
    QuorvelTest::UserInput::key(&t, Qt::Key_Right);
    QuorvelTest::UserInput::key(&t, Qt::Key_Down);
    // From the first cell, Right leads to 1 and Down adds a row: with 16 columns that is 17. Left
    // then steps back to 16, the start of the second row.
    ASSERT_EQ(grid->keyboardIndex(), 1 + columns);
    QuorvelTest::UserInput::key(&t, Qt::Key_Return);
    const QString chosen = QString::fromStdString(grid->items()[std::size_t(1 + columns)].id);
    EXPECT_EQ(QApplication::clipboard()->text(), chosen);
    QuorvelTest::UserInput::key(&t, Qt::Key_Left);
    QuorvelTest::UserInput::key(&t, Qt::Key_Space);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(grid->items()[std::size_t(columns)].id));
    QuorvelTest::UserInput::key(&t, Qt::Key_End);
    EXPECT_EQ(grid->keyboardIndex(), int(grid->items().size()) - 1);
}
