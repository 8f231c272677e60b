#include "Quorvel/Shell/AppHotkey.h"
#include "Quorvel/Platform/X11/X11HotkeyRegistrar.h"
#include "tests/support/WaitFor.h"
#include "tests/support/Xdotool.h"
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

// These run on the harness's Xvfb display and press keys with xdotool, the
// way a user would in any application.
using namespace Quorvel;
using Key = HotkeyRegistrar::Key;
using QuorvelTest::xdotool;

namespace {

struct Event {
    Key key;
    bool pressed;
    bool operator==(const Event&) const = default;
};

// Runs the event loop until `done` or a few seconds have passed.
bool pumpUntil(const std::function<bool()>& done, int ms = 3000) {
    return QuorvelTest::waitFor(done, ms);
}

void pumpFor(int ms) {
    QTest::qWait(ms);
}

} // namespace

TEST(X11HotkeyIntegration, TheChordReachesTheHandlerWithAndWithoutNumLock) {
    X11HotkeyRegistrar registrar;
    ASSERT_TRUE(registrar.isConnected());
    std::vector<Event> events;
    registrar.setHandler([&](Key k, bool p) { events.push_back({k, p}); });
    ASSERT_TRUE(registrar.grab(Key::toggle));

    xdotool({"key", "ctrl+alt+super+space"});
    ASSERT_TRUE(pumpUntil([&] { return events.size() >= 2; }));
    EXPECT_EQ(events, (std::vector<Event>{{Key::toggle, true}, {Key::toggle, false}}));

    // Num Lock counts as a modifier of its own in X; the chord still works.
    events.clear();
    xdotool({"key", "Num_Lock"});
    xdotool({"key", "ctrl+alt+super+space"});
    xdotool({"key", "Num_Lock"});
    ASSERT_TRUE(pumpUntil([&] { return events.size() >= 2; }));
    EXPECT_EQ(events, (std::vector<Event>{{Key::toggle, true}, {Key::toggle, false}}));

    // Space alone, or Escape while it is not grabbed, never arrives.
    events.clear();
    xdotool({"key", "space", "Escape", "ctrl+space"});
    pumpFor(300);
    EXPECT_TRUE(events.empty());

    registrar.ungrab(Key::toggle);
    xdotool({"key", "ctrl+alt+super+space"});
    pumpFor(300);
    EXPECT_TRUE(events.empty()) << "released chord still delivered";
}

TEST(X11HotkeyIntegration, ASecondGrabOfTheChordIsRefusedNotFatal) {
    X11HotkeyRegistrar first;
    X11HotkeyRegistrar second; // stands for another application
    ASSERT_TRUE(first.grab(Key::toggle));
    EXPECT_FALSE(second.grab(Key::toggle));
    // The refused one keeps working for other keys, and the holder keeps its chord.
    EXPECT_TRUE(second.grab(Key::escape));
    std::vector<Event> events;
    first.setHandler([&](Key k, bool p) { events.push_back({k, p}); });
    xdotool({"key", "ctrl+alt+super+space"});
    ASSERT_TRUE(pumpUntil([&] { return events.size() >= 2; }));
    // Once the holder lets go, the chord can be had.
    first.ungrab(Key::toggle);
    pumpFor(50);
    EXPECT_TRUE(second.grab(Key::toggle));
}

TEST(X11HotkeyIntegration, AHeldChordRepeatsAsPressesWithOneRelease) {
    X11HotkeyRegistrar registrar;
    std::vector<Event> events;
    registrar.setHandler([&](Key k, bool p) { events.push_back({k, p}); });
    ASSERT_TRUE(registrar.grab(Key::toggle));
    xdotool({"keydown", "ctrl+alt+super+space"});
    pumpFor(1200);
    xdotool({"keyup", "ctrl+alt+super+space"});
    ASSERT_TRUE(pumpUntil([&] { return !events.empty() && !events.back().pressed; }));
    // The server repeats a held key; detectable auto-repeat turns that into
    // presses only, with one release at the end.
    EXPECT_GT(events.size(), 2u);
    for (std::size_t i = 0; i + 1 < events.size(); ++i)
        EXPECT_TRUE(events[i].pressed) << i;
}

TEST(X11HotkeyIntegration, HoldingTheChordTogglesOnce) {
    int toggles = 0;
    AppHotkey hotkey(std::make_unique<X11HotkeyRegistrar>(),
                     AppHotkey::Actions{[&] { ++toggles; }, {}, {}, {}, {}});
    hotkey.registerToggle(true);
    ASSERT_TRUE(hotkey.toggleRegistered());
    // Held well past the server's auto-repeat delay.
    xdotool({"keydown", "ctrl+alt+super+space"});
    pumpFor(1200);
    xdotool({"keyup", "ctrl+alt+super+space"});
    pumpFor(300);
    EXPECT_EQ(toggles, 1);

    xdotool({"key", "ctrl+alt+super+space"});
    ASSERT_TRUE(pumpUntil([&] { return toggles == 2; }));
}

TEST(X11HotkeyIntegration, EscapeIsDeliveredOnlyWhileGrabbed) {
    int escapes = 0;
    AppHotkey hotkey(std::make_unique<X11HotkeyRegistrar>(),
                     AppHotkey::Actions{{}, [&] { ++escapes; }, {}, {}, {}});
    xdotool({"key", "Escape"});
    pumpFor(200);
    EXPECT_EQ(escapes, 0);
    hotkey.setEscapeKey(true, AppHotkey::EscapeClient::panel);
    ASSERT_TRUE(hotkey.escapeRegistered());
    xdotool({"key", "Escape"});
    ASSERT_TRUE(pumpUntil([&] { return escapes == 1; }));
    hotkey.setEscapeKey(false, AppHotkey::EscapeClient::panel);
    xdotool({"key", "Escape"});
    pumpFor(200);
    EXPECT_EQ(escapes, 1);
}
