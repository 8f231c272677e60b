/*
 * Checks the sizes and places worked out from a screen description: the closed notch, the open
 * panel and the zone that reacts at the top edge. Each result depends on its arguments alone, and
 * the hot zone takes the size of a closed notch as input. Coordinates grow upwards, so the top of
 * a screen is its maxY.
 */
#include "QuorvelKit/Notch/NotchGeometry.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

namespace {

// Puts the screen at the origin. The defaults describe one without a notch, with unknown side
// widths and a menu bar of 24.
ScreenInfo screen(double width, double height, double safeAreaTop = 0, std::optional<double> left = {},
                  std::optional<double> right = {}, double menuBar = 24) {
    return ScreenInfo{{0, 0, width, height}, safeAreaTop, left, right, menuBar};
}

} // namespace

TEST(NotchGeometry, ClosedNotch) {
    struct Case {
        const char* name;
        ScreenInfo screen;
        bool simulate;
        NotchMetrics expected;
    };
    // A real notch is as wide as the screen minus both sides: 1512 − 662 − 662 = 188. If one side
    // is unknown it counts as 663.5; if both are, the width is 185 on a screen of any size here.
    // 1512 − 700 − 700 = 112 is raised to 120. A floating notch is 6 higher than the menu bar,
    // held between 22 and 30: 20 gives 26, 37 gives 30 and 0 gives 22.
    const Case cases[] = {
        {"notch, sides unknown", screen(1512, 982, 32), false, {{185, 32}, true}},
        {"notch, sides unknown, wide", screen(3000, 982, 38), false, {{185, 38}, true}},
        {"notch, left known", screen(1512, 982, 32, 600.0), false, {{1512 - 600 - 663.5, 32}, true}},
        {"notch, right known", screen(1512, 982, 32, {}, 700.0), false, {{1512 - 663.5 - 700, 32}, true}},
        {"notch, both known", screen(1512, 982, 32, 662.0, 662.0), false, {{188, 32}, true}},
        {"notch, sides leave under 120", screen(1512, 982, 32, 700.0, 700.0), false, {{120, 32}, true}},
        {"notch wins over simulate, height unclamped", screen(1512, 982, 50), true, {{185, 50}, true}},
        {"floating, menu bar 24", screen(1920, 1080, 0, {}, {}, 24), false, {{190, 30}, false}},
        {"floating, hidden menu bar", screen(1920, 1080, 0, {}, {}, 0), false, {{190, 22}, false}},
        {"floating, menu bar 37", screen(1920, 1080, 0, {}, {}, 37), false, {{190, 30}, false}},
        {"floating, menu bar 20", screen(1920, 1080, 0, {}, {}, 20), false, {{190, 26}, false}},
        {"simulated", screen(1920, 1080, 0, {}, {}, 24), true, {{185, 32}, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotchGeometry::notch(c.screen, c.simulate), c.expected) << c.name;
}

TEST(NotchGeometry, OpenPanel) {
    struct Case {
        ScreenInfo screen;
        PanelSize preference;
        Size expected;
    };
    // Automatic switches to the bigger size just above a width of 1800. The panel then stays 40
    // narrower than the screen and at most half its height: 800 × 600 cuts the large size to 760 ×
    // 300.
    const Case cases[] = {
        {screen(1800, 1169), PanelSize::automatic, {690, 375}},
        {screen(1801, 1169), PanelSize::automatic, {840, 440}},
        {screen(2560, 1440), PanelSize::automatic, {840, 440}},
        {screen(1280, 720), PanelSize::automatic, {690, 360}},
        {screen(800, 600), PanelSize::large, {760, 300}},
        {screen(1920, 1080), PanelSize::small, {640, 350}},
        {screen(1920, 1080), PanelSize::medium, {720, 390}},
        {screen(1920, 1080), PanelSize::large, {860, 450}},
        {screen(30, 20), PanelSize::small, {0, 10}}, // never negative
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotchGeometry::panel(c.screen, c.preference), c.expected)
            << c.screen.frame.width << "x" << c.screen.frame.height << " " << raw(c.preference);
}

TEST(NotchGeometry, HotZoneHangsFromTheTopCentre) {
    // A secondary screen above and right of the primary one, in y-up space.
    const ScreenInfo offset{{1920, 1080, 2560, 1440}, 0, {}, {}, 24};
    // The zone adds 20 on each side and 6 below: 190 becomes 230 and 30 becomes 36. It is centred
    // on x = 1920 + 1280 and ends at the top edge, 1080 + 1440 = 2520.
    EXPECT_EQ(NotchGeometry::hotZone(offset, {190, 30}), (Rect{1920 + 1280 - 115, 2520 - 36, 230, 36}));
    // A notch without height still gets a zone of 14, not 0 + 6.
    const Rect flat = NotchGeometry::hotZone(screen(1000, 800), {100, 0});
    EXPECT_EQ(flat.height, 14);
    EXPECT_EQ(flat.maxY(), 800);
    EXPECT_EQ(flat.midX(), 500);
    EXPECT_EQ(NotchGeometry::hotZone(screen(1000, 800), {190, 30}).width, 230);
    EXPECT_EQ(NotchGeometry::hotZone(screen(1000, 800), {185, 32}).height, 38);

    // The minimum edges belong to the rectangle and the maximum edges do not, so y = 800 is
    // outside while 799.5 is inside.
    EXPECT_TRUE(flat.contains({500, 799.5}));
    EXPECT_FALSE(flat.contains({500, 800}));
    EXPECT_TRUE(flat.contains({flat.minX(), flat.minY()}));
    EXPECT_FALSE(flat.contains({flat.maxX(), flat.minY()}));
}

TEST(NotchGeometry, ScreenInfoAndPanelSizeValues) {
    EXPECT_TRUE(screen(1512, 982, 32).hasNotch());
    EXPECT_FALSE(screen(1512, 982, 0).hasNotch());
    EXPECT_EQ(screen(1512, 982, 32, 600.0), screen(1512, 982, 32, 600.0));
    EXPECT_NE(screen(1512, 982, 32, 600.0), screen(1512, 982, 32));
    // A known side width of 0 is not the same as an unknown one.
    EXPECT_NE(screen(1512, 982, 32, 0.0), screen(1512, 982, 32));

    // The raw value of automatic is "auto", unlike its name, and raw values match by exact case.
    EXPECT_EQ(fromRaw<PanelSize>("auto"), PanelSize::automatic);
    EXPECT_EQ(fromRaw<PanelSize>("large"), PanelSize::large);
    EXPECT_FALSE(fromRaw<PanelSize>("automatic").has_value());
    EXPECT_FALSE(fromRaw<PanelSize>("Large").has_value());
    EXPECT_FALSE(fromRaw<PanelSize>("huge").has_value());
    EXPECT_EQ(allCases<PanelSize>().size(), 4u);
    EXPECT_EQ(label(PanelSize::automatic), "Automatic");
    EXPECT_EQ(label(PanelSize::medium), "Medium");
    EXPECT_EQ(NotchGeometry::kFloating, (Size{190, 30}));
}
