#include "Quorvel/Shell/AppHotkey.h"
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

using namespace Quorvel;
using Key = HotkeyRegistrar::Key;

namespace {

// Records grabs and lets a test refuse a key, as when another application
// holds the chord.
class FakeRegistrar : public HotkeyRegistrar {
public:
    struct Log {
        std::set<Key> grabbed;
        std::set<Key> refused;
        int grabCalls = 0;
        int ungrabCalls = 0;
        Handler handler;
    };
    explicit FakeRegistrar(Log& log) : log_(log) {}
    bool grab(Key key) override {
        ++log_.grabCalls;
        if (log_.refused.count(key)) return false;
        EXPECT_FALSE(log_.grabbed.count(key)) << "grabbed twice";
        log_.grabbed.insert(key);
        return true;
    }
    void ungrab(Key key) override {
        ++log_.ungrabCalls;
        log_.grabbed.erase(key);
    }
    void setHandler(Handler handler) override { log_.handler = std::move(handler); }

private:
    Log& log_;
};

struct Rig {
    FakeRegistrar::Log log;
    int toggles = 0;
    int escapes = 0;
    AppHotkey hotkey{std::make_unique<FakeRegistrar>(log),
                     AppHotkey::Actions{[this] { ++toggles; }, [this] { ++escapes; }, {}, {}, {}}};
    // Events as the registrar delivers them.
    void send(Key key, bool pressed) { log.handler(key, pressed); }
};

} // namespace

TEST(AppHotkey, RegistersTheToggleKeyByTheSetting) {
    Rig rig;
    rig.hotkey.registerToggle(false);
    EXPECT_TRUE(rig.log.grabbed.empty());
    EXPECT_FALSE(rig.hotkey.toggleRegistered());

    rig.hotkey.registerToggle(true);
    EXPECT_EQ(rig.log.grabbed, std::set<Key>{Key::toggle});
    // Re-registering releases first, so the chord is never held twice.
    rig.hotkey.registerToggle(true);
    EXPECT_EQ(rig.log.grabbed, std::set<Key>{Key::toggle});
    EXPECT_EQ(rig.log.ungrabCalls, 1);

    rig.hotkey.registerToggle(false);
    EXPECT_TRUE(rig.log.grabbed.empty());
    EXPECT_FALSE(rig.hotkey.toggleRegistered());
}

TEST(AppHotkey, ARefusedChordIsNotFatal) {
    Rig rig;
    rig.log.refused.insert(Key::toggle);
    rig.hotkey.registerToggle(true);
    EXPECT_FALSE(rig.hotkey.toggleRegistered());
    EXPECT_TRUE(rig.hotkey.toggleRefused());
    // Registering again later tries again and nothing is released that was
    // never held.
    rig.log.refused.clear();
    rig.hotkey.registerToggle(true);
    EXPECT_TRUE(rig.hotkey.toggleRegistered());
    EXPECT_FALSE(rig.hotkey.toggleRefused());
    EXPECT_EQ(rig.log.ungrabCalls, 0);
}

TEST(AppHotkey, PressAndReleaseTable) {
    // P = press, R = release of the toggle chord; toggles counted after the
    // whole sequence.
    struct Case {
        const char* events;
        int toggles;
        const char* why;
    };
    const Case cases[] = {
        {"PR", 1, "press toggles once, the release changes nothing"},
        {"PRPR", 2, "two taps toggle twice"},
        {"PPPPR", 1, "auto-repeat of a held chord toggles once"},
        {"R", 0, "a release without a press does nothing"},
        {"RRPR", 1, "stray releases before a press do nothing"},
        {"PRR", 1, "a second release does nothing"},
        {"PPRPPR", 2, "hold, let go, hold again"},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.hotkey.registerToggle(true);
        for (const char* e = c.events; *e; ++e)
            rig.send(Key::toggle, *e == 'P');
        EXPECT_EQ(rig.toggles, c.toggles) << c.events << ": " << c.why;
        EXPECT_EQ(rig.escapes, 0);
    }
}

TEST(AppHotkey, ReRegisteringForgetsAHeldPress) {
    // The chord was pressed, then the setting changed before the release
    // arrived: the next press must toggle again.
    Rig rig;
    rig.hotkey.registerToggle(true);
    rig.send(Key::toggle, true);
    rig.hotkey.registerToggle(true);
    rig.send(Key::toggle, true);
    rig.send(Key::toggle, false);
    EXPECT_EQ(rig.toggles, 2);
}

TEST(AppHotkey, EscapeIsGrabbedOnlyWhileSomeoneWantsIt) {
    Rig rig;
    rig.hotkey.registerToggle(true);
    EXPECT_FALSE(rig.log.grabbed.count(Key::escape)) << "not at launch";

    rig.hotkey.setEscapeKey(true);
    rig.hotkey.setEscapeKey(true); // twice: grabbed once
    EXPECT_TRUE(rig.hotkey.escapeRegistered());
    EXPECT_EQ(rig.log.grabCalls, 2); // toggle + escape

    // The open panel also wants it; the voice letting go keeps it grabbed.
    rig.hotkey.setEscapeKey(true, AppHotkey::EscapeClient::panel);
    rig.hotkey.setEscapeKey(false);
    EXPECT_TRUE(rig.log.grabbed.count(Key::escape));
    rig.hotkey.setEscapeKey(false, AppHotkey::EscapeClient::panel);
    EXPECT_FALSE(rig.log.grabbed.count(Key::escape));
    EXPECT_FALSE(rig.hotkey.escapeRegistered());
    // The toggle chord is untouched by all of this.
    EXPECT_TRUE(rig.log.grabbed.count(Key::toggle));
}

TEST(AppHotkey, EscapePressesActOnceAndNeverToggle) {
    Rig rig;
    rig.hotkey.registerToggle(true);
    rig.hotkey.setEscapeKey(true);
    rig.send(Key::escape, true);
    rig.send(Key::escape, true); // auto-repeat
    rig.send(Key::escape, false);
    rig.send(Key::escape, false);
    rig.send(Key::escape, true);
    EXPECT_EQ(rig.escapes, 2);
    EXPECT_EQ(rig.toggles, 0);
}

TEST(AppHotkey, HoldToTalkPathOnVirtualTime) {
    // Not offered in this configuration, but the path stays sound: a short
    // press toggles on release, a long one becomes a hold.
    auto clock = std::make_shared<VirtualClock>();
    Clock::install(clock);
    FakeRegistrar::Log log;
    int toggles = 0, holds = 0, holdEnds = 0;
    AppHotkey hotkey(std::make_unique<FakeRegistrar>(log),
                     {[&] { ++toggles; }, {}, [] { return true; }, [&] { ++holds; }, [&] { ++holdEnds; }});
    hotkey.registerToggle(true);

    log.handler(Key::toggle, true);
    EXPECT_EQ(toggles, 0) << "the hold path waits for the release";
    clock->advance(0.2);
    log.handler(Key::toggle, false);
    EXPECT_EQ(toggles, 1);
    clock->advance(1);
    EXPECT_EQ(holds, 0) << "the cancelled hold never starts";

    log.handler(Key::toggle, true);
    clock->advance(0.31);
    EXPECT_EQ(holds, 1);
    log.handler(Key::toggle, true); // repeat while held
    log.handler(Key::toggle, false);
    EXPECT_EQ(holdEnds, 1);
    EXPECT_EQ(toggles, 1);
    Clock::install(nullptr);
}
