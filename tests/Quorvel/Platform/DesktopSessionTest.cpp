/*
 * Checks the choice of Qt platform made from four environment values, and the separate answer
 * whether the session is Wayland. The environment is passed in as a struct, so the result does not
 * depend on where the tests run.
 */
#include "Quorvel/Platform/DesktopSession.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using Env = DesktopSession::Environment;

TEST(DesktopSession, ChoosesTheXServerUnlessTheUserChoseAPlatform) {
    struct Case {
        const char* name;
        Env env;
        std::optional<std::string> platform;
        bool wayland;
    };
    const std::optional<std::string> none;
    // Each environment lists the platform choice, DISPLAY, the Wayland socket and the session
    // type. An expected platform of none means nothing is chosen here. Wayland follows xcb as a
    // fallback only when a socket is named: type "wayland" without one gives plain "xcb", yet
    // still counts as Wayland, just as a socket under type "tty" does.
    const Case cases[] = {
        {"X11 session", {none, ":0", none, "x11"}, "xcb", false},
        {"X display without a session type", {none, ":1", none, none}, "xcb", false},
        {"Wayland session with Xwayland", {none, ":0", "wayland-0", "wayland"}, "xcb;wayland", true},
        {"compositor started by hand, session type tty",
         {none, ":0", "wayland-1", "tty"},
         "xcb;wayland",
         true},
        {"Wayland session type, compositor socket not handed down",
         {none, ":0", none, "wayland"},
         "xcb",
         true},
        {"Wayland session without DISPLAY", {none, none, "wayland-0", "wayland"}, none, true},
        {"Wayland session with an empty DISPLAY", {none, "", "wayland-0", "wayland"}, none, true},
        {"user's own wayland choice", {"wayland", ":0", "wayland-0", "wayland"}, none, true},
        {"user's own xcb choice on X11", {"xcb", ":0", none, "x11"}, none, false},
        {"user's offscreen choice", {"offscreen", ":0", none, none}, none, false},
        {"empty QT_QPA_PLATFORM counts as unset", {"", ":0", "wayland-0", "wayland"}, "xcb;wayland", true},
        {"nothing at all", {none, none, none, none}, none, false},
    };
    for (const Case& c : cases) {
        const DesktopSession::Decision d = DesktopSession::decide(c.env);
        EXPECT_EQ(d.qtPlatform, c.platform) << c.name;
        EXPECT_EQ(d.wayland, c.wayland) << c.name;
    }
}
