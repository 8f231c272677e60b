/*
 * Drives the unit converter through its chips, field, buttons and keys, and checks the figure, the
 * summary line, the stored settings and the system clipboard. Each view is built over the
 * fixture's settings, so what one view stores, or a test writes beforehand, decides how the next
 * one starts. Typed text is parsed into a value, converted for the current pair of units and shown
 * as a result or a dash, and the copy button follows that outcome. The copied mark runs on the
 * test clock, while pictures and repaint counts depend on frames that are stepped by hand.
 */
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Converter/ConverterTool.h"
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "tests/support/PaintWatch.h"
#include "tests/support/ToolViewFixture.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace Quorvel;

class ConverterToolTest : public ToolViewFixture<ConverterTool> {
protected:
    // Replaces the current view, so references from an earlier make() are dead afterwards. With
    // show set to false a test can look at the state before the view appears. Events are processed
    // so that queued layout and show work is done on return.
    ConverterTool& make(bool show = true, int width = 640, int height = 240) {
        tool = std::make_unique<ConverterTool>(*defaults, live, QColor(Qt::cyan));
        tool->resize(width, height);
        if (show) tool->show();
        QApplication::processEvents();
        return *tool;
    }
    QString stored(const char* key) const {
        return defaults->stringValue(key).value_or(QStringLiteral("<none>"));
    }
};

TEST_F(ConverterToolTest, FirstStartShowsOneKilometreInMiles) {
    auto& t = make();
    EXPECT_EQ(t.category(), QuorvelKit::UnitCategory::length);
    EXPECT_EQ(t.fromID(), QStringLiteral("km"));
    EXPECT_EQ(t.toID(), QStringLiteral("mi"));
    EXPECT_EQ(t.input(), QStringLiteral("1"));
    // 1 / 1.609344 = 0.62137119..., shown to seven significant digits.
    EXPECT_EQ(t.resultText(), QStringLiteral("0.6213712"));
    EXPECT_EQ(t.resultNumber()->text(), QStringLiteral("0.6213712"));
    EXPECT_EQ(t.summaryText(), QStringLiteral("1 km = 0.6213712 mi"));
    EXPECT_EQ(t.categoryPicker()->selection(), QStringLiteral("length"));
    EXPECT_TRUE(t.copyButton()->isEnabled());
    EXPECT_EQ(t.valueField()->accessibleName(), QStringLiteral("Value in Kilometres"));
    // The accessible name spells the unit out, while the summary uses its symbol.
    EXPECT_EQ(t.resultNumber()->accessibleName(), QStringLiteral("Result: 0.6213712 Miles"));
}

TEST_F(ConverterToolTest, CategoryChipsSetTheDefaultPairAndKeepTheValue) {
    auto& t = make();
    t.setInput(QStringLiteral("37"));
    t.categoryPicker()->clickChip(2); // Temp
    EXPECT_EQ(t.fromID(), QStringLiteral("C"));
    EXPECT_EQ(t.toID(), QStringLiteral("F"));
    EXPECT_EQ(t.input(), QStringLiteral("37"));
    // The value survives the change of category and is read in the new unit: 37 × 9 / 5 + 32 =
    // 98.6.
    EXPECT_EQ(t.resultText(), QStringLiteral("98.6"));
    EXPECT_EQ(stored(ConverterTool::kCategoryKey), QStringLiteral("temperature"));
    // The chip of the category shown resets a swapped pair.
    t.swapUnits();
    EXPECT_EQ(t.fromID(), QStringLiteral("F"));
    // A click on the chip already chosen is not ignored: it puts the default pair back and stores
    // it.
    t.categoryPicker()->clickChip(2);
    EXPECT_EQ(t.fromID(), QStringLiteral("C"));
    EXPECT_EQ(stored(ConverterTool::kFromKey), QStringLiteral("C"));
}

// Each category chip carries its name and tooltip, the chosen one says so;
// Tab reaches the row of chips as one stop and the arrows choose.
TEST_F(ConverterToolTest, CategoryChipsAreNamedAndChosenByKeyboard) {
    auto& t = make();
    t.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    ChipPicker* picker = t.categoryPicker();
    QStringList names;
    for (QWidget* w : picker->findChildren<QWidget*>())
        names << w->accessibleName() + (w->accessibleDescription().isEmpty()
                                            ? QString()
                                            : " (" + w->accessibleDescription() + ")");
    // The third name is read below, so the test has to stop if there are fewer.
    ASSERT_GE(names.size(), 3) << names.join(", ").toStdString();
    EXPECT_EQ(names.first(), QStringLiteral("Length (selected)")) << names.join(", ").toStdString();
    EXPECT_EQ(names[2], QStringLiteral("Temp")) << names.join(", ").toStdString();
    // The tooltip of the chip under the pointer.
    QHelpEvent help(QEvent::ToolTip, picker->chipRect(2).center().toPoint(),
                    picker->mapToGlobal(picker->chipRect(2).center().toPoint()));
    // Sending the help event directly avoids waiting for a resting pointer. The picker has to find
    // the chip from the position in the event.
    QApplication::sendEvent(picker, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Temp"));
    QToolTip::hideText();

    // Gives Tab a known starting point inside the tool.
    t.setFocus();
    for (int i = 0; i < 6 && QApplication::focusWidget() != picker; ++i)
        QuorvelTest::UserInput::key(&t, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), picker) << "Tab never reached the category chips";
    // Two steps right from Length, the first chip, reach Temp. Each step chooses at once, with no
    // confirming key, and the choice is stored.
    QuorvelTest::UserInput::key(&t, Qt::Key_Right);
    QuorvelTest::UserInput::key(&t, Qt::Key_Right);
    EXPECT_EQ(t.category(), QuorvelKit::UnitCategory::temperature);
    frames_->run(1);
    Testing::savePicture(Testing::renderWidget(t), "converter", "category-chips-keyboard");
    EXPECT_EQ(stored(ConverterTool::kCategoryKey), QStringLiteral("temperature"));
    QuorvelTest::UserInput::key(&t, Qt::Key_Home);
    // Home is already on the first chip, so Left must stay there and not wrap round to the last
    // category.
    QuorvelTest::UserInput::key(&t, Qt::Key_Left);
    EXPECT_EQ(t.category(), QuorvelKit::UnitCategory::length);

    // Swap is on the Tab path too, and Space swaps.
    for (int i = 0; i < 8 && QApplication::focusWidget() != t.swapButton(); ++i)
        QuorvelTest::UserInput::key(&t, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), t.swapButton()) << "Tab never reached Swap units";
    frames_->run(1);
    Testing::savePicture(Testing::renderWidget(t), "converter", "swap-keyboard");
    // Returning to Length restored km to mi, so one swap leaves mi on the left.
    QuorvelTest::UserInput::key(&t, Qt::Key_Space);
    EXPECT_EQ(t.fromID(), QStringLiteral("mi"));
}

TEST_F(ConverterToolTest, DamagedSettingsAreRepairedOnAppearance) {
    struct Case {
        const char* category;
        const char* from;
        const char* to;
        const char* shownFrom; // before appearance
        const char* storedCategory;
    };
    // One thing is wrong in each case. A kg source under length shows as mm until the repair; an
    // unknown category is read as length, so km still fits; under mass only the target F is
    // foreign, so kg is shown.
    const Case cases[] = {
        {"length", "kg", "mi", "mm", "length"},
        {"bogus", "km", "mi", "km", "length"},
        {"mass", "kg", "F", "kg", "mass"},
    };
    for (const Case& c : cases) {
        defaults->set(ConverterTool::kCategoryKey, c.category);
        defaults->set(ConverterTool::kFromKey, c.from);
        defaults->set(ConverterTool::kToKey, c.to);
        // The view is made hidden because the repair happens on appearance: the first check sees
        // what a damaged setting shows, the later ones what is stored after show().
        auto& t = make(false);
        EXPECT_EQ(t.fromUnit().id, std::string_view(c.shownFrom)) << c.category;
        t.show();
        QApplication::processEvents();
        // The repair replaces the pair as a whole. Even when only one unit was wrong, both stored
        // units must be the category's defaults.
        const auto pair = QuorvelKit::defaultPair(t.category());
        EXPECT_EQ(stored(ConverterTool::kCategoryKey), QString::fromLatin1(c.storedCategory));
        EXPECT_EQ(stored(ConverterTool::kFromKey).toStdString(), pair.from);
        EXPECT_EQ(stored(ConverterTool::kToKey).toStdString(), pair.to);
        EXPECT_FALSE(t.valueField()->hasFocus()) << "showing the tool never takes the keyboard";
    }
    // Settings that fit are left alone.
    defaults->set(ConverterTool::kCategoryKey, "length");
    defaults->set(ConverterTool::kFromKey, "ft");
    // Equal units are a valid pair, not damage, so they must survive the appearance.
    defaults->set(ConverterTool::kToKey, "ft");
    auto& t = make();
    EXPECT_EQ(t.fromID(), QStringLiteral("ft"));
    EXPECT_EQ(t.resultText(), QStringLiteral("1")); // the same unit on both sides
}

TEST_F(ConverterToolTest, SwapTwiceReturnsAndTurnsAFullCircle) {
    auto& t = make();
    QuorvelTest::UserInput::click(t.swapButton());
    EXPECT_EQ(t.fromID(), QStringLiteral("mi"));
    EXPECT_EQ(t.resultText(), QStringLiteral("1.609344"));
    QuorvelTest::UserInput::click(t.swapButton());
    EXPECT_EQ(t.fromID(), QStringLiteral("km"));
    // The turn adds up, 180 degrees for each swap, and does not go back to 0 when the units do.
    EXPECT_EQ(t.swapTurns(), 360);
}

TEST_F(ConverterToolTest, TypedValues) {
    auto& t = make();
    struct Case {
        const char* typed;
        const char* result;
        const char* summary;
    };
    // A lone comma or a number followed by a unit is not a value and gives dashes. A comma between
    // digits is a decimal point: "2,5" is 2.5 and 2.5 × 0.6213712 = 1.553428. The summary shows
    // the parsed number, so "1,50" becomes 1.5, and very large values switch to exponent form.
    const Case cases[] = {
        {"", "—", "— km = — mi"},
        {",", "—", "— km = — mi"},
        {"5 km", "—", "— km = — mi"},
        {"2,5", "1.553428", "2.5 km = 1.553428 mi"},
        {"1,50", "0.9320568", "1.5 km = 0.9320568 mi"},
        {"1e13", "6.2137e+12", "1.0000e+13 km = 6.2137e+12 mi"},
    };
    for (const Case& c : cases) {
        // With the old text selected, the first key replaces it.
        t.valueField()->selectAll();
        QTest::keyClicks(t.valueField(), QString::fromUtf8(c.typed));
        // An empty string sends no keys at all, so Backspace is needed to delete the selection.
        if (QString::fromUtf8(c.typed).isEmpty()) QTest::keyClick(t.valueField(), Qt::Key_Backspace);
        // The input keeps the text as typed, even when it does not parse.
        EXPECT_EQ(t.input(), QString::fromUtf8(c.typed));
        EXPECT_EQ(t.resultText(), QString::fromUtf8(c.result)) << c.typed;
        EXPECT_EQ(t.summaryText(), QString::fromUtf8(c.summary)) << c.typed;
        EXPECT_EQ(t.copyButton()->isEnabled(), QString::fromUtf8(c.result) != QStringLiteral("—"));
    }
}

TEST_F(ConverterToolTest, CopyPutsOnlyTheFigureAndShowsTheCheckForAMoment) {
    auto& t = make();
    QuorvelTest::UserInput::click(t.copyButton());
    // The clipboard gets the bare number; only the status message carries the unit.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0.6213712"));
    EXPECT_EQ(live.flash(), QStringLiteral("Copied 0.6213712 mi"));
    EXPECT_TRUE(t.copied());
    clock->advance(0.7);
    // The first copy is at 0 s and this one at 0.7 s. At 1.21 s the mark is gone, so it ended on
    // the first copy's time; had the second restarted it, it would still be showing.
    t.copyResult(); // a second copy does not extend the first mark
    clock->advance(0.51);
    EXPECT_FALSE(t.copied());
    // By 2.21 s the second copy's time has passed as well and must not have brought the mark back.
    clock->advance(1);
    EXPECT_FALSE(t.copied());
    // Nothing to copy: nothing happens.
    t.setInput(QStringLiteral("x"));
    // "x" gives no result, so the text placed here has to survive the copy.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    t.copyResult();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(ConverterToolTest, ACopiedMarkOutlivingItsViewIsHarmless) {
    auto& t = make();
    t.copyResult();
    // The view is destroyed while its copied mark is still due to end. Advancing by 2 s passes
    // that moment, and the test succeeds if nothing reaches for the dead view.
    tool.reset(); // the tool switch moved on
    clock->advance(2);
    SUCCEED();
}

TEST_F(ConverterToolTest, PresetChipsFitTheWidthAndFillInAConversion) {
    // Narrowing the panel drops the last chips: all four, then three, then two.
    std::vector<std::size_t> seen;
    for (int width = 800; width >= 200; width -= 20) {
        auto& t = make(true, width);
        const std::size_t count = t.visiblePresetChips().size();
        // Only changes in the count are recorded, so 31 widths shrink to 4, 3, 2. A count that
        // rose again as the panel narrowed would add an entry and fail.
        if (seen.empty() || seen.back() != count) seen.push_back(count);
        // The chips drawn fit the row.
        const auto chips = t.visiblePresetChips();
        // Two chips are the minimum at any width tried here, so the right edge is checked only
        // while there are more.
        if (count > 2) {
            EXPECT_LE(chips.back()->geometry().right(), width) << width;
        }
    }
    EXPECT_EQ(seen, (std::vector<std::size_t>{4, 3, 2}));
    auto& t = make(true, 800);
    t.categoryPicker()->clickChip(2);
    // The presets belong to the category, so the chips are read again after the change.
    auto chips = t.visiblePresetChips();
    ASSERT_EQ(chips.size(), 4u);
    // (100 - 32) × 5 / 9 = 37.78.
    EXPECT_EQ(chips[2]->accessibleName(), QStringLiteral("100 °F = 37.78 °C"));
    // One click sets both units and the value, and the text field has to follow the stored input.
    QuorvelTest::UserInput::click(chips[1]);
    EXPECT_EQ(t.fromID(), QStringLiteral("C"));
    EXPECT_EQ(t.toID(), QStringLiteral("F"));
    EXPECT_EQ(t.input(), QStringLiteral("37"));
    EXPECT_EQ(t.valueField()->text(), QStringLiteral("37"));
    EXPECT_EQ(t.resultText(), QStringLiteral("98.6"));
}

// The field takes the keyboard as the tool appears, and its card glides to
// focused. Under the neon look the card only takes its tint half way, so it
// is repainted for the tint alone, not on each frame of the glide (a repaint inside the
// panel's entrance redraws the whole tool); under the other looks its
// outline fades in frame by frame.
TEST_F(ConverterToolTest, FocusGlideRepaintsTheCardOnlyWhenItsLookChanges) {
    for (ThemeStyle look : {ThemeStyle::neon, ThemeStyle::minimal}) {
        Testing::LookGuard guard(look);
        auto frames = std::make_unique<ManualFrameSource>();
        // The driver takes ownership on the next line, so the raw pointer is kept to step frames.
        // It hides the fixture's clock inside this loop and is valid until another source is
        // installed.
        ManualFrameSource* clock = frames.get();
        AnimationDriver::shared().installFrameSource(std::move(frames));
        auto& t = make();
        // Focus events are sent directly so that the result does not depend on the window being
        // active. The half second lets the fade-out finish, so the glide starts from rest.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(t.valueField(), &out);
        clock->run(0.5);
        int paints = 0;
        {
            QuorvelTest::PaintWatch watch(t.fromCard());
            // Drops paints counted before the focus change, leaving only those of the glide.
            watch.reset();
            QFocusEvent in(QEvent::FocusIn);
            QApplication::sendEvent(t.valueField(), &in);
            // Twenty frames are a third of a second. Events are processed after each one, since Qt
            // would otherwise merge the pending repaints into one.
            for (int i = 0; i < 20; ++i) {
                clock->advance(1.0 / 60);
                QApplication::processEvents();
            }
            paints = watch.paints();
        }
        // Under neon: the tint, and the field's own focus change showing
        // through it.
        if (look == ThemeStyle::neon)
            EXPECT_LE(paints, 2);
        else
            EXPECT_GE(paints, 5);
        // Without a lower bound, neon would also pass if the card were never repainted.
        EXPECT_GE(paints, 1) << Testing::lookName(look).toStdString();
        // The view goes before its frame source is replaced, so nothing of it is still animating
        // on the old one.
        tool.reset();
        AnimationDriver::shared().installFrameSource(std::make_unique<ManualFrameSource>());
    }
}
