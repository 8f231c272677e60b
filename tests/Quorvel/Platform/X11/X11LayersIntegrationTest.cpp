// The X11 layers against a real X server (the session harness's Xvfb with
// openbox): window states, shapes, raw pointer events, drags and key grabs.
#include "Quorvel/Platform/X11/X11DragCounter.h"
#include "Quorvel/Platform/X11/X11EventHub.h"
#include "Quorvel/Platform/X11/X11PointerMonitor.h"
#include "Quorvel/Platform/X11/X11Window.h"
#include "tests/support/SessionPromise.h"
#include "tests/support/Xdotool.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <algorithm>
#include <cstdlib>

using namespace Quorvel;
using QuorvelTest::xdotool;

namespace {

// xdotool's absolute move warps the pointer, which no input device reports;
// the one-pixel relative step after it is real device motion.
QStringList moveTo(int x, int y) {
    return {"mousemove", QString::number(x - 1), QString::number(y), "mousemove_relative", "1", "0"};
}

// A second X client, as another application would be.
struct OtherClient {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ~OtherClient() { xcb_disconnect(c); }
    xcb_screen_t* screen() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data; }
    xcb_atom_t atom(const char* name) const {
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r->atom;
        free(r);
        return a;
    }
};

class X11LayersIntegration : public ::testing::Test {
protected:
    void SetUp() override { QUORVEL_NEEDS(X11::available(), "display"); }
};

TEST_F(X11LayersIntegration, OverlayWindowIsOnAllDesktopsAboveAndOffTheTaskbar) {
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                Qt::WindowDoesNotAcceptFocus);
    window.setGeometry(100, 0, 300, 80);
    X11::setupOverlayWindow(static_cast<std::uint32_t>(window.winId()));
    window.show();
    X11::setupOverlayWindow(static_cast<std::uint32_t>(window.winId()));
    const auto xid = static_cast<std::uint32_t>(window.winId());
    // The window manager may keep "sticky" as "on every desktop" instead.
    const std::vector<std::string> wanted = {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
                                             "_NET_WM_STATE_SKIP_PAGER"};
    const bool all = QTest::qWaitFor([&] {
        const auto states = X11::netWmState(xid);
        return X11::onAllDesktops(xid) &&
               std::all_of(wanted.begin(), wanted.end(), [&](const std::string& s) {
                   return std::find(states.begin(), states.end(), s) != states.end();
               });
    });
    EXPECT_TRUE(all);
}

TEST_F(X11LayersIntegration, InputShapeSwitchesBetweenNothingAndTheVisibleOutline) {
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.setGeometry(200, 0, 300, 80);
    window.show();
    const auto xid = static_cast<std::uint32_t>(window.winId());

    X11::setBoundingShape(xid, {{50, 0, 200, 30}});
    EXPECT_EQ(X11::boundingShape(xid), (std::vector<X11::ShapeRect>{{50, 0, 200, 30}}));

    X11::setInputPassThrough(xid, true);
    EXPECT_TRUE(X11::inputShape(xid).empty());
    X11::setInputPassThrough(xid, false);
    // The default input shape: the whole window, clipped by the server to
    // the bounding shape.
    EXPECT_EQ(X11::inputShape(xid), (std::vector<X11::ShapeRect>{{0, 0, 300, 80}}));

    X11::resetBoundingShape(xid);
    EXPECT_EQ(X11::boundingShape(xid), (std::vector<X11::ShapeRect>{{0, 0, 300, 80}}));
}

TEST_F(X11LayersIntegration, PointerMovesAreCoalescedAndLeftButtonIsReported) {
    int moves = 0;
    std::vector<bool> buttons;
    X11::EventHub events;
    auto monitor =
        X11::PointerMonitor::start(events, {[&] { ++moves; }, [&](bool down) { buttons.push_back(down); }});
    ASSERT_NE(monitor, nullptr);

    xdotool(moveTo(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return moves > 0; }));
    moves = 0;
    // Twenty moves arrive while the event loop is blocked: far fewer calls.
    QStringList many;
    for (int i = 1; i <= 20; ++i)
        many << moveTo(10 + i * 7, 20 + i);
    xdotool(many);
    QTest::qWait(200);
    EXPECT_GE(moves, 1);
    EXPECT_LT(moves, 20);
    const X11::PointerState p = X11::queryPointer();
    EXPECT_TRUE(p.valid);
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 40);
    EXPECT_FALSE(p.leftDown);

    buttons.clear(); // only what this test does
    xdotool({"mousedown", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttons.size() == 1; }));
    EXPECT_TRUE(X11::queryPointer().leftDown);
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttons.size() == 2; }));
    EXPECT_EQ(buttons, (std::vector<bool>{true, false}));

    // Other buttons are not reported: the left click after the right one is
    // the next thing seen.
    xdotool({"click", "3"});
    xdotool({"key", "Escape"}); // closes a root menu the window manager may have opened
    xdotool({"click", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttons.size() >= 4; }));
    EXPECT_EQ(buttons, (std::vector<bool>{true, false, true, false}));

    monitor.reset();
    moves = 0;
    xdotool(moveTo(300, 300));
    QTest::qWait(100);
    EXPECT_EQ(moves, 0);
}

TEST_F(X11LayersIntegration, DragCounterCountsNewOwnersOfTheDragSelection) {
    int notified = 0;
    X11::EventHub events;
    auto counter = X11::DragCounter::start(events, [&] { ++notified; });
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->changeCount(), 0);

    OtherClient source;
    const xcb_window_t w = xcb_generate_id(source.c);
    xcb_create_window(source.c, XCB_COPY_FROM_PARENT, w, source.screen()->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // A text selection elsewhere does not count.
    xcb_set_selection_owner(source.c, w, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
    xcb_set_selection_owner(source.c, w, source.atom("XdndSelection"), XCB_CURRENT_TIME);
    xcb_flush(source.c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter->changeCount() == 1; }));
    xcb_set_selection_owner(source.c, w, source.atom("XdndSelection"), XCB_CURRENT_TIME);
    xcb_flush(source.c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter->changeCount() == 2; }));
    QTest::qWait(100);
    EXPECT_EQ(counter->changeCount(), 2);
    EXPECT_EQ(notified, 2);
}

} // namespace
