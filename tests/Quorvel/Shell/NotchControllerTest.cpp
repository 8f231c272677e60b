// The notch controller's state machine over a fake desktop and virtual time:
// hover, click, drag, pin, hold, Escape, the status menu, cards and screens.
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/NotchPanelWindow.h"
#include "tests/support/FakeNotchPlatform.h"
#include "tests/support/NotchTestStores.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::ClosedStyle;
using QuorvelKit::DisplayChoice;
using QuorvelKit::OpenMode;
using QuorvelKit::PanelSize;
using QuorvelKit::Point;
using QuorvelKit::Rect;
using QuorvelKit::Size;
using QuorvelKit::ToolID;

namespace {

// With the plain closed style the hot zone is 230 × 36 at the top centre:
// x 605…835, y 864…900. The panel is 690 × 375; its rectangle is
// x 363…1077, y 511…900.
const Point inZone{720, 890};
const Point inPanel{720, 700};
const Point besidePanel{1100, 880};
const Point away{100, 100};

class NotchControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::install(clock);
        AppSettings& s = notchStores.settings;
        s.setOpenMode(OpenMode::hover);
        s.setHoverDelay(0.15);
        s.setPanelSize(PanelSize::automatic);
        s.setDisplay(DisplayChoice::automatic);
        s.setClosedStyle(ClosedStyle::plain);
        auto fake = std::make_unique<FakePlatform>();
        platform = fake.get();
        controller = std::make_unique<NotchController>(std::move(fake), notchStores());
        controller->start();
    }
    void TearDown() override {
        controller.reset();
        Clock::install(nullptr);
    }

    // The pointer moves to p (coalesced to one move event).
    void moveTo(Point p) {
        platform->pointerAt = p;
        platform->handlers.pointer(buttonDown ? PointerEvent::leftDragged : PointerEvent::moved);
    }
    void press() {
        buttonDown = true;
        platform->handlers.pointer(PointerEvent::leftDown);
    }
    void release() {
        buttonDown = false;
        platform->handlers.pointer(PointerEvent::leftUp);
    }
    void clickAt(Point p) {
        platform->pointerAt = p;
        press();
        release();
    }
    void openByHover() {
        moveTo(inZone);
        clock->advance(0.15);
        ASSERT_TRUE(state().open());
    }
    NotchState& state() { return controller->state(); }
    bool takesMouse() const { return !platform->ignores; }

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    FakePlatform* platform = nullptr;
    NotchTestStores notchStores;
    std::unique_ptr<NotchController> controller;
    bool buttonDown = false;
};

// MARK: - Layout

TEST_F(NotchControllerTest, FirstLayoutSizesTheNotchAndPlacesOneWindowAtTheTopCentre) {
    EXPECT_EQ(platform->windowsCreated, 1);
    EXPECT_EQ(state().closed(), (Size{190, 30})); // top bar 24 + 6
    EXPECT_FALSE(state().hardware());
    EXPECT_EQ(state().panel(), (Size{690, 375}));
    ASSERT_EQ(platform->placed.size(), 1u);
    // Panel plus 30 on each side and below, hanging from the top edge.
    EXPECT_EQ(platform->placed.back(), (Rect{345, 495, 750, 405}));
    EXPECT_EQ(controller->panelRect(), (Rect{363, 511, 714, 389}));
    EXPECT_EQ(controller->hotZone(), (Rect{605, 864, 230, 36}));
    EXPECT_TRUE(platform->ignores); // lets the pointer through at first

    // The ears widen the hot zone by 156.
    notchStores.settings.setClosedStyle(ClosedStyle::agentRevenue);
    EXPECT_EQ(controller->hotZone(), (Rect{527, 864, 386, 36}));
}

// What waits for the notch runs on the turn after its first frame (so the
// frame reaches the display first), once; later askers run on the next turn.
TEST_F(NotchControllerTest, WhatWaitsForTheNotchRunsAfterItsFirstFrame) {
    std::vector<std::string> log;
    controller->whenShown([&] { log.emplace_back("first"); });
    controller->whenShown([&] { log.emplace_back("second"); });
    clock->advance(1.0);
    EXPECT_TRUE(log.empty()) << "nothing before the first frame";
    controller->firstFrameDrawn();
    EXPECT_TRUE(log.empty()) << "not inside the paint";
    clock->advance(0);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    controller->firstFrameDrawn(); // a later frame calls nothing again
    clock->advance(5);
    EXPECT_EQ(log.size(), 2u);

    controller->whenShown([&] { log.emplace_back("later"); });
    EXPECT_EQ(log.size(), 2u);
    clock->advance(0);
    EXPECT_EQ(log.back(), "later");
}

// A notch that never draws (a window the display never exposes) or has no
// screen at all holds nothing back for long.
TEST_F(NotchControllerTest, WhatWaitsForTheNotchIsNotHeldForeverWithoutAFrame) {
    int ran = 0;
    controller->whenShown([&] { ++ran; });
    clock->advance(NotchController::kFirstFrameWait - 0.1);
    EXPECT_EQ(ran, 0);
    clock->advance(0.1);
    EXPECT_EQ(ran, 1);
    controller->firstFrameDrawn();
    clock->advance(1);
    EXPECT_EQ(ran, 1);

    auto fake = std::make_unique<FakePlatform>();
    fake->screenList.clear();
    NotchTestStores headlessStores;
    NotchController headless(std::move(fake), headlessStores());
    headless.start();
    int headlessRan = 0;
    headless.whenShown([&] { ++headlessRan; });
    clock->advance(0);
    EXPECT_EQ(headlessRan, 1) << "no window to draw: the next turn";
}

TEST_F(NotchControllerTest, ScreenChoiceFollowsTheDisplaySetting) {
    ScreenDescription notched = external;
    notched.safeAreaTop = 32;
    notched.auxiliaryLeftWidth = 860;
    notched.auxiliaryRightWidth = 860;
    platform->screenList = {laptop, notched};

    struct Case {
        DisplayChoice display;
        Point pointer;
        double expectedMidX;
    } cases[] = {
        {DisplayChoice::automatic, away, 2400},    // the notched screen
        {DisplayChoice::main, {2000, 500}, 720},   // the first (primary) screen
        {DisplayChoice::mouse, {2000, 500}, 2400}, // the screen under the pointer
        {DisplayChoice::mouse, {-50, -50}, 720},   // pointer on no screen: the main one
    };
    for (const Case& c : cases) {
        platform->pointerAt = c.pointer;
        notchStores.settings.setDisplay(c.display); // lays out again
        EXPECT_EQ(controller->screenInfo().frame.midX(), c.expectedMidX) << int(c.display);
        EXPECT_EQ(platform->placed.back().midX(), c.expectedMidX);
    }
    // A real camera notch sizes the closed notch from its auxiliary areas.
    notchStores.settings.setDisplay(DisplayChoice::automatic);
    EXPECT_EQ(state().closed(), (Size{200, 32}));
    EXPECT_TRUE(state().hardware());

    // Without a notched screen, automatic takes the first screen.
    platform->screenList = {external, laptop};
    controller->layout();
    EXPECT_EQ(controller->screenInfo().frame, external.frame);
    EXPECT_EQ(platform->windowsCreated, 1);
}

TEST_F(NotchControllerTest, NoScreenMeansNoLayoutAndNoWindowUntilOneAppears) {
    auto fake = std::make_unique<FakePlatform>();
    FakePlatform* bare = fake.get();
    bare->screenList.clear();
    NotchTestStores headlessStores;
    NotchController headless(std::move(fake), headlessStores());
    headless.start();
    EXPECT_FALSE(bare->window);
    EXPECT_TRUE(bare->placed.empty());
    EXPECT_EQ(headless.state().closed(), (Size{190, 30})); // the placeholders stay
    EXPECT_EQ(headless.state().panel(), (Size{640, 320}));
    headless.setOpen(true); // changes only the state
    EXPECT_TRUE(headless.state().open());
    headless.setOpen(false);

    bare->screenList = {laptop};
    bare->handlers.screensChanged();
    EXPECT_TRUE(bare->window);
    EXPECT_EQ(bare->placed.size(), 1u);
}

TEST_F(NotchControllerTest, PanelSizeChangeWhileOpenResizesTheWindowAtOnce) {
    openByHover();
    notchStores.settings.setPanelSize(PanelSize::large);
    EXPECT_EQ(state().panel(), (Size{860, 450}));
    EXPECT_EQ(platform->placed.back(), (Rect{720 - 460, 900 - 480, 920, 480}));
    EXPECT_TRUE(state().open());

    platform->screenList = {external};
    platform->handlers.screensChanged();
    EXPECT_EQ(platform->placed.back().midX(), 2400);
    EXPECT_EQ(platform->placed.back().maxY(), 1080);
}

// MARK: - Hover

TEST_F(NotchControllerTest, RestingOnTheNotchOpensAfterTheHoverDelay) {
    moveTo(inZone);
    EXPECT_TRUE(state().hovering());
    EXPECT_TRUE(takesMouse());
    EXPECT_TRUE(controller->hoverPending());

    clock->advance(0.1);
    moveTo({700, 895}); // moving inside the zone keeps the pending time
    clock->advance(0.049);
    EXPECT_FALSE(state().open());
    clock->advance(0.001);
    EXPECT_TRUE(state().open());
    EXPECT_TRUE(takesMouse());
    EXPECT_EQ(platform->escapeRequests, (std::vector<bool>{true}));
    EXPECT_FALSE(controller->heldUntilEntered());
    EXPECT_EQ(platform->keyRequests, 0); // the pointer never takes the focus
}

TEST_F(NotchControllerTest, LeavingTheZoneCancelsAndComingBackRestartsTheDelay) {
    moveTo(inZone);
    clock->advance(0.1);
    moveTo(away);
    EXPECT_FALSE(state().hovering());
    EXPECT_FALSE(takesMouse());
    EXPECT_FALSE(controller->hoverPending());
    clock->advance(0.1);
    moveTo(inZone); // the delay starts again from here
    clock->advance(0.1);
    EXPECT_FALSE(state().open());
    clock->advance(0.05);
    EXPECT_TRUE(state().open());
}

TEST_F(NotchControllerTest, ZeroHoverDelayStillOpensOnTheNextTurn) {
    notchStores.settings.setHoverDelay(0);
    moveTo(inZone);
    EXPECT_FALSE(state().open());
    clock->advance(0);
    EXPECT_TRUE(state().open());
}

TEST_F(NotchControllerTest, PressingInTheZoneCancelsTheHoverAndNoneStartsWhileHeld) {
    moveTo(inZone);
    press();
    EXPECT_FALSE(controller->hoverPending());
    moveTo({700, 890}); // dragging inside the zone
    EXPECT_FALSE(controller->hoverPending());
    clock->advance(1);
    EXPECT_FALSE(state().open());
    release();
    moveTo(inZone);
    EXPECT_TRUE(controller->hoverPending());
}

TEST_F(NotchControllerTest, TapOpensInEitherModeWithoutWaiting) {
    moveTo(inZone);
    controller->notchTapped();
    EXPECT_TRUE(state().open());
    EXPECT_FALSE(controller->hoverPending());
    controller->setOpen(false);

    notchStores.settings.setOpenMode(OpenMode::click);
    moveTo(away);
    moveTo(inZone);
    EXPECT_TRUE(state().hovering());
    EXPECT_TRUE(takesMouse());
    EXPECT_FALSE(controller->hoverPending()); // the pointer alone never opens in click mode
    clock->advance(5);
    EXPECT_FALSE(state().open());
    controller->notchTapped();
    EXPECT_TRUE(state().open());
}

// MARK: - Closing

TEST_F(NotchControllerTest, LeavingTheOpenPanelClosesItAfterPointFourSecondsUnlessThePointerReturns) {
    openByHover();
    moveTo(inPanel);
    EXPECT_FALSE(controller->closePending());
    moveTo(away);
    EXPECT_FALSE(takesMouse());
    EXPECT_TRUE(controller->closePending());
    clock->advance(0.3);
    moveTo(inPanel); // back within 0.4 s
    EXPECT_FALSE(controller->closePending());
    clock->advance(1);
    EXPECT_TRUE(state().open());

    moveTo(besidePanel); // leaving again: a fresh 0.4 s
    clock->advance(0.2);
    moveTo(away); // a pending close keeps its time
    clock->advance(0.199);
    EXPECT_TRUE(state().open());
    clock->advance(0.001);
    EXPECT_FALSE(state().open());
    EXPECT_FALSE(takesMouse());
    EXPECT_EQ(platform->escapeRequests, (std::vector<bool>{true, false}));
    EXPECT_GE(platform->resignRequests, 1);
}

TEST_F(NotchControllerTest, CloseRechecksThePointerWhenItFires) {
    openByHover();
    moveTo(away);
    platform->pointerAt = inPanel; // back without a move event yet
    clock->advance(0.4);
    EXPECT_TRUE(state().open());
    EXPECT_FALSE(controller->closePending());
}

TEST_F(NotchControllerTest, HoldingTheButtonWhileLeavingSchedulesNoClose) {
    openByHover();
    moveTo(inPanel);
    press();
    moveTo(away);
    EXPECT_FALSE(controller->closePending());
    release();
    EXPECT_FALSE(controller->closePending()); // none until the pointer moves again
    clock->advance(1);
    EXPECT_TRUE(state().open());
    moveTo({110, 100});
    EXPECT_TRUE(controller->closePending());
}

TEST_F(NotchControllerTest, ClickModeNeverClosesByThePointerAlone) {
    notchStores.settings.setOpenMode(OpenMode::click);
    controller->notchTapped();
    moveTo(away);
    EXPECT_FALSE(controller->closePending());
    clock->advance(2);
    EXPECT_TRUE(state().open());
    clickAt(away); // a click outside does close it
    EXPECT_FALSE(state().open());
}

TEST_F(NotchControllerTest, ClickOutsideClosesOpenAndHeldButNotPinned) {
    struct Case {
        const char* name;
        bool hold;
        bool pin;
        bool closes;
    } cases[] = {{"open", false, false, true}, {"held", true, false, true}, {"pinned", false, true, false}};
    for (const Case& c : cases) {
        platform->pointerAt = c.hold ? away : inPanel;
        controller->toggle();
        ASSERT_TRUE(state().open());
        EXPECT_EQ(controller->heldUntilEntered(), c.hold) << c.name;
        if (c.pin) state().setPinned(true);
        clickAt(away);
        EXPECT_EQ(!state().open(), c.closes) << c.name;
        clickAt(inPanel); // a click inside never closes
        if (state().open()) controller->setOpen(false);
    }
}

TEST_F(NotchControllerTest, HeldPanelWaitsForThePointerToEnterOnce) {
    platform->pointerAt = away;
    controller->toggle(); // hot key or status menu with the pointer elsewhere
    EXPECT_TRUE(state().open());
    EXPECT_TRUE(controller->heldUntilEntered());
    EXPECT_EQ(platform->keyRequests, 1);
    moveTo({120, 120});
    EXPECT_FALSE(controller->closePending());
    clock->advance(2);
    EXPECT_TRUE(state().open());

    moveTo(inPanel);
    EXPECT_FALSE(controller->heldUntilEntered());
    moveTo(away);
    clock->advance(0.4);
    EXPECT_FALSE(state().open());

    // Toggled with the pointer inside: not held, closes 0.4 s after leaving.
    platform->pointerAt = inPanel;
    controller->toggle();
    EXPECT_FALSE(controller->heldUntilEntered());
    moveTo(away);
    clock->advance(0.4);
    EXPECT_FALSE(state().open());
}

TEST_F(NotchControllerTest, PinnedPanelStaysUntilClosedOnPurposeAndClosingUnpins) {
    openByHover();
    state().setPinned(true);
    moveTo(away);
    EXPECT_FALSE(controller->closePending());
    clock->advance(5);
    EXPECT_TRUE(state().open());

    // Unpinning while outside: the next move schedules the close.
    state().setPinned(false);
    moveTo({120, 100});
    EXPECT_TRUE(controller->closePending());
    state().setPinned(true);
    moveTo({130, 100}); // pinned again: the pending close is called off
    EXPECT_FALSE(controller->closePending());

    EXPECT_TRUE(controller->handleEscape());
    EXPECT_FALSE(state().open());
    EXPECT_FALSE(state().pinned());
}

TEST_F(NotchControllerTest, ToggleClosesEveryOpenStateAndOpeningOrClosingCancelsPendingWork) {
    openByHover();
    state().setPinned(true);
    controller->toggle();
    EXPECT_FALSE(state().open());
    EXPECT_FALSE(state().pinned());
    EXPECT_FALSE(controller->heldUntilEntered());

    moveTo(inZone);
    EXPECT_TRUE(controller->hoverPending());
    platform->pointerAt = away;
    controller->toggle();
    EXPECT_FALSE(controller->hoverPending());
    moveTo(inPanel);
    moveTo(away);
    EXPECT_TRUE(controller->closePending());
    controller->setOpen(false);
    EXPECT_FALSE(controller->closePending());
    EXPECT_FALSE(controller->heldUntilEntered());
}

// MARK: - Escape

TEST_F(NotchControllerTest, EscapeCancelsTheVoiceFirstThenClosesThePanel) {
    FakeCards voice;
    controller->setVoiceSource(&voice);
    openByHover();
    voice.show({{386, 64}, NotchCardSource::Shape::strip, "listening"});
    EXPECT_TRUE(controller->handleEscape());
    EXPECT_EQ(voice.escapes, 1);
    EXPECT_TRUE(state().open());
    EXPECT_TRUE(controller->handleEscape());
    EXPECT_FALSE(state().open());
    EXPECT_EQ(voice.escapes, 1);
    // Nothing to do: Escape passes on.
    EXPECT_FALSE(controller->handleEscape());

    // The platform's Escape route reaches the same rule.
    openByHover();
    EXPECT_TRUE(platform->handlers.escape());
    EXPECT_FALSE(state().open());
    EXPECT_EQ(platform->escapeRequests, (std::vector<bool>{true, false, true, false}));
}

TEST_F(NotchControllerTest, EscapeIsTakenFromOtherProgramsOnlyWhileAnUnpinnedPanelIsOpen) {
    openByHover();
    EXPECT_EQ(platform->escapeRequests, (std::vector<bool>{true}));
    // Pinned: the user works elsewhere and their Escape is theirs.
    state().setPinned(true);
    EXPECT_EQ(platform->escapeRequests, (std::vector<bool>{true, false}));
    moveTo(away);
    EXPECT_TRUE(state().open());
    // Escape that reaches the notch's own window still closes it.
    EXPECT_TRUE(platform->handlers.escape());
    EXPECT_FALSE(state().open());
    EXPECT_EQ(platform->escapeRequests, (std::vector<bool>{true, false}));

    // Unpinning hands Escape back to the notch; closing lets it go once.
    openByHover();
    state().setPinned(true);
    state().setPinned(false);
    EXPECT_EQ(platform->escapeRequests, (std::vector<bool>{true, false, true, false, true}));
    controller->toggle();
    EXPECT_EQ(platform->escapeRequests, (std::vector<bool>{true, false, true, false, true, false}));

    // Pinned, then closed by the hot key: nothing more to give back.
    controller->toggle();
    state().setPinned(true);
    controller->toggle();
    EXPECT_FALSE(state().open());
    EXPECT_EQ(platform->escapeRequests,
              (std::vector<bool>{true, false, true, false, true, false, true, false}));
}

TEST_F(NotchControllerTest, OnlyAFieldInTheNotchWindowMakesItKey) {
    NotchPanelWindow window(*controller);
    auto* inNotch = new QLineEdit(&window);
    QWidget settingsWindow;
    auto* elsewhere = new QLineEdit(&settingsWindow);
    controller->fieldWantsKeyboard(elsewhere);
    controller->fieldWantsKeyboard(nullptr);
    EXPECT_EQ(platform->keyRequests, 0) << "a field of an ordinary window gets the keyboard the usual way";
    controller->fieldWantsKeyboard(inNotch);
    EXPECT_EQ(platform->keyRequests, 1);
    // Losing the field's focus keeps the keyboard; closing gives it back.
    controller->setOpen(true);
    controller->setOpen(false);
    EXPECT_EQ(platform->resignRequests, 1);
}

// MARK: - Dragging a file

TEST_F(NotchControllerTest, OnlyANewDragNearTheClosedNotchOpensTheShelf) {
    // A text selection dragged across the notch: nothing new to drag.
    platform->pointerAt = {500, 500};
    press();
    moveTo(inZone);
    EXPECT_FALSE(state().open());
    release();

    struct Case {
        const char* name;
        Point at;
        bool opens;
    } cases[] = {
        {"on the notch", inZone, true},
        {"30 beside the zone", {605 - 29.5, 880}, true},
        {"further beside", {605 - 31, 880}, false},
        {"20 below the zone", {720, 864 - 19.5}, true},
        {"further below", {720, 864 - 21}, false},
    };
    for (const Case& c : cases) {
        state().setTool(ToolID::home);
        platform->pointerAt = {500, 500};
        press();
        platform->drags += 1; // a file manager starts a drag
        moveTo(c.at);
        EXPECT_EQ(state().open(), c.opens) << c.name;
        EXPECT_EQ(state().tool() == ToolID::shelf, c.opens) << c.name;
        EXPECT_EQ(notchStores.settings.lastTool() == ToolID::shelf, c.opens) << c.name;
        release();
        controller->setOpen(false);
        moveTo(away);
    }

    // Only while closed: a drag over the open panel leaves its tool alone.
    openByHover();
    state().setTool(ToolID::timers);
    press();
    platform->drags += 1;
    moveTo(inZone);
    EXPECT_EQ(state().tool(), ToolID::timers);
    release();
}

// MARK: - Status menu

TEST_F(NotchControllerTest, StatusMenuOpenItemDecidesFromTheStateWhenTheMenuOpened) {
    // Unpinned and open: the click on the tray icon closes the panel before
    // the item is chosen; the item must not open it again.
    openByHover();
    controller->menuWillOpen();
    clickAt({1400, 895}); // the tray icon, outside the panel
    EXPECT_FALSE(state().open());
    controller->openFromMenu();
    EXPECT_FALSE(state().open());

    // Pinned: the click leaves it open and the item closes it.
    openByHover();
    state().setPinned(true);
    controller->menuWillOpen();
    clickAt({1400, 895});
    EXPECT_TRUE(state().open());
    controller->openFromMenu();
    EXPECT_FALSE(state().open());
    EXPECT_FALSE(state().pinned());

    // Closed: the item opens it, held until the pointer enters.
    moveTo({1400, 895});
    controller->menuWillOpen();
    clickAt({1400, 895});
    controller->openFromMenu();
    EXPECT_TRUE(state().open());
    EXPECT_TRUE(controller->heldUntilEntered());
}

TEST_F(NotchControllerTest, TrayClickDecidesFromTheNotchAsItWasWhenTheButtonWentDown) {
    const Point tray{1400, 895};
    // Closed: the click opens it, held until the pointer enters, with the keyboard.
    moveTo(tray);
    clickAt(tray);
    controller->trayClicked();
    EXPECT_TRUE(state().open());
    EXPECT_TRUE(controller->heldUntilEntered());
    EXPECT_EQ(platform->keyRequests, 1);

    // Open and unpinned: the press on the tray closed it already; the click
    // must not open it again.
    controller->setOpen(false);
    openByHover();
    clickAt(tray);
    EXPECT_FALSE(state().open());
    controller->trayClicked();
    EXPECT_FALSE(state().open());

    // Pinned: the press leaves it open and the click closes it.
    openByHover();
    state().setPinned(true);
    clickAt(tray);
    ASSERT_TRUE(state().open());
    controller->trayClicked();
    EXPECT_FALSE(state().open());

    // A press long ago (the item activated from the keyboard later) counts
    // for nothing: the notch as it is now decides.
    openByHover();
    clickAt(tray);
    ASSERT_FALSE(state().open());
    clock->advance(NotchController::kTrayClickWindow + 1);
    controller->trayClicked();
    EXPECT_TRUE(state().open());
}

TEST_F(NotchControllerTest, TheTrayTakingTheKeyboardBackAfterItsClickLeavesThePanelOpen) {
    // The tray's window may take the keyboard a moment after its click has
    // opened the panel: that lost focus belongs to the same click.
    const Point tray{1400, 895};
    moveTo(tray);
    clickAt(tray);
    controller->trayClicked();
    ASSERT_TRUE(state().open());
    clock->advance(0.05);
    platform->handlers.pointer(PointerEvent::pressedElsewhere);
    EXPECT_TRUE(state().open());

    // A click elsewhere later on still closes it.
    clock->advance(NotchController::kTrayClickWindow + 0.1);
    platform->handlers.pointer(PointerEvent::pressedElsewhere);
    EXPECT_FALSE(state().open());

    // Opened some other way, a lost focus at once is a click outside.
    platform->pointerAt = away;
    controller->toggle();
    platform->handlers.pointer(PointerEvent::pressedElsewhere);
    EXPECT_FALSE(state().open());
}

// MARK: - Cards

TEST_F(NotchControllerTest, CardTakesThePointerOnlyOverItselfAndGivesWayWhenThePanelOpens) {
    FakeCards alerts;
    controller->setAlertSource(&alerts);
    moveTo(inZone);
    EXPECT_TRUE(controller->hoverPending());

    const Size card = NotchCardSource::alertCardSize(state().closed());
    EXPECT_EQ(card, (Size{500, 114}));
    alerts.show({card, NotchCardSource::Shape::card, "sale|1"});
    EXPECT_EQ(controller->interactiveRect(), (Rect{470, 786, 500, 114}));
    EXPECT_TRUE(takesMouse()); // the pointer is over the card

    moveTo({720, 800});
    EXPECT_FALSE(controller->hoverPending()); // no hover-open while a card hangs
    EXPECT_TRUE(takesMouse());
    const bool hoveringBefore = state().hovering();
    moveTo({1000, 800}); // beside the card
    EXPECT_FALSE(takesMouse());
    EXPECT_EQ(state().hovering(), hoveringBefore); // left alone while a card shows
    clock->advance(1);
    EXPECT_FALSE(state().open());

    controller->notchTapped(); // the card handles its own taps
    EXPECT_FALSE(state().open());

    platform->pointerAt = away;
    controller->toggle();
    EXPECT_TRUE(state().open());
    EXPECT_EQ(alerts.opened, 1);
    EXPECT_FALSE(controller->interactiveRect()); // the card gave way
    controller->setOpen(false);

    // The card ends: pass-through by the hot zone again.
    alerts.show({card, NotchCardSource::Shape::card, "sale|2"});
    platform->pointerAt = inZone;
    alerts.current.reset();
    Q_EMIT alerts.changed();
    EXPECT_TRUE(takesMouse());
    controller->setAlertSource(nullptr);
}

TEST_F(NotchControllerTest, VoiceCardWinsOverAnAlertForThePointerArea) {
    FakeCards voice, alerts;
    controller->setVoiceSource(&voice);
    controller->setAlertSource(&alerts);
    alerts.show({{500, 114}, NotchCardSource::Shape::card, "a"});
    voice.show({{386, 64}, NotchCardSource::Shape::strip, "v"});
    EXPECT_EQ(controller->interactiveRect(), (Rect{527, 836, 386, 64}));
    controller->setVoiceSource(nullptr);
    controller->setAlertSource(nullptr);
}

// MARK: - Display follows the pointer

TEST_F(NotchControllerTest, MouseDisplayMovesTheNotchOnlyWhenItOpensOnAnotherScreen) {
    platform->screenList = {laptop, external};
    notchStores.settings.setDisplay(DisplayChoice::mouse);
    ASSERT_EQ(controller->screenInfo().frame, laptop.frame);
    const size_t placements = platform->placed.size();

    moveTo({2000, 500}); // wandering over the other screen
    moveTo({2100, 600});
    EXPECT_EQ(controller->screenInfo().frame, laptop.frame);
    EXPECT_EQ(platform->placed.size(), placements);

    controller->toggle(); // the hot key, pointer on the external screen
    EXPECT_EQ(controller->screenInfo().frame, external.frame);
    EXPECT_EQ(platform->placed.back().midX(), 2400);
    EXPECT_TRUE(state().open());
    EXPECT_EQ(state().panel(), (Size{840, 440}));
}

// MARK: - Pass-through writes

TEST_F(NotchControllerTest, PassThroughAndHoverAreWrittenOnlyWhenTheyChange) {
    const int before = platform->ignoreWrites;
    int hoverSignals = 0;
    QObject::connect(&state(), &NotchState::hoveringChanged, [&] { ++hoverSignals; });
    for (int i = 0; i < 20; ++i)
        moveTo({100.0 + i, 100});
    EXPECT_EQ(platform->ignoreWrites, before);
    for (int i = 0; i < 20; ++i)
        moveTo({700.0 + i, 890});
    EXPECT_EQ(platform->ignoreWrites, before + 1);
    EXPECT_EQ(hoverSignals, 1);
    moveTo(away);
    EXPECT_EQ(platform->ignoreWrites, before + 2);
    EXPECT_EQ(hoverSignals, 2);
}

} // namespace

// MARK: - A desktop that reports the pointer only over the notch window

TEST_F(NotchControllerTest, TrackedAreaIsWhereThePointerCanChangeSomething) {
    EXPECT_EQ(platform->trackedArea, controller->hotZone());
    notchStores.settings.setClosedStyle(ClosedStyle::agentRevenue); // ears widen the zone
    EXPECT_EQ(platform->trackedArea, (Rect{527, 864, 386, 36}));
    notchStores.settings.setClosedStyle(ClosedStyle::plain);

    FakeCards alerts;
    controller->setAlertSource(&alerts);
    alerts.show({NotchCardSource::alertCardSize(state().closed()), NotchCardSource::Shape::card, "sale|1"});
    EXPECT_EQ(platform->trackedArea, (Rect{470, 786, 500, 114})); // the card, bigger than the zone

    controller->toggle();
    EXPECT_EQ(platform->trackedArea, controller->panelRect());
    controller->setOpen(false);
    EXPECT_EQ(platform->trackedArea, controller->hotZone());
    controller->setAlertSource(nullptr);
}

TEST_F(NotchControllerTest, LeavingTheWindowStandsForAClickOutsideOnlyInClickMode) {
    struct Case {
        const char* name;
        OpenMode mode;
        bool held;
        bool pinned;
        bool buttonHeld;
        bool closesAtOnce;
    } cases[] = {
        {"click mode", OpenMode::click, false, false, false, true},
        {"click mode, pinned", OpenMode::click, false, true, false, false},
        {"click mode, held until entered", OpenMode::click, true, false, false, false},
        {"click mode, dragging out", OpenMode::click, false, false, true, false},
        {"hover mode counts down instead", OpenMode::hover, false, false, false, false},
    };
    for (const Case& c : cases) {
        notchStores.settings.setOpenMode(c.mode);
        platform->pointerAt = c.held ? away : inPanel;
        controller->toggle();
        if (c.pinned) state().setPinned(true);
        if (c.buttonHeld) press();
        platform->pointerAt = away;
        platform->handlers.pointer(PointerEvent::leftWindow);
        EXPECT_EQ(!state().open(), c.closesAtOnce) << c.name;
        EXPECT_FALSE(takesMouse()) << c.name;
        if (c.buttonHeld) release();
        if (c.mode == OpenMode::hover) {
            EXPECT_TRUE(controller->closePending()) << c.name;
            clock->advance(0.4);
            EXPECT_FALSE(state().open()) << c.name;
        }
        if (state().open()) controller->setOpen(false);
    }
}

TEST_F(NotchControllerTest, LostFocusClosesAsAClickOutsideWould) {
    // Focus taken by another window with the pointer away: a click there.
    platform->pointerAt = away;
    controller->toggle();
    platform->handlers.pointer(PointerEvent::pressedElsewhere);
    EXPECT_FALSE(state().open());

    // Pinned: stays, as with any click outside.
    controller->toggle();
    state().setPinned(true);
    platform->handlers.pointer(PointerEvent::pressedElsewhere);
    EXPECT_TRUE(state().open());
    controller->setOpen(false);

    // Focus moved by the keyboard while the pointer rests in the panel.
    platform->pointerAt = inPanel;
    controller->toggle();
    platform->handlers.pointer(PointerEvent::pressedElsewhere);
    EXPECT_TRUE(state().open());
    // Nothing happens to a closed notch, and no button stays down: hovering
    // still opens it afterwards.
    controller->setOpen(false);
    platform->handlers.pointer(PointerEvent::pressedElsewhere);
    openByHover();
}
