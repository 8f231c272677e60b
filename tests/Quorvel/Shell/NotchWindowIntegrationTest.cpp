// The notch controller over the real desktop platform on the harness's X
// display: where the window goes, what of it is visible, where it takes the
// pointer, and the hover-open and Escape routes with real input.
#include "Quorvel/Shell/AppHotkey.h"
#include "Quorvel/Platform/HotkeyRegistrar.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/NotchPanelWindow.h"
#include "Quorvel/Platform/X11/X11EventHub.h"
#include "Quorvel/Platform/X11/X11NotchPlatform.h"
#include "Quorvel/Platform/X11/X11Window.h"
#include "tests/support/SessionPromise.h"
#include "tests/support/OtherXClient.h"
#include "tests/support/NotchTestStores.h"
#include "tests/support/Xdotool.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <algorithm>

using namespace Quorvel;
using QuorvelTest::movePointerTo;
using QuorvelTest::xdotool;

namespace {

// How long the window manager may take to map or activate a window. It is
// another process: on a busy two-core machine it can be slow to get its
// turn, and only whether it does the thing is in question here.
constexpr int kWindowManagerMs = 15000;

bool hasState(std::uint32_t xid, const std::string& name) {
    const auto states = X11::netWmState(xid);
    return std::find(states.begin(), states.end(), name) != states.end();
}

TEST(NotchWindowIntegration, WindowSitsAtTheTopCentreAndTakesThePointerOnlyWhenAsked) {
    QUORVEL_NEEDS(X11::available(), "display");
    NotchTestStores notchStores;
    AppSettings& settings = notchStores.settings;
    settings.setOpenMode(QuorvelKit::OpenMode::hover);
    settings.setClosedStyle(QuorvelKit::ClosedStyle::plain);
    settings.setPanelSize(QuorvelKit::PanelSize::small);

    AppHotkey hotkey(HotkeyRegistrar::createForSession());
    X11::EventHub events;
    auto owned = std::make_unique<X11NotchPlatform>(
        events, [&hotkey](bool wanted) { hotkey.setEscapeKey(wanted, AppHotkey::EscapeClient::panel); });
    X11NotchPlatform* platform = owned.get();
    NotchController controller(std::move(owned), notchStores());
    hotkey.actions().escape = [&] { controller.handleEscape(); };
    movePointerTo(100, 600);
    controller.start();

    auto* window = dynamic_cast<NotchPanelWindow*>(platform->window());
    ASSERT_NE(window, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // 640 × 350 panel, 30 points of margin on each side and below.
    EXPECT_EQ(window->geometry(), QRect(screen.center().x() + 1 - 350, 0, 700, 380));
    const auto xid = static_cast<std::uint32_t>(window->winId());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return hasState(xid, "_NET_WM_STATE_ABOVE") && hasState(xid, "_NET_WM_STATE_SKIP_TASKBAR") &&
               hasState(xid, "_NET_WM_STATE_SKIP_PAGER") && X11::onAllDesktops(xid);
    }));

    // Closed: only the notch is part of the window, and the pointer passes.
    const QSize closed(int(controller.state().closed().width), int(controller.state().closed().height));
    const auto bounds = X11::boundingShape(xid);
    ASSERT_FALSE(bounds.empty());
    int left = 10000, right = 0, bottom = 0;
    for (const auto& r : bounds) {
        left = std::min(left, r.x);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    }
    EXPECT_NEAR(right - left, closed.width(), 6);
    EXPECT_EQ(bottom, closed.height());
    EXPECT_TRUE(X11::inputShape(xid).empty());

    // On the notch: the window takes the pointer, then opens after the delay.
    movePointerTo(screen.center().x() + 1, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().hovering(); }));
    EXPECT_FALSE(X11::inputShape(xid).empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().open(); }, 3000));
    EXPECT_TRUE(hotkey.escapeRegistered());

    // Escape closes it although the window never took the focus.
    movePointerTo(screen.center().x() + 1, 200);
    xdotool({"key", "Escape"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.state().open(); }, 3000));
    EXPECT_FALSE(hotkey.escapeRegistered());
    QTest::qWait(50);
    EXPECT_TRUE(X11::inputShape(xid).empty());

    // A file dragged from another application onto the closed notch opens
    // the shelf: the drag source takes the drag-and-drop selection after the
    // button went down.
    controller.state().setTool(QuorvelKit::ToolID::home);
    movePointerTo(300, 600);
    xdotool({"mousedown", "1"});
    QTest::qWait(100);
    xcb_connection_t* source = xcb_connect(nullptr, nullptr);
    const xcb_window_t sourceWindow = xcb_generate_id(source);
    xcb_create_window(source, XCB_COPY_FROM_PARENT, sourceWindow,
                      xcb_setup_roots_iterator(xcb_get_setup(source)).data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    auto* atomReply = xcb_intern_atom_reply(source, xcb_intern_atom(source, 0, 13, "XdndSelection"), nullptr);
    xcb_set_selection_owner(source, sourceWindow, atomReply->atom, XCB_CURRENT_TIME);
    free(atomReply);
    xcb_flush(source);
    QTest::qWait(100);
    movePointerTo(screen.center().x() + 1, 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller.state().open(); }, 3000));
    EXPECT_EQ(controller.state().tool(), QuorvelKit::ToolID::shelf);
    xdotool({"mouseup", "1"});
    QTest::qWait(200); // the release is handled here, not by the next test
    xcb_disconnect(source);
    controller.setOpen(false);

    // The hot key opens it with the keyboard focus, and closing hands the
    // focus back to the window that had it.
    QWidget editor;
    editor.setWindowTitle("editor");
    editor.setGeometry(100, 500, 300, 200);
    editor.show();
    editor.activateWindow();
    // Until the toolkit has seen the editor mapped, it still owes the
    // window manager the editor's activation, which would take the focus
    // back from the notch later.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, kWindowManagerMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return X11::activeWindow() == editor.winId(); }, kWindowManagerMs));
    movePointerTo(100, 900);
    controller.toggle();
    EXPECT_TRUE(controller.heldUntilEntered());
    EXPECT_TRUE(QTest::qWaitFor([&] { return X11::activeWindow() == xid; }, kWindowManagerMs));
    controller.toggle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return X11::activeWindow() == editor.winId(); }, kWindowManagerMs));

    hotkey.actions().escape = {};
}

TEST(NotchWindowIntegration, PinnedPanelLeavesEscapeToTheProgramTheUserTypesIn) {
    QUORVEL_NEEDS(X11::available(), "display");
    NotchTestStores notchStores;
    AppSettings& settings = notchStores.settings;
    settings.setOpenMode(QuorvelKit::OpenMode::hover);
    settings.setClosedStyle(QuorvelKit::ClosedStyle::plain);
    settings.setPanelSize(QuorvelKit::PanelSize::small);

    AppHotkey hotkey(HotkeyRegistrar::createForSession());
    X11::EventHub events;
    NotchController controller(
        std::make_unique<X11NotchPlatform>(
            events, [&hotkey](bool wanted) { hotkey.setEscapeKey(wanted, AppHotkey::EscapeClient::panel); }),
        notchStores());
    hotkey.actions().escape = [&] { controller.handleEscape(); };
    movePointerTo(100, 900);
    controller.start();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    Testing::OtherXClient editor(100, 500, 300, 200);
    ASSERT_TRUE(editor.valid());
    ASSERT_TRUE(editor.activate());

    movePointerTo(screen.center().x() + 1, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().open(); }, 3000));
    EXPECT_TRUE(hotkey.escapeRegistered());
    controller.state().setPinned(true);
    EXPECT_FALSE(hotkey.escapeRegistered());
    movePointerTo(250, 600); // back to the editor; the pinned panel stays

    // Escape typed into the other program reaches it; the panel stays.
    editor.takePresses();
    xdotool({"key", "Escape"});
    EXPECT_EQ(editor.waitForPresses(1).size(), 1u);
    QTest::qWait(200);
    EXPECT_TRUE(controller.state().open());

    // Unpinned, the user works in the notch again: Escape closes it and the
    // other program does not see it.
    controller.state().setPinned(false);
    EXPECT_TRUE(hotkey.escapeRegistered());
    xdotool({"key", "Escape"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.state().open(); }, 3000));
    QTest::qWait(200);
    EXPECT_TRUE(editor.takePresses().empty());
    EXPECT_FALSE(hotkey.escapeRegistered());

    hotkey.actions().escape = {};
}

} // namespace

namespace {

// The bounding box of a shape, in window pixels.
QRect box(const std::vector<X11::ShapeRect>& shape) {
    QRect r;
    for (const auto& s : shape)
        r = r.united(QRect(s.x, s.y, s.width, s.height));
    return r;
}

} // namespace

// As under Xwayland, where the X server sees the pointer only over X
// windows: the notch follows the pointer through its own window's events.
TEST(NotchWindowIntegration, FollowingTheNotchWindowKeepsTheHoverZoneAndTakesLeavingAndLostFocusAsClicks) {
    QUORVEL_NEEDS(X11::available(), "display");
    NotchTestStores notchStores;
    AppSettings& settings = notchStores.settings;
    settings.setOpenMode(QuorvelKit::OpenMode::hover);
    settings.setClosedStyle(QuorvelKit::ClosedStyle::plain);
    settings.setPanelSize(QuorvelKit::PanelSize::small);

    X11::EventHub events;
    auto owned = std::make_unique<X11NotchPlatform>(events, std::function<void(bool)>{},
                                                    X11NotchPlatform::PointerSource::notchWindow);
    X11NotchPlatform* platform = owned.get();
    NotchController controller(std::move(owned), notchStores());
    movePointerTo(100, 600);
    controller.start();
    auto* window = dynamic_cast<NotchPanelWindow*>(platform->window());
    ASSERT_NE(window, nullptr);
    const auto xid = static_cast<std::uint32_t>(window->winId());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Nothing seen yet: the pointer is somewhere else.
    EXPECT_EQ(platform->pointer(), X11NotchPlatform::kAway);

    // Closed and letting the pointer through, the window still takes it
    // over the hover zone, so it learns when the pointer arrives.
    const QRect zone = X11NotchPlatform::fromNotch(controller.hotZone(), screen.bottom() + 1)
                           .translated(-window->geometry().topLeft());
    ASSERT_TRUE(QTest::qWaitFor([&] { return box(X11::inputShape(xid)) == zone; }, 3000))
        << box(X11::inputShape(xid)).width() << "x" << box(X11::inputShape(xid)).height();
    EXPECT_TRUE(window->ignoresMouse());

    // Resting on the notch opens the panel from the window's own events.
    movePointerTo(screen.center().x() + 1, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().hovering(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().open(); }, 3000));
    // Open: the whole panel keeps the pointer, so coming back is seen.
    const QRect panel = X11NotchPlatform::fromNotch(controller.panelRect(), screen.bottom() + 1)
                            .translated(-window->geometry().topLeft());
    EXPECT_TRUE(box(X11::inputShape(xid)).contains(panel));
    // Leaving the window: hover mode closes 0.4 s later.
    movePointerTo(100, 900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.closePending(); }, 3000));
    EXPECT_EQ(platform->pointer(), X11NotchPlatform::kAway);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.state().open(); }, 3000));

    // Click mode: leaving the window with the button up is the click
    // outside; moving inside the panel is not.
    settings.setOpenMode(QuorvelKit::OpenMode::click);
    movePointerTo(screen.center().x() + 1, 3);
    xdotool({"click", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().open(); }, 3000));
    // Without a compositor the window is only what is drawn, so the panel
    // takes the pointer once it has grown there.
    const QPoint inPanel(screen.center().x() + 1 - window->x(), 150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box(X11::boundingShape(xid)).contains(inPanel); }, 3000));
    movePointerTo(screen.center().x() + 1, 150);
    QTest::qWait(300);
    EXPECT_TRUE(controller.state().open());
    movePointerTo(100, 900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.state().open(); }, 3000));

    // The keyboard going to another window is a press there.
    QWidget editor;
    editor.setWindowTitle("editor");
    editor.setGeometry(100, 500, 300, 200);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, kWindowManagerMs));
    controller.toggle(); // the hot key: the notch takes the keyboard
    ASSERT_TRUE(QTest::qWaitFor([&] { return X11::activeWindow() == xid; }, kWindowManagerMs));
    EXPECT_TRUE(controller.state().open());
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.state().open(); }, kWindowManagerMs));
}
