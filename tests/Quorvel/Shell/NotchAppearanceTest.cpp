// What the notch's body is for each state: precedence, size and radii.
#include "Quorvel/Shell/NotchAppearance.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::ClosedStyle;
using QuorvelKit::OpenMode;
using QuorvelKit::Size;
using Content = NotchAppearance::Content;
using Shape = NotchCardSource::Shape;

namespace {

// Gives every case the same closed, plain starting point. Fields not set here keep the defaults of
// Input, and the cases rely on those: the one that only sets hovering expects no growth, which in
// this table belongs to click mode.
NotchAppearance::Input base() {
    NotchAppearance::Input in;
    in.closed = {190, 30};
    in.panel = {690, 375};
    in.closedStyle = ClosedStyle::plain;
    return in;
}

// The two shapes differ in the bottom radius expected below: 18 for a strip, 24 for a card. The
// top radius is 14 for both.
const NotchCardSource::Card strip{{386, 64}, Shape::strip, "listening"};
const NotchCardSource::Card answer{{500, 150}, Shape::card, "answer"};
const NotchCardSource::Card alert{{500, 114}, Shape::card, "sale"};

// Each row changes a fresh base input and states the whole result, so a row that sets several
// competing inputs also fixes which one wins.
TEST(NotchAppearance, OneThingAtATimeWithItsSizeAndRadii) {
    struct Case {
        const char* name;
        std::function<void(NotchAppearance::Input&)> setup;
        Content content;
        Size size;
        double top, bottom;
    } cases[] = {
        {"bare floating notch", [](auto&) {}, Content::bare, {190, 30}, 6, 12},
        {"bare camera notch", [](auto& in) { in.hardware = true; }, Content::bare, {190, 30}, 6, 10},
        {"ears",
         [](auto& in) { in.closedStyle = ClosedStyle::agentRevenue; },
         Content::ears,
         {346, 30},
         6,
         12},
        {"ears on a camera notch",
         [](auto& in) {
             // The ears add 156 to the closed width, 190 + 156 = 346, and leave the height alone.
             // The camera notch changes only the bottom radius, from 12 to 10.
             in.closedStyle = ClosedStyle::agentLimit;
             in.hardware = true;
         },
         Content::ears,
         {346, 30},
         6,
         10},
        {"live style without anything live",
         [](auto& in) { in.closedStyle = ClosedStyle::liveActivity; },
         Content::bare,
         {190, 30},
         6,
         12},
        {"live style with music",
         [](auto& in) {
             // This style needs both lines: without hasLive the row above stays bare at 190 wide.
             in.closedStyle = ClosedStyle::liveActivity;
             in.hasLive = true;
         },
         Content::ears,
         {346, 30},
         6,
         12},
        {"plain never shows ears", [](auto& in) { in.hasLive = true; }, Content::bare, {190, 30}, 6, 12},
        {"hovered in hover mode keeps its size",
         [](auto& in) { in.hovering = true; },
         Content::bare,
         {190, 30},
         6,
         12},
        {"hovered in click mode grows",
         [](auto& in) {
             // Growth is 10 in width and 3 in height, so 190 × 30 becomes 200 × 33. It needs
             // hovering and click mode together.
             in.hovering = true;
             in.openMode = OpenMode::click;
         },
         Content::bare,
         {200, 33},
         6,
         12},
        {"hovered ears in click mode",
         [](auto& in) {
             // Both additions apply: 190 + 156 + 10 = 356 wide, and 30 + 3 = 33 high.
             in.hovering = true;
             in.openMode = OpenMode::click;
             in.closedStyle = ClosedStyle::agentRevenue;
         },
         Content::ears,
         {356, 33},
         6,
         12},
        {"alert card hides the ears",
         [](auto& in) {
             in.closedStyle = ClosedStyle::agentRevenue;
             in.alert = alert;
         },
         Content::alert,
         {500, 114},
         14,
         24},
        {"voice strip hides the alert",
         [](auto& in) {
             in.alert = alert;
             in.voice = strip;
         },
         Content::voice,
         {386, 64},
         14,
         18},
        {"voice answer is card shaped",
         [](auto& in) { in.voice = answer; },
         Content::voice,
         {500, 150},
         14,
         24},
        {"open panel wins over everything",
         [](auto& in) {
             // Every rival is set at once. The size must still be exactly the panel's, so neither
             // the ears nor the hover growth may be added to it.
             in.open = true;
             in.alert = alert;
             in.voice = strip;
             in.closedStyle = ClosedStyle::agentRevenue;
             in.hovering = true;
             in.openMode = OpenMode::click;
         },
         Content::panel,
         {690, 375},
         14,
         28},
    };
    for (const Case& c : cases) {
        // A new input for each row keeps one row's settings out of the next.
        NotchAppearance::Input in = base();
        c.setup(in);
        const NotchAppearance a = NotchAppearance::of(in);
        EXPECT_EQ(a.content, c.content) << c.name;
        EXPECT_EQ(a.size, c.size) << c.name;
        EXPECT_EQ(a.topRadius, c.top) << c.name;
        EXPECT_EQ(a.bottomRadius, c.bottom) << c.name;
    }
}

// One input is carried through all the steps, so what an earlier step set still counts later.
TEST(NotchAppearance, DerivedFlags) {
    NotchAppearance::Input in = base();
    in.open = true;
    in.alert = alert;
    NotchAppearance a = NotchAppearance::of(in);
    EXPECT_FALSE(a.cardShaped); // an alert arriving while open changes nothing
    EXPECT_FALSE(a.voiceShowing);

    in.open = false;
    // The alert from above is still set, so cardShaped is false here because the strip outranks
    // it.
    in.voice = strip;
    a = NotchAppearance::of(in);
    EXPECT_TRUE(a.voiceShowing);
    EXPECT_FALSE(a.cardShaped);
    EXPECT_FALSE(a.showsEars);

    // Removing the voice uncovers the alert again, which then keeps the newly chosen ears hidden.
    in.voice.reset();
    in.closedStyle = ClosedStyle::agentRevenue;
    a = NotchAppearance::of(in);
    EXPECT_TRUE(a.cardShaped);
    EXPECT_FALSE(a.showsEars);
    in.alert.reset();
    EXPECT_TRUE(NotchAppearance::of(in).showsEars); // the ears come back when the card ends
}

TEST(NotchAppearance, AlertCardSizeHasAMinimumWidth) {
    // A margin of 216, as in the next line (300 + 216 = 516), would give only 406 here, so the
    // minimum of 500 applies. The height is 84 more than the notch's in both. The parentheses
    // around Size keep the macro from splitting at its comma.
    EXPECT_EQ(NotchCardSource::alertCardSize({190, 30}), (Size{500, 114}));
    EXPECT_EQ(NotchCardSource::alertCardSize({300, 32}), (Size{516, 116}));
}

} // namespace
