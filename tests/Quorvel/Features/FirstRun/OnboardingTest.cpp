/*
 * Drives the onboarding through its controller, with clicks and keys on the real window, and
 * checks what the views show and what gets stored. Input moves the model's step index, and the
 * view swaps in that step. The steps write the settings, which land in the defaults, and the last
 * step reads them back. The window is reached after show(), and a step view is cast to its own
 * class before its parts are used. Two times are moved by hand: the clock for delayed actions and
 * the frames for animations.
 */
#include "FirstRunFixture.h"
#include "Quorvel/Features/FirstRun/OnboardingKit.h"
#include "tests/support/UserInput.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::OnboardingStep;
using QuorvelKit::OpenMode;
using QuorvelKit::ThemeStyle;
using QuorvelKit::ToolID;

namespace {

using OnboardingTest = FirstRunFixture;

// These three steps fix the indices used in the other tests: 0 is look, 1 is tools and 2 is done.
TEST_F(OnboardingTest, OffersTheInstalledStepsInOrder) {
    EXPECT_EQ(OnboardingStepViews::shown(),
              (std::vector{OnboardingStep::look, OnboardingStep::tools, OnboardingStep::done}));
    // Another step plugs in by kind and takes its place in the order.
    OnboardingStepViews::install(OnboardingStep::welcome, [](const StepContext&, QWidget* parent) {
        return new OnboardingStepView(parent);
    });
    // This step gets a view as well, yet the list below does not contain it: an installed view
    // alone does not make a step appear.
    OnboardingStepViews::install(OnboardingStep::halvo, [](const StepContext&, QWidget* parent) {
        return new OnboardingStepView(parent);
    });
    EXPECT_EQ(OnboardingStepViews::shown(), (std::vector{OnboardingStep::welcome, OnboardingStep::look,
                                                         OnboardingStep::tools, OnboardingStep::done}));
    // The installed views are held statically and outlive this test. An empty factory takes a step
    // out again; without this, welcome would stay at index 0 and shift the steps of later tests in
    // the same process.
    OnboardingStepViews::install(OnboardingStep::welcome, {});
    OnboardingStepViews::install(OnboardingStep::halvo, {});
}

// With three steps the valid indices are 0 to 2, so 99 ends at 2 and -5 at 0. The direction
// follows the move actually made.
TEST_F(OnboardingTest, MovesThroughTheStepsWithClampingAndDirection) {
    OnboardingModel model;
    QSignalSpy moved(&model, &OnboardingModel::stepChanged);
    model.go(99);
    EXPECT_EQ(model.step(), 2);
    EXPECT_TRUE(model.forward());
    model.go(-5);
    EXPECT_EQ(model.step(), 0);
    EXPECT_FALSE(model.forward());
    const int before = int(moved.count());
    model.go(0); // the current index changes nothing, not even the direction
    EXPECT_EQ(moved.count(), before);
    EXPECT_FALSE(model.forward());
    // The last direction was backwards, so this also shows that reset() sets it to forward again.
    model.reset(40);
    EXPECT_EQ(model.step(), 2);
    EXPECT_TRUE(model.forward());
}

TEST_F(OnboardingTest, ShowOpensTheWindowAtAClampedStep) {
    controller().show(0);
    FirstRunWindow* window = controller().window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(760, 540));
    EXPECT_EQ(window->windowTitle(), "Welcome to Quorvel");
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(controller().view()->current(), OnboardingStep::look);
    // Showing again while the window is open must reuse it. An index past either end is clamped as
    // in the model, so 40 gives the last step and -1 the first.
    controller().show(40);
    EXPECT_EQ(controller().window(), window) << "one window for the process";
    EXPECT_EQ(controller().view()->current(), OnboardingStep::done);
    EXPECT_EQ(controller().view()->transition(), 1) << "show() switches without a slide";
    controller().show(-1);
    EXPECT_EQ(controller().view()->current(), OnboardingStep::look);
}

// Walks forward and back through one window, and both the buttons and the keys must act on the
// same step. The step changes at once, while the slide needs frames, so current() can be checked
// before settling but transition() reaches 1 only afterwards.
TEST_F(OnboardingTest, BackContinueDotsAndReturnDriveTheFlow) {
    controller().show(0);
    OnboardingView* view = controller().view();
    QuorvelTest::UserInput::click(view->continueButton());
    EXPECT_EQ(view->current(), OnboardingStep::tools);
    EXPECT_LT(view->transition(), 1) << "the step slides in";
    settle();
    EXPECT_EQ(view->transition(), 1);
    // The dots count from 0 and their spoken name from 1, so index 1 reads "Step 2 of 3".
    EXPECT_EQ(view->dots()->current(), 1);
    EXPECT_EQ(view->dots()->accessibleName(), "Step 2 of 3: Tools");
    QTest::keyClick(controller().window(), Qt::Key_Return);
    EXPECT_EQ(view->current(), OnboardingStep::done);
    EXPECT_FALSE(view->continueButton()->isVisible()) << "the last step has no Continue";
    QuorvelTest::UserInput::click(view->backButton());
    EXPECT_EQ(view->current(), OnboardingStep::tools);
    EXPECT_FALSE(controller().model().forward());
    // A click on the first dot jumps back to it.
    const QRectF first = view->dots()->dotRect(0);
    // The click position is relative to the dots widget, the same coordinates dotRect() answers
    // in.
    QuorvelTest::UserInput::click(view->dots(), first.center().toPoint());
    EXPECT_EQ(view->current(), OnboardingStep::look);
    // Look has a step after it, so staying here means that Ctrl+Right is ignored, not that the
    // flow has reached an end.
    QTest::keyClick(controller().window(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(view->current(), OnboardingStep::look);
}

TEST_F(OnboardingTest, ReduceMotionTurnsTheSlideIntoAFadeThatStillPlays) {
    controller().show(0);
    driver().setReduceMotion(true);
    QuorvelTest::UserInput::click(controller().view()->continueButton());
    EXPECT_LT(controller().view()->transition(), 1) << "the fade still animates";
    // Stops part of the way, so the opacity has to lie strictly between 0 and 1. After a full run
    // the check would say nothing about the fade.
    frames_->run(0.1);
    auto* t = GrabbedTransition::find(controller().view()->stepView());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->frame().offset.x(), 0) << "no slide under Reduce Motion";
    EXPECT_GT(t->frame().opacity, 0);
    EXPECT_LT(t->frame().opacity, 1);
}

// The wait grows by 0.045 for each place in the row: 0.2 + 3 × 0.045 = 0.335. Place 40 would give
// 1.8 but is held at 0.54, so late elements do not keep the user waiting.
TEST_F(OnboardingTest, EntrancesStaggerAndOnlyFadeUnderReduceMotion) {
    QWidget host;
    auto* a = new QWidget(&host);
    auto* b = new QWidget(&host);
    OBAppear* first = OBAppear::attach(a, 3, 0.2);
    OBAppear* capped = OBAppear::attach(b, 40);
    EXPECT_NEAR(first->wait(), 0.335, 1e-9);
    EXPECT_NEAR(capped->wait(), 0.54, 1e-9);
    driver().setReduceMotion(true);
    host.show();
    EXPECT_EQ(first->opacity(), 0);
    EXPECT_EQ(first->offsetY(), 0);
    // 0.45 lies between the two waits, 0.335 and 0.54, so the first has begun to fade in and the
    // capped one has not.
    frames_->run(0.45);
    EXPECT_GT(first->opacity(), 0) << "fades in after its wait";
    EXPECT_EQ(capped->opacity(), 0);
    frames_->run(2);
    EXPECT_EQ(capped->opacity(), 1);
}

TEST_F(OnboardingTest, ClosingEarlyRecordsTheOnboardingAndOpensNothing) {
    controller().show(1);
    controller().window()->close();
    EXPECT_FALSE(controller().window()->isVisible());
    EXPECT_EQ(defaults->boolValue("didOnboard"), true);
    // Well past the delays after which a finished onboarding opens home and flashes its hint, so
    // neither has been left scheduled by the close.
    clock->advance(3);
    EXPECT_EQ(homeOpened, 0);
    EXPECT_TRUE(flashes.isEmpty());
    // Shown again: the same window, back at the first step.
    FirstRunWindow* window = controller().window();
    controller().show(0);
    EXPECT_EQ(controller().window(), window);
    EXPECT_EQ(controller().view()->current(), OnboardingStep::look);
}

TEST_F(OnboardingTest, FinishingHandsOverToTheNotch) {
    for (OpenMode mode : {OpenMode::hover, OpenMode::click}) {
        // Both rounds share one fixture, so the records of the first have to go before the second
        // is counted.
        homeOpened = 0;
        flashes.clear();
        settings->setOpenMode(mode);
        controller().show(2);
        QTest::keyClick(controller().window(), Qt::Key_Return); // "Open Quorvel"
        EXPECT_FALSE(controller().window()->isVisible());
        EXPECT_EQ(defaults->boolValue("didOnboard"), true);
        clock->advance(0.34);
        EXPECT_EQ(homeOpened, 0);
        clock->advance(0.02);
        EXPECT_EQ(homeOpened, 1);
        clock->advance(0.58);
        EXPECT_TRUE(flashes.isEmpty());
        clock->advance(0.03);
        // Fatal, because the next line reads the first entry.
        ASSERT_EQ(flashes.size(), 1);
        EXPECT_EQ(flashes[0], mode == OpenMode::click ? "Click the top centre to open it"
                                                      : "Top centre of the screen opens it");
    }
}

TEST_F(OnboardingTest, AFailedRecordIsLoggedAndAskedAgainNextLaunch) {
    // A folder that cannot exist: every write fails.
    QFile blocker(dir.filePath("blocker"));
    // An ordinary file takes the place of the folder, so the path below it cannot be created,
    // whatever rights the user running the tests has.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    open(dir.filePath("blocker/defaults.json"));
    // Qt takes a plain function pointer as handler, so the lambda cannot capture, and only a
    // static can be reached from inside it. It keeps its content between runs, hence the clear().
    static QStringList warnings;
    warnings.clear();
    const auto previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg) warnings << text;
        });
    controller().show(0);
    controller().finish();
    // The handler applies to the whole process. It is put back before the first fatal check, which
    // could otherwise leave the test with it still installed.
    qInstallMessageHandler(previous);
    ASSERT_FALSE(defaults->lastWriteSucceeded());
    EXPECT_TRUE(warnings.join('\n').contains("onboarding is done")) << warnings.join('\n').toStdString();
    // The next launch reads no flag and shows the onboarding again.
    UserDefaults again(dir.filePath("blocker/defaults.json"));
    EXPECT_FALSE(again.boolValue("didOnboard").has_value());
}

TEST_F(OnboardingTest, LookCardsWriteTheThemeAtOnce) {
    controller().show(0);
    // The cast gives null if another step is showing, and the check below then stops the test
    // before the pointer is used.
    auto* look = dynamic_cast<LookStep*>(controller().view()->stepView());
    ASSERT_TRUE(look);
    EXPECT_TRUE(look->card(ThemeStyle::neon)->selected()) << "neon is the default look";
    QuorvelTest::UserInput::click(look->card(ThemeStyle::minimal));
    // Read from the defaults and not from the card, which shows that the click is stored at once,
    // without Continue.
    EXPECT_EQ(defaults->stringValue("theme"), "minimal");
    EXPECT_TRUE(look->card(ThemeStyle::minimal)->selected());
    EXPECT_FALSE(look->card(ThemeStyle::neon)->selected());
    EXPECT_EQ(look->card(ThemeStyle::neon)->accessibleName(),
              "Neon look. Electric colours with the glow turned up.");
    // The ring moves to the chosen card over some frames, so its place is compared only after it
    // has come to rest.
    settle();
    EXPECT_EQ(look->ringRect(), QRectF(look->card(ThemeStyle::minimal)->geometry()));
    EXPECT_EQ(LookPalette{ThemeStyle::minimal}.accent(ToolID::sales), QColor(Qt::white));
    EXPECT_EQ(LookPalette{ThemeStyle::minimal}.tint(ToolID::home), QColor(0xF2, 0xF2, 0xF7));
    EXPECT_EQ(LookPalette{ThemeStyle::neon}.accent(ToolID::sales), QColor(0x39, 0xFF, 0x88));
}

// A preset counts as selected only while the hidden tools match it exactly. Essentials leaves 9 of
// 19 on; switching emoji on as well matches neither preset, so both lose their mark.
TEST_F(OnboardingTest, ToolsStepPresetsAndTilesEditTheHiddenTools) {
    controller().show(1);
    auto* tools = dynamic_cast<ToolsStep*>(controller().view()->stepView());
    ASSERT_TRUE(tools);
    EXPECT_EQ(tools->countLabel()->text(), "19 of 19 on");
    EXPECT_TRUE(tools->allOn()->selected());
    QuorvelTest::UserInput::click(tools->essentials());
    const auto stored = defaults->stringListValue("hiddenTools");
    ASSERT_TRUE(stored);
    QStringList expected;
    for (ToolID tool : QuorvelKit::ToolPresets::essentialsHidden())
        expected << QString::fromUtf8(QuorvelKit::raw(tool).data());
    // Sorted on both sides, since only which tools are hidden matters here and not the order they
    // are stored in.
    QStringList sorted = *stored;
    sorted.sort();
    expected.sort();
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(tools->countLabel()->text(), "9 of 19 on");
    EXPECT_TRUE(tools->essentials()->selected());
    EXPECT_FALSE(tools->tile(ToolID::emoji)->on());
    QuorvelTest::UserInput::click(tools->tile(ToolID::emoji));
    EXPECT_TRUE(tools->tile(ToolID::emoji)->on());
    EXPECT_FALSE(tools->essentials()->selected());
    EXPECT_FALSE(tools->allOn()->selected());
    // Home cannot be switched off, so the click must leave its tile on.
    QuorvelTest::UserInput::click(tools->tile(ToolID::home));
    EXPECT_TRUE(tools->tile(ToolID::home)->on());
    EXPECT_EQ(tools->tile(ToolID::home)->toolTip(), "Home is always on");
    EXPECT_EQ(tools->tile(ToolID::emoji)->toolTip(), "Hide Emoji");
    // The grid follows the user's dock order.
    settings->setOrder({ToolID::weather, ToolID::home});
    ASSERT_FALSE(tools->tiles().empty());
    EXPECT_EQ(tools->tiles()[0]->tool(), ToolID::weather);
    EXPECT_EQ(int(tools->tiles().size()), 19);
}

// Settings and hooks are set before show(), so the first values test the reading on appear. The
// changes made afterwards test that the open step follows them without being shown again.
TEST_F(OnboardingTest, DoneStepRecapsTheStoresLive) {
    hooks->claude = true;
    settings->setHidden(QuorvelKit::ToolPresets::essentialsHidden());
    settings->setOpenMode(OpenMode::click);
    controller().show(2);
    auto* done = dynamic_cast<DoneStep*>(controller().view()->stepView());
    ASSERT_TRUE(done);
    EXPECT_EQ(hooks->refreshes, 1) << "the hooks are read again on appear";
    EXPECT_EQ(done->recap(0)->value(), "Neon");
    EXPECT_EQ(done->recap(1)->value(), "9 of 19 on");
    EXPECT_EQ(done->recap(2)->value(), "Click");
    EXPECT_EQ(done->recap(3)->value(), "Ctrl+Alt+Super+Space");
    EXPECT_EQ(done->recap(4)->value(), "Claude Code");
    EXPECT_EQ(done->hint()->text(),
              "Click the notch at the top centre of the screen, or press Ctrl+Alt+Super+Space.");
    settings->setTheme(ThemeStyle::playful);
    hooks->codex = true;
    // Setting the field tells nobody by itself; the step hears of the new agent through this
    // signal.
    Q_EMIT hooks->changed();
    EXPECT_EQ(done->recap(0)->value(), "Playful");
    EXPECT_EQ(done->recap(4)->value(), "Claude Code, Codex");
}

TEST_F(OnboardingTest, KeyCapsAndTheDrawnCheck) {
    KeyCapsView caps(KeyCapsView::split("Ctrl+Alt+Super+Space"));
    const auto rects = caps.capRects();
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0].height(), 24);
    KeyCapsView glyph(KeyCapsView::split("⌘"));
    EXPECT_EQ(glyph.capRects()[0].width(), 26) << "a single glyph is 26 wide";
    DrawnCheck check(58, OB::green());
    // The drawing starts when the check is shown and moves only with the frames, so the ring is
    // still at 0 before the run.
    check.show();
    EXPECT_EQ(check.ring(), 0);
    frames_->run(1.5);
    EXPECT_EQ(check.ring(), 1);
    EXPECT_EQ(check.tick(), 1);
    // Switched on before the second check is made, so that one has its end state without a single
    // frame.
    driver().setReduceMotion(true);
    DrawnCheck still(58, OB::green());
    still.show();
    EXPECT_EQ(still.ring(), 1) << "complete at once under Reduce Motion";
    EXPECT_EQ(still.pop(), 1);
}

} // namespace
