#include "Quorvel/Platform/X11/X11NotchPlatform.h"

#include <gtest/gtest.h>

using Quorvel::X11NotchPlatform;
using QuorvelKit::Point;
using QuorvelKit::Rect;

// Qt's global coordinates (y down from the top of the virtual desktop) and
// the notch's (y up from the bottom of the primary screen).
TEST(X11NotchPlatform, ConvertsBetweenQtAndNotchCoordinates) {
    const int primaryBottom = 1080; // a 1920 × 1080 primary screen at 0,0
    struct Case {
        QRect qt;
        Rect notch;
    } cases[] = {
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},        // the primary screen
        {{1920, 0, 1280, 1024}, {1920, 56, 1280, 1024}}, // a taller screen beside it, tops aligned
        {{0, 1080, 1920, 1080}, {0, -1080, 1920, 1080}}, // a screen below
        {{585, 0, 750, 405}, {585, 675, 750, 405}},      // a window hanging from the top
        {{0, 32, 1920, 1048}, {0, 0, 1920, 1048}},       // available area under a 32-pixel top bar
    };
    for (const Case& c : cases) {
        EXPECT_EQ(X11NotchPlatform::toNotch(c.qt, primaryBottom), c.notch);
        EXPECT_EQ(X11NotchPlatform::fromNotch(c.notch, primaryBottom), c.qt);
    }
    // A pixel counts by its centre: the top row lies inside a zone that
    // hangs from the top edge, the row below the screen does not.
    EXPECT_EQ(X11NotchPlatform::toNotch(QPoint(960, 0), primaryBottom), (Point{960.5, 1079.5}));
    const Rect topZone{0, 1080 - 14, 1920, 14};
    EXPECT_TRUE(topZone.contains(X11NotchPlatform::toNotch(QPoint(960, 0), primaryBottom)));
    EXPECT_TRUE(topZone.contains(X11NotchPlatform::toNotch(QPoint(960, 13), primaryBottom)));
    EXPECT_FALSE(topZone.contains(X11NotchPlatform::toNotch(QPoint(960, 14), primaryBottom)));
}
