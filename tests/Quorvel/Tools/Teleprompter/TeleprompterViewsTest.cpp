/*
 * Drives the teleprompter tool as a user would and checks that its widgets and the store agree. A
 * test seeds the defaults, makes a store that reads them, and shows a tool over it; a stored
 * script opens on the stage, an empty one in the editor. Clicks, keys and hovers then change the
 * store, or the test calls the store itself, and the tool swaps faces once posted events are
 * processed. Motion moves only when the test runs frames, so values can be checked at the start,
 * mid-way and at rest.
 */
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Design/Widgets/SpacedText.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterEditor.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStage.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterTool.h"
#include "tests/Quorvel/Tools/Teleprompter/TeleprompterFixture.h"
#include "tests/support/UserInput.h"
#include "Quorvel/Foundation/KeyboardFocus.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTextEdit>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include <gtest/gtest.h>

using namespace Quorvel;
namespace UserInput = QuorvelTest::UserInput;

class TeleprompterViewsTest : public TeleprompterFixture {
protected:
    // The tool was built on a reference to the store, so it goes before the base class resets the
    // store.
    void TearDown() override {
        tool.reset();
        TeleprompterFixture::TearDown();
    }
    // Uses the store the test has made, or makes one from the defaults as they stand. Defaults
    // must therefore be set before makeStore, or before this call when there is no store yet. The
    // second of frames at the end lets first motion settle, so tests begin at rest.
    TeleprompterTool& show(int width = 640, int height = 240) {
        if (!store) makeStore();
        tool = std::make_unique<TeleprompterTool>(*store, QColor(Qt::magenta));
        tool->resize(width, height);
        tool->show();
        QApplication::processEvents();
        frames_->run(1);
        return *tool;
    }
    std::unique_ptr<TeleprompterTool> tool;
};

TEST_F(TeleprompterViewsTest, EmptyEditor) {
    // The clipboard belongs to the whole application, so the test sets its own text first. Whether
    // Paste is offered depends on it.
    QApplication::clipboard()->setText(QStringLiteral("From the clipboard"));
    auto& t = show();
    auto* editor = t.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(t.stage(), nullptr);
    EXPECT_FALSE(editor->placeholder()->isHidden());
    EXPECT_EQ(editor->wordCount()->text(), QStringLiteral("0"));
    EXPECT_EQ(editor->wordsLabel()->text(), QStringLiteral("words"));
    EXPECT_EQ(editor->estimateLabel()->text(), QStringLiteral("Add a script to start"));
    // A blank script cannot play, so there is nothing to present yet.
    EXPECT_FALSE(editor->presentButton()->isEnabled());
    EXPECT_TRUE(editor->clearChip()->isHidden());
    EXPECT_FALSE(editor->pasteChip()->isHidden());
    // Paste takes the clipboard's text; then Clear replaces Paste.
    UserInput::click(editor->pasteChip());
    EXPECT_EQ(store->script(), QStringLiteral("From the clipboard"));
    EXPECT_EQ(editor->textEdit()->toPlainText(), QStringLiteral("From the clipboard"));
    EXPECT_TRUE(editor->pasteChip()->isHidden());
    EXPECT_FALSE(editor->clearChip()->isHidden());
    EXPECT_TRUE(editor->placeholder()->isHidden());
    UserInput::click(editor->clearChip());
    EXPECT_EQ(store->script(), QString());
    // No text on the clipboard: no Paste chip.
    QApplication::clipboard()->clear();
    // The script is already empty again here, so only the missing clipboard text can be what hides
    // the chip.
    QApplication::processEvents();
    EXPECT_TRUE(editor->pasteChip()->isHidden());
}

TEST_F(TeleprompterViewsTest, TypingCountsWordsAndPresentShowsTheStage) {
    auto& t = show();
    auto* editor = t.editor();
    // A click into the script gives it the keyboard.
    UserInput::click(editor->textEdit());
    UserInput::type(editor, QStringLiteral("Hello"));
    EXPECT_EQ(store->script(), QStringLiteral("Hello"));
    // One word takes the singular label; the second word below turns it back to the plural.
    EXPECT_EQ(editor->wordsLabel()->text(), QStringLiteral("word"));
    EXPECT_EQ(editor->estimateLabel()->text(), QStringLiteral("About 1 s on screen"));
    UserInput::type(editor, QStringLiteral(" world"));
    EXPECT_EQ(editor->wordCount()->text(), QStringLiteral("2"));
    EXPECT_EQ(editor->wordsLabel()->text(), QStringLiteral("words"));
    ASSERT_TRUE(editor->presentButton()->isEnabled());
    EXPECT_EQ(editor->sizeChip()->valueView()->accessibleDescription(), QStringLiteral("26 pt"));
    UserInput::click(editor->presentButton());
    QApplication::processEvents();
    EXPECT_TRUE(store->playing());
    ASSERT_NE(t.stage(), nullptr);
    EXPECT_EQ(t.editor(), nullptr);
    // The same size reads "26 pt" in the editor and plain "26" on the stage.
    EXPECT_EQ(t.stage()->sizeChip()->valueView()->accessibleDescription(), QStringLiteral("26"));
    // The button is named for what a press would do, so it says Pause while the text runs.
    EXPECT_EQ(t.stage()->playButton()->accessibleName(), QStringLiteral("Pause"));
}

TEST_F(TeleprompterViewsTest, ChipLimits) {
    struct Case {
        double speed, size;
        bool speedDown, speedUp, sizeDown, sizeUp;
    };
    // The rows are the lowest values, the highest and the defaults. At 0.25 and 14 only plus
    // works, at 3 and 44 only minus, and at 1 and 26 both do.
    const Case cases[] = {{0.25, 14, false, true, false, true},
                          {3, 44, true, false, true, false},
                          {1, 26, true, true, true, true}};
    for (const Case& c : cases) {
        defaults->set(TeleprompterStore::kSpeedKey, c.speed);
        defaults->set(TeleprompterStore::kFontSizeKey, c.size);
        makeStore();
        // No script is stored in this test, so each case opens in the editor and its chips can be
        // reached.
        auto& t = show();
        EXPECT_EQ(t.editor()->speedChip()->minusButton()->isEnabled(), c.speedDown);
        EXPECT_EQ(t.editor()->speedChip()->plusButton()->isEnabled(), c.speedUp);
        EXPECT_EQ(t.editor()->sizeChip()->minusButton()->isEnabled(), c.sizeDown);
        EXPECT_EQ(t.editor()->sizeChip()->plusButton()->isEnabled(), c.sizeUp);
    }
}

// The editor's controls sit on its two cards; a user's clicks reach them
// there: both steppers step, and a click into the text gives it the keys.
TEST_F(TeleprompterViewsTest, EditorControlsOnTheCardsTakeRealClicks) {
    // Showing the editor leaves the keyboard alone; a click on it asks.
    int requests = 0;
    // Adding the bool counts only the calls that ask for the keyboard; calls that give it back add
    // 0. The handler refers to a local variable, so it has to be removed before the test returns.
    KeyboardFocus::setHandler([&](bool take, QWidget*) { requests += take; });
    auto& t = show();
    auto* editor = t.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(UserInput::unreachableControls(editor).isEmpty())
        << UserInput::unreachableControls(editor).join(QStringLiteral("; ")).toStdString();
    UserInput::click(editor->speedChip()->plusButton());
    // One step is 0.25: 1 goes to 1.25, and the two minus clicks further down bring it to 0.75.
    EXPECT_DOUBLE_EQ(store->speed(), 1.25);
    EXPECT_EQ(requests, 1);
    KeyboardFocus::setHandler({});
    UserInput::click(editor->speedChip()->minusButton());
    UserInput::click(editor->speedChip()->minusButton());
    EXPECT_DOUBLE_EQ(store->speed(), 0.75);
    UserInput::click(editor->sizeChip()->plusButton());
    // Size steps by 2: 26 goes to 28, then two clicks down give 24.
    EXPECT_DOUBLE_EQ(store->fontSize(), 28);
    UserInput::click(editor->sizeChip()->minusButton());
    UserInput::click(editor->sizeChip()->minusButton());
    EXPECT_DOUBLE_EQ(store->fontSize(), 24);
    // A click on the placeholder lands in the text under it.
    UserInput::clickAt(editor->placeholder(), editor->placeholder()->rect().center());
    EXPECT_TRUE(editor->textEdit()->hasFocus());
    UserInput::type(editor, QStringLiteral("Say it"));
    EXPECT_EQ(store->script(), QStringLiteral("Say it"));
}

TEST_F(TeleprompterViewsTest, StageMeasuresTicksOnlyWhilePlayingAndDimsTheBar) {
    // Long enough to overflow the stage several times, so the run cannot end during the test.
    defaults->set(TeleprompterStore::kScriptKey, QString(QStringLiteral("word ")).repeated(400));
    makeStore();
    auto& t = show(600, 180);
    auto* stage = t.stage();
    ASSERT_NE(stage, nullptr);
    auto* script = stage->scriptView();
    // The stage reports its own height as the viewport, and the store works out the end of the run
    // from it.
    EXPECT_EQ(store->viewportHeight(), 180);
    EXPECT_GT(store->contentHeight(), 1000);
    // The text is laid out 60 points narrower than the 600-point tool.
    EXPECT_DOUBLE_EQ(script->textWidth(), 540);
    EXPECT_FALSE(script->ticking());
    EXPECT_FALSE(driver().isTicking()); // paused: no frames at all
    EXPECT_DOUBLE_EQ(stage->barOpacity(), 1);
    EXPECT_DOUBLE_EQ(script->progressWidth(), 3); // never thinner than 3 points
    // Here that is 54 + 14.3 − 4 = 64.3. The 0.3 is the share of the viewport above the reading
    // line, the same share that makes 1000 points of text in a 200-point viewport end at 1000 − 60
    // = 940.
    EXPECT_DOUBLE_EQ(script->markerY(), 0.3 * 180 + 0.55 * 26 - 4);

    UserInput::click(stage->playButton());
    EXPECT_TRUE(store->playing());
    EXPECT_TRUE(script->ticking());
    frames_->run(0.5);
    EXPECT_DOUBLE_EQ(stage->barOpacity(), 1) << "the pointer is still over the bar";
    // This point is on the script and off the bar. Dimming needs both: the text playing and the
    // pointer elsewhere.
    UserInput::hover(script, QPoint(300, 40));
    frames_->run(0.5);
    EXPECT_NEAR(stage->barOpacity(), 0.55, 1e-6);
    // Space toggles while the stage has the keyboard.
    UserInput::key(stage, Qt::Key_Space);
    EXPECT_FALSE(store->playing());
    EXPECT_FALSE(script->ticking());
    frames_->run(0.5);
    // Pausing alone brings the bar back to full, though the pointer is still over the script.
    EXPECT_DOUBLE_EQ(stage->barOpacity(), 1);
    EXPECT_FALSE(driver().isTicking());
    // A click on the script toggles too.
    UserInput::click(script, QPoint(300, 60));
    EXPECT_TRUE(store->playing());
    // Hidden: no more frames, though the run goes on.
    tool->hide();
    // Ticking needs the script to be both playing and visible. Hiding stops the frames and leaves
    // the store's run alone, so showing it again picks the ticks up without a new play.
    EXPECT_FALSE(script->ticking());
    EXPECT_TRUE(store->playing());
    tool->show();
    EXPECT_TRUE(script->ticking());
}

TEST_F(TeleprompterViewsTest, SizeStepsRelayoutAndRescheduleTheEnd) {
    defaults->set(TeleprompterStore::kScriptKey, QString(QStringLiteral("word ")).repeated(200));
    makeStore();
    auto& t = show(600, 180);
    auto* script = t.stage()->scriptView();
    const double before = store->contentHeight();
    // Counted after the first showing, so the check below sees only the layouts the step causes:
    // exactly one.
    const int layouts = script->layouts();
    store->play();
    UserInput::click(t.stage()->sizeChip()->plusButton());
    EXPECT_EQ(script->layouts(), layouts + 1);
    // Larger text is taller, which moves the end of the run while it plays. The store must still
    // have an end timer after the new measurement.
    EXPECT_GT(store->contentHeight(), before);
    EXPECT_TRUE(store->endTimerPending());
    // The edit button leaves the stage.
    UserInput::click(t.stage()->editButton());
    QApplication::processEvents();
    EXPECT_TRUE(store->editing());
    EXPECT_NE(t.editor(), nullptr);
}

TEST_F(TeleprompterViewsTest, AHugeStoredSizeStillLaysOutQuickly) {
    defaults->set(TeleprompterStore::kScriptKey, QStringLiteral("one two three"));
    defaults->set(TeleprompterStore::kFontSizeKey, 1e9);
    makeStore();
    auto& t = show(600, 180);
    // The stored size is kept as it is, but the layout uses a size held under a ceiling. That
    // bounds the height here, while the chip still reports the stored number.
    EXPECT_GT(store->contentHeight(), 0);
    EXPECT_LT(store->contentHeight(), 5000);
    EXPECT_EQ(t.stage()->sizeChip()->valueView()->accessibleDescription(), QStringLiteral("1000000000"));
}

TEST_F(TeleprompterViewsTest, RealClicksSwitchFacesFromTheirOwnButtons) {
    defaults->set(TeleprompterStore::kScriptKey, QStringLiteral("one two three"));
    makeStore();
    // A stored script would open on the stage; this makes the tool open on the editor instead.
    store->editScript();
    auto& t = show();
    // The button that starts the change belongs to the face that leaves.
    auto* present = t.editor()->presentButton();
    UserInput::click(present);
    QApplication::processEvents();
    // The pressed button's own face is replaced as a result of its click, so this also shows that
    // the click can finish safely before the face goes.
    ASSERT_NE(t.stage(), nullptr);
    EXPECT_TRUE(store->playing());
    auto* edit = t.stage()->editButton();
    UserInput::click(edit);
    QApplication::processEvents();
    ASSERT_NE(t.editor(), nullptr);
    EXPECT_FALSE(store->playing());
    // processEvents does not deliver deferred deletes posted at this level of the event loop. They
    // are sent by hand so that a face released with deleteLater is not counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int stages = 0;
    // The cast goes by the C++ type, so it finds a stage at whatever depth it sits under the tool.
    for (QWidget* child : t.findChildren<QWidget*>())
        if (dynamic_cast<TeleprompterStage*>(child)) ++stages;
    EXPECT_EQ(stages, 0);
}

TEST_F(TeleprompterViewsTest, TypedParagraphsKeepThreePointsBetweenLines) {
    defaults->set(TeleprompterStore::kScriptKey, QStringLiteral("Stored first line"));
    makeStore();
    auto& t = show();
    if (!t.editor()) store->editScript(); // a stored script opens on the stage
    QApplication::processEvents();
    ASSERT_TRUE(t.editor());
    QTextEdit* edit = t.editor()->textEdit();
    // The caret has to be at the end, or the typed lines would go in ahead of the stored one.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("typed second"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("third"));
    EXPECT_EQ(store->script(), QStringLiteral("Stored first line\ntyped second\nthird"));
    const QTextDocument* doc = edit->document();
    // Three blocks for two Return presses: each one starts a new paragraph, and that paragraph
    // must carry the line spacing too.
    ASSERT_EQ(doc->blockCount(), 3);
    // Each line is its font's height plus 3 points apart from the next.
    const double lineHeight = QFontMetricsF(edit->font()).height();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // LineDistanceHeight adds the value to the line's own height, so the spacing stays the
        // same number of points at any font size.
        EXPECT_EQ(b.blockFormat().lineHeightType(), QTextBlockFormat::LineDistanceHeight)
            << b.text().toStdString();
        EXPECT_DOUBLE_EQ(b.blockFormat().lineHeight(), TeleprompterEditor::kLineSpacing);
        // From one paragraph to the next is a line and the spacing.
        if (b.next().isValid()) {
            const auto* layout = doc->documentLayout();
            // The layout may round positions, so a difference of up to one point is accepted.
            EXPECT_NEAR(layout->blockBoundingRect(b.next()).top() - layout->blockBoundingRect(b).top(),
                        lineHeight + 3, 1.0)
                << b.text().toStdString();
        }
    }
    // Inside a paragraph that wraps, too.
    QTest::keyClicks(edit,
                     QStringLiteral(" and a long run of words that wraps over more than one line here"));
    QTextLayout* wrapped = doc->lastBlock().layout();
    // lineAt(1) below exists only if the paragraph has wrapped.
    ASSERT_GE(wrapped->lineCount(), 2);
    EXPECT_NEAR(wrapped->lineAt(1).y() - wrapped->lineAt(0).y(), lineHeight + 3, 1.0);
    // Undo still takes back only what was typed.
    edit->undo();
    // Qt merges typed characters into larger undo steps, so the exact text left is not pinned.
    // What matters is that the stored line survives.
    EXPECT_NE(store->script(), QStringLiteral("Stored first line\ntyped second\nthird"));
    EXPECT_TRUE(store->script().startsWith(QStringLiteral("Stored first line")));
}

TEST_F(TeleprompterViewsTest, FacesSwitchWithTheirEntrancesAndTheBarFollowsThePointerWithASpring) {
    defaults->set(TeleprompterStore::kScriptKey, QString(QStringLiteral("word ")).repeated(50));
    makeStore();
    auto& t = show(600, 260);
    EXPECT_FALSE(t.isSwitching()); // the first face is simply there
    // The switch under test starts from the editor. If the stage opened first, go back and run the
    // motion out, so that nothing is left over from that change.
    if (!t.editor()) {
        store->editScript();
        QApplication::processEvents();
        frames_->run(2);
    }
    ASSERT_TRUE(t.editor());
    UserInput::click(t.editor()->presentButton());
    QApplication::processEvents();
    ASSERT_TRUE(t.stage());
    auto* stageMotion = GrabbedTransition::find(t.stage());
    ASSERT_TRUE(stageMotion);
    // No frame has run since the switch, so these are the values the entrance starts from.
    EXPECT_DOUBLE_EQ(stageMotion->frame().offset.y(), 14); // rises from 14 points down
    EXPECT_DOUBLE_EQ(stageMotion->frame().opacity, 0);
    frames_->run(0.05);
    EXPECT_GT(stageMotion->frame().offset.y(), 0);
    EXPECT_LT(stageMotion->frame().offset.y(), 14);
    frames_->run(1);
    EXPECT_TRUE(stageMotion->frame().atRest());

    // The pointer over the bar lights it with the press spring.
    auto* stage = t.stage();
    // The text is playing and the pointer is not on the bar, so the bar has already dimmed to
    // 0.55.
    EXPECT_NEAR(stage->barOpacity(), 0.55, 1e-6);
    UserInput::hover(stage->bar());
    EXPECT_TRUE(stage->barSpringing());
    frames_->run(0.05);
    EXPECT_GT(stage->barOpacity(), 0.55);
    EXPECT_LT(stage->barOpacity(), 1);
    frames_->run(1);
    // A spring only comes close to its target, hence the wider tolerance than for a value that has
    // not been sprung.
    EXPECT_NEAR(stage->barOpacity(), 1, 1e-3);
    UserInput::hover(stage->scriptView(), QPoint(300, 40));
    frames_->run(1);
    EXPECT_NEAR(stage->barOpacity(), 0.55, 1e-3);
    EXPECT_FALSE(stage->barSpringing());

    // Back to the editor: it grows from 0.98 while it fades in.
    store->editScript();
    QApplication::processEvents();
    ASSERT_TRUE(t.editor());
    auto* editorMotion = GrabbedTransition::find(t.editor());
    ASSERT_TRUE(editorMotion);
    // Again read before the first frame, so the scale is still exactly its starting value.
    EXPECT_DOUBLE_EQ(editorMotion->frame().scale, 0.98);
    frames_->run(0.05);
    EXPECT_GT(editorMotion->frame().scale, 0.98);
    EXPECT_GT(editorMotion->frame().opacity, 0);
    frames_->run(2);
    EXPECT_TRUE(editorMotion->frame().atRest());
    EXPECT_FALSE(t.isSwitching());
    // Editing stopped the run and both motions are at rest, so nothing asks for frames any more.
    EXPECT_FALSE(driver().isTicking());

    // Reduce Motion: the faces swap at once.
    driver().setReduceMotion(true);
    UserInput::click(t.editor()->presentButton());
    QApplication::processEvents();
    EXPECT_FALSE(t.isSwitching());
    // Either outcome is fine: no transition on the stage at all, or one that is already at rest.
    EXPECT_TRUE(GrabbedTransition::find(t.stage()) == nullptr ||
                GrabbedTransition::find(t.stage())->frame().atRest());
}

// The placeholder's lines are spaced like the script's: a line's height
// and 3 points, measured on the painted text.
TEST_F(TeleprompterViewsTest, PlaceholderLinesAreSpacedLikeTheScript) {
    // Narrow enough for the placeholder to wrap, which the test needs in order to have two lines
    // to measure.
    auto& t = show(520, 240);
    ASSERT_TRUE(t.editor());
    SpacedText* placeholder = t.editor()->placeholder();
    ASSERT_FALSE(placeholder->isHidden());
    EXPECT_EQ(placeholder->text(), TeleprompterEditor::placeholderText());
    EXPECT_GE(placeholder->lineTops(placeholder->width()).size(), 2u) << "the text wraps at this width";
    ASSERT_EQ(placeholder->height(), placeholder->heightForWidth(placeholder->width()))
        << "no line is cut off";

    QImage image(placeholder->size(), QImage::Format_ARGB32_Premultiplied);
    // On a transparent image only painted text has alpha. DrawChildren below leaves out the
    // widget's window background, which would otherwise fill every row.
    image.fill(Qt::transparent);
    placeholder->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The first inked row of each band of text.
    std::vector<int> tops;
    // True while the scan is inside a line of text, so a top is recorded only where ink follows a
    // blank row. Ink on rows 5 to 18 and again from 25 would give tops 5 and 25.
    bool inked = false;
    for (int y = 0; y < image.height(); ++y) {
        bool row = false;
        // One pixel with alpha above 40 is enough to count the row; fainter antialiased edges do
        // not start a line.
        for (int x = 0; x < image.width() && !row; ++x)
            row = qAlpha(image.pixel(x, y)) > 40;
        if (row && !inked) tops.push_back(y);
        inked = row;
    }
    ASSERT_GE(tops.size(), 2u);
    const double lineHeight = QFontMetricsF(t.editor()->textEdit()->font()).height();
    // Both lines start with a capital or a tall letter, so their ink tops
    // are a line apart.
    EXPECT_NEAR(tops[1] - tops[0], lineHeight + TeleprompterEditor::kLineSpacing, 1.5);
}

// The face that goes fades out inside the spring that brings the next one
// in, so the two opacities add up to one all the way through.
TEST_F(TeleprompterViewsTest, OutgoingFaceFadesOnTheIncomingFacesSpring) {
    defaults->set(TeleprompterStore::kScriptKey, QStringLiteral("one two three four"));
    makeStore();
    auto& t = show(600, 260);
    if (!t.editor()) {
        store->editScript();
        QApplication::processEvents();
        frames_->run(2);
    }
    ASSERT_TRUE(t.editor());
    UserInput::click(t.editor()->presentButton());
    QApplication::processEvents();
    // Kept by reference, so the later checks read the same picture's state as the fade goes on and
    // after it ends.
    const LeavingPicture& leaving = t.leavingFace();
    ASSERT_TRUE(leaving.isShowing()) << "the editor's picture stays while it fades";
    EXPECT_DOUBLE_EQ(leaving.opacity(), 1);
    double previous = 1;
    // Twelve frames of 1/60 s make 0.2 s.
    for (int frame = 0; frame < 12; ++frame) {
        frames_->run(1.0 / 60);
        ASSERT_TRUE(leaving.isShowing());
        // The small margin lets two frames in a row have equal opacity; a rise would still fail.
        EXPECT_LT(leaving.opacity(), previous + 1e-9);
        // Clamped because a spring may pass 1, and an opacity must not go below 0.
        EXPECT_NEAR(leaving.opacity(), std::clamp(1 - t.enterProgress(), 0.0, 1.0), 1e-6)
            << "frame " << frame;
        previous = leaving.opacity();
    }
    EXPECT_GT(previous, 0.01) << "a 0.2 s step is still mid-way on the 0.36 s spring";
    EXPECT_LT(previous, 0.5);
    frames_->run(2);
    EXPECT_FALSE(leaving.isShowing());
    EXPECT_FALSE(t.isSwitching());
    store->pause(); // the stage draws frames only while it plays
    frames_->run(1);
    EXPECT_FALSE(driver().isTicking());

    // Reduce Motion: nothing lingers.
    driver().setReduceMotion(true);
    store->editScript();
    QApplication::processEvents();
    // The same reference must read as not showing right after the swap, with no frame run in
    // between.
    EXPECT_FALSE(leaving.isShowing());
    EXPECT_FALSE(t.isSwitching());
}

// Present removes the button that was pressed: the stage it shows takes
// the keyboard, marked by the ring around Play/Pause while the keyboard is
// in use, so the very next Space pauses. Back in the editor, typing goes to
// the script again.
TEST_F(TeleprompterViewsTest, TheStageTakesTheKeyboardWhenPresentShowsIt) {
    defaults->set(TeleprompterStore::kScriptKey, QStringLiteral("one two three"));
    makeStore();
    // The stored script would open on the stage, and Present is in the editor.
    store->editScript();
    auto& t = show();
    t.activateWindow();
    // Qt reports a focus widget only in an active window, so the focus checks below mean nothing
    // until this one is.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    // The click pass comes first and ends with the keyboard back in the script. The keyboard pass
    // relies on that when it asserts where the focus is.
    for (const bool byKeyboard : {false, true}) {
        SCOPED_TRACE(byKeyboard ? "Present by Space" : "Present by a click");
        ASSERT_NE(t.editor(), nullptr);
        if (byKeyboard) {
            ASSERT_EQ(QApplication::focusWidget(), t.editor()->textEdit());
            t.editor()->presentButton()->setFocus(Qt::TabFocusReason);
            FocusVisible::setOn(true); // Tab brought the keyboard here
            UserInput::key(&t, Qt::Key_Space);
        } else {
            UserInput::click(t.editor()->presentButton());
        }
        QApplication::processEvents();
        ASSERT_NE(t.stage(), nullptr);
        ASSERT_TRUE(store->playing());
        // The stage itself has the focus, not its Play/Pause button.
        EXPECT_EQ(QApplication::focusWidget(), t.stage());
        // Sent to the tool and not to the stage, so it pauses only if the keyboard really ended up
        // there.
        UserInput::key(&t, Qt::Key_Space);
        EXPECT_FALSE(store->playing()) << "Space right after Present did not pause";
        UserInput::key(&t, Qt::Key_Space);
        EXPECT_TRUE(store->playing());

        UserInput::click(t.stage()->editButton());
        QApplication::processEvents();
        ASSERT_NE(t.editor(), nullptr);
        // Only the length is compared, so it does not matter where the caret stands: "four " adds
        // 5 characters wherever it goes in.
        const QString before = store->script();
        UserInput::type(&t, QStringLiteral("four "));
        EXPECT_EQ(store->script().size(), before.size() + 5) << store->script().toStdString();
    }
}
