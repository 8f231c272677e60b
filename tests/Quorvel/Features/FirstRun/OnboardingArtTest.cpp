// The drawn onboarding scene: the miniature panel's staged entrance, the
// notch opening, the desktop strip, and the timed sequences that drive
// them, all on virtual time and checked by sampled pixels.
#include "FirstRunFixture.h"
#include "tests/support/PixelDifference.h"

#include "Quorvel/Features/FirstRun/ComputerStep.h"
#include "Quorvel/Features/FirstRun/OnboardingArt.h"
#include "Quorvel/Features/FirstRun/OnboardingSteps.h"

#include <QImage>
#include <QPainter>

#include <cmath>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::OpenMode;
using QuorvelKit::ThemeStyle;
using QuorvelKit::ToolID;

namespace {

// The pixel tests lay out 19 icons on their own, so this list has to hold 19 tools for their
// sample points to meet the painted icons.
std::vector<ToolID> defaultTools() {
    return {QuorvelKit::kDefaultToolOrder.begin(), QuorvelKit::kDefaultToolOrder.end()};
}

// The panel drawn on black at 2 pixels a point, as a 2x screen shows it.
QImage drawPanel(double reveal, ThemeStyle style, const QRectF& rect) {
    // The buffer is 800 by 340 pixels. With the ratio set before the painter starts, painting
    // happens in points, 400 by 170, so the layout rectangles can be used unscaled.
    QImage image(QSize(400, 170) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    QPainter p(&image);
    MiniPanel{LookPalette{style}, reveal, 20, defaultTools()}.paint(p, rect);
    return image;
}

// Takes a position in points and scales it to the image's own pixels: at ratio 2 the point (10,
// 20) reads pixel (20, 40).
QColor at(const QImage& image, QPointF point) {
    return image.pixelColor((point * image.devicePixelRatio()).toPoint());
}

TEST(MiniPanelStagger, ProgressOfEachElementAtTheRevealsThatMatter) {
    struct Case {
        double reveal, header, revenue, usage, system, firstIcon, icon11, icon18;
    } const cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0.45, 1, 1, 0.25 / 0.35, 0.15 / 0.35, 0, 0, 0},
        {1, 1, 1, 1, 1, 1, (1 - 0.67) / 0.35, (1 - 0.81) / 0.35},
        // Outside 0…1 is clamped.
        {-2, 0, 0, 0, 0, 0, 0, 0},
        {7, 1, 1, 1, 1, 1, (1 - 0.67) / 0.35, (1 - 0.81) / 0.35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reveal);
        EXPECT_NEAR(MiniPanel::progress(c.reveal, 0), c.header, 1e-9);
        EXPECT_NEAR(MiniPanel::progress(c.reveal, MiniPanel::cardStart(0)), c.revenue, 1e-9);
        EXPECT_NEAR(MiniPanel::progress(c.reveal, MiniPanel::cardStart(1)), c.usage, 1e-9);
        EXPECT_NEAR(MiniPanel::progress(c.reveal, MiniPanel::cardStart(2)), c.system, 1e-9);
        EXPECT_NEAR(MiniPanel::progress(c.reveal, MiniPanel::iconStart(0)), c.firstIcon, 1e-9);
        EXPECT_NEAR(MiniPanel::progress(c.reveal, MiniPanel::iconStart(11)), c.icon11, 1e-9);
        EXPECT_NEAR(MiniPanel::progress(c.reveal, MiniPanel::iconStart(18)), c.icon18, 1e-9);
    }
}

// Samples the same points at three reveals. The layout must come from the same rectangle and icon
// count as the painting, or the points would miss the cards and icons.
TEST(MiniPanelPixels, RevealZeroHalfAndOne) {
    const QRectF rect(22, 10, 336, 130);
    const auto box = MiniPanel::layout(rect, 19);
    ASSERT_EQ(box.icons.size(), 19u);
    // A spot of plain card fill, below the title, right of the content.
    auto fillSpot = [&](int card) {
        return QPointF(box.cards[card].right() - 4, box.cards[card].top() + 16);
    };
    // Just inside the left rim of the icon's disc, away from whatever is drawn in its middle.
    const QPointF firstIconEdge(box.icons[0].left() + 1.5, box.icons[0].center().y());

    const QImage zero = drawPanel(0, ThemeStyle::playful, rect);
    for (int card = 0; card < 3; ++card)
        EXPECT_EQ(at(zero, fillSpot(card)), QColor(Qt::black)) << card;
    EXPECT_LT(at(zero, firstIconEdge).lightness(), 30); // only the faint dock capsule
    // The header text is not drawn yet.
    EXPECT_EQ(at(zero, QPointF(box.header.left() + 4, box.header.center().y())), QColor(Qt::black));

    // 0.45 is a reveal at which the three cards differ: progress is 1 for revenue, about 0.71 for
    // usage and 0.43 for system, while the first icon is still at 0.
    const QImage half = drawPanel(0.45, ThemeStyle::playful, rect);
    const QImage full = drawPanel(1, ThemeStyle::playful, rect);
    // Revenue is fully in, usage and system on their way, strictly ordered.
    const int revenueHalf = at(half, fillSpot(0)).red();
    // The cards fade in over black, so a larger progress gives a brighter red channel and the
    // order of the values is the order of the entrances.
    const int usageHalf = at(half, fillSpot(1)).red();
    const int systemHalf = at(half, fillSpot(2)).red();
    EXPECT_EQ(revenueHalf, at(full, fillSpot(0)).red());
    EXPECT_GT(revenueHalf, usageHalf);
    EXPECT_GT(usageHalf, systemHalf);
    // A card that had not started would be 0 and still pass the ordering above, so this shows that
    // the system card is on its way.
    EXPECT_GT(systemHalf, 0);
    // The first dock icon starts only at 0.45; at 1 it is a white disc.
    EXPECT_LT(at(half, firstIconEdge).lightness(), 30);
    EXPECT_GT(at(full, firstIconEdge).lightness(), 200);
    // The revenue figure in the sales colour, once shown.
    auto figureHasColour = [&](const QImage& image, QColor colour) {
        // The area where the figure stands, 50 by 16 points near the card's left side. Half a
        // point is one pixel at ratio 2, so no pixel is skipped. One match within 12 levels in
        // each channel is enough, since smoothed glyph edges blend with the card and only the
        // inside of a stroke has the full colour.
        const QRectF figure(box.cards[0].left() + 7, box.cards[0].top() + 18, 50, 16);
        for (double x = figure.left(); x < figure.right(); x += 0.5)
            for (double y = figure.top(); y < figure.bottom(); y += 0.5) {
                const QColor c = at(image, QPointF(x, y));
                if (std::abs(c.red() - colour.red()) < 12 && std::abs(c.green() - colour.green()) < 12 &&
                    std::abs(c.blue() - colour.blue()) < 12)
                    return true;
            }
        return false;
    };
    const QColor sales = LookPalette{ThemeStyle::playful}.accent(ToolID::sales);
    // Finding nothing at reveal 0 shows that the colour found later comes from the figure and not
    // from the background.
    EXPECT_FALSE(figureHasColour(zero, sales));
    EXPECT_TRUE(figureHasColour(half, sales));
    EXPECT_TRUE(figureHasColour(drawPanel(1, ThemeStyle::minimal, rect), QColor(Qt::white)));
}

TEST(MiniPanelPixels, NeonCardsAreDarkerThanTheOtherLooks) {
    const QRectF rect(22, 10, 336, 130);
    const auto box = MiniPanel::layout(rect, 19);
    const QPointF spot(box.cards[1].right() - 4, box.cards[1].top() + 16);
    // Both panels are fully revealed and sampled at the same spot of the usage card, so only the
    // look can make the difference.
    EXPECT_LT(at(drawPanel(1, ThemeStyle::neon, rect), spot).red(),
              at(drawPanel(1, ThemeStyle::minimal, rect), spot).red());
}

TEST(MiniPanelLayout, DockCountLimitsTheIcons) {
    EXPECT_EQ(MiniPanel::layout(QRectF(0, 0, 336, 130), 0).icons.size(), 0u);
    // Only padding remains of an empty dock.
    EXPECT_DOUBLE_EQ(MiniPanel::layout(QRectF(0, 0, 336, 130), 0).dock.width(), 10);
}

// y grows downwards, so the bottom of the 14 high rectangle is y = 14. Values are scaled between
// the smallest and the largest: in 3, 4, 7.2 the 3 lands on 14 and the 7.2 on 0. A flat series has
// no range to divide by and must give the bottom, not a NaN.
TEST(MiniSparkPoints, FlatAndSingleSeriesSitOnTheBottom) {
    const QRectF r(0, 0, 100, 14);
    for (const QPointF& p : MiniSpark{{5, 5, 5}, Qt::white}.points(r))
        EXPECT_DOUBLE_EQ(p.y(), 14);
    // One value has no spacing to derive an x from, so it is expected at the left edge.
    const auto single = MiniSpark{{3}, Qt::white}.points(r);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0], QPointF(0, 14));
    const auto rising = MiniSpark{{3, 4, 7.2}, Qt::white}.points(r);
    EXPECT_DOUBLE_EQ(rising.front().y(), 14);
    EXPECT_DOUBLE_EQ(rising.back().y(), 0);
    EXPECT_DOUBLE_EQ(rising.back().x(), 100);
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument
    // in two.
    EXPECT_TRUE((MiniSpark{{}, Qt::white}.points(r).empty()));
}

TEST(NotchOpeningArtTest, ClosedAndOpenFrames) {
    // Both ends of the opening are pinned with exact values. The same art object is changed
    // through its open field, so frame() has to work from the current value at each call.
    NotchOpeningArt art{LookPalette{ThemeStyle::neon}, {104, 20}, {380, 150}, 0, 0};
    auto f = art.frame();
    EXPECT_EQ(f.notch, QSizeF(104, 20));
    EXPECT_DOUBLE_EQ(f.topRadius, 6);
    EXPECT_DOUBLE_EQ(f.bottomRadius, 8);
    EXPECT_DOUBLE_EQ(f.outline, 0);
    EXPECT_DOUBLE_EQ(f.contentOpacity, 0);
    EXPECT_DOUBLE_EQ(f.contentScale, 0.4);
    art.open = 1;
    f = art.frame();
    EXPECT_EQ(f.notch, QSizeF(380, 150));
    EXPECT_DOUBLE_EQ(f.topRadius, 12);
    EXPECT_DOUBLE_EQ(f.bottomRadius, 22);
    EXPECT_DOUBLE_EQ(f.outline, 0.10);
    EXPECT_DOUBLE_EQ(f.shadowRadius, 18);
    EXPECT_DOUBLE_EQ(f.shadowOffset, 8);
    EXPECT_DOUBLE_EQ(f.contentScale, 1);

    // Drawn on grey: closed, only the small notch is black; open with
    // reveal 0, the panel is black but empty.
    auto draw = [](double open, double reveal) {
        // No pixel ratio is set, so points are pixels. The notch hangs centred from (210, 0):
        // closed it covers x 158 to 262 down to y 20, open it covers x 20 to 400 down to y 150.
        // That puts (210, 100) outside the closed notch and inside the open one.
        QImage image(420, 180, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(128, 128, 128));
        QPainter p(&image);
        NotchOpeningArt{LookPalette{ThemeStyle::neon}, {104, 20}, {380, 150}, open, reveal}.paint(
            p, QPointF(210, 0));
        return image;
    };
    const QImage closed = draw(0, 0);
    EXPECT_EQ(closed.pixelColor(210, 10), QColor(Qt::black));
    EXPECT_GT(closed.pixelColor(210, 100).lightness(), 120);
    const QImage empty = draw(1, 0);
    EXPECT_EQ(empty.pixelColor(210, 100), QColor(Qt::black));
    EXPECT_EQ(empty.pixelColor(60, 60), QColor(Qt::black));
    // Fully revealed, the cards show inside.
    const QImage shown = draw(1, 1);
    // Looks at 85 points along y = 60. The empty panel is pure black with lightness 0, so more
    // than 20 points above 8 can only come from the revealed content.
    int lit = 0;
    for (int x = 40; x < 380; x += 4)
        lit += shown.pixelColor(x, 60).lightness() > 8;
    EXPECT_GT(lit, 20);
}

TEST(DesktopStripTest, ClearTintLeavesTheDarkGradientBandAndBorder) {
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    // A tint with alpha 0 adds nothing, so what is sampled is the strip's own drawing.
    DesktopStrip{10, QColor(0, 0, 0, 0)}.paint(p, QRectF(0, 0, 200, 100));
    p.end();
    const QColor band = image.pixelColor(100, 7);
    const QColor below = image.pixelColor(100, 20);
    EXPECT_GT(band.lightness(), below.lightness()); // the menu band
    EXPECT_LT(below.lightness(), 40);
    // Taken at half height, clear of the corners, and compared with a pixel four further in.
    EXPECT_GT(image.pixelColor(0, 50).lightness(), image.pixelColor(4, 50).lightness()); // the border
}

// A screen list may be empty, and one inset above 0 is enough wherever it stands in the list.
TEST(ScreenNotch, AnyScreenWithATopInsetCounts) {
    EXPECT_FALSE(screenHasNotch(std::vector<double>{}));
    EXPECT_FALSE(screenHasNotch(std::vector<double>{0, 0}));
    EXPECT_TRUE(screenHasNotch(std::vector<double>{0, 32}));
}

// Time moves for the main queue and the animation frames together.
class ArtTimeline : public FirstRunFixture {
protected:
    // Seconds are rounded to whole frames of 1/120, so tick(0.03) runs 4 frames, about 0.033. The
    // clock moves first in each round, so an animation started by a timed step gets its first
    // frame in that same round.
    void tick(double seconds) {
        const int frames = int(std::lround(seconds * 120));
        for (int i = 0; i < frames; ++i) {
            clock->advance(1.0 / 120);
            frames_->advance(1.0 / 120);
        }
    }
};

// Each delay counts from the step before it: "a" is due at 0.5 and "b" at 1.0, which is why only
// "a" has been logged after 0.6.
TEST_F(ArtTimeline, CancelledSequenceAppliesWhatWasLeftAndANewRunStartsFromItsReset) {
    ArtSequence sequence;
    std::vector<std::string> log;
    auto steps = [&log](const std::string& name) {
        // The name is captured by value because the steps run long after this lambda has returned.
        // The log is shared by reference so that both runs write into one list.
        return std::vector<ArtSequence::Step>{{0, [&log, name] { log.push_back(name + ":reset"); }},
                                              {0.5, [&log, name] { log.push_back(name + ":a"); }},
                                              {0.5, [&log, name] { log.push_back(name + ":b"); }}};
    };
    sequence.run(steps("one"));
    tick(0.6);
    EXPECT_EQ(log, (std::vector<std::string>{"one:reset", "one:a"}));
    // Nothing ticks between this call and the check, so run() itself has to apply the pending
    // "one:b" and then the zero-delay reset of the new run, in that order.
    sequence.run(steps("two"));
    EXPECT_EQ(log, (std::vector<std::string>{"one:reset", "one:a", "one:b", "two:reset"}));
    tick(2);
    EXPECT_EQ(log.back(), "two:b");
    EXPECT_EQ(log.size(), 6u);
    // Nothing of the first run fires late.
    EXPECT_EQ(std::count(log.begin(), log.end(), "one:b"), 1);
}

// Checks each start from both sides, a moment before and a moment after, with ticks rounded to
// frames. For click, 41 + 4 + 88 frames reach 1.108, just before the ripple at 1.11, and 4 more
// reach 1.142, just after. Another 14 reach 1.258, still short of the opening at 1.27, and the
// last 4 reach 1.292.
TEST_F(ArtTimeline, ComputerArtFollowsTheTimelineOfEachMode) {
    struct Case {
        OpenMode mode;
        double rippleAt; // < 0: never
        double openAt;
    } const cases[] = {{OpenMode::hover, -1, 1.17}, {OpenMode::click, 1.11, 1.27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        ComputerArt art(false, c.mode, 0.6);
        art.show();
        EXPECT_EQ(art.pointer(), 0);
        EXPECT_EQ(art.openAmount(), 0);
        tick(0.34);
        EXPECT_EQ(art.pointer(), 0);
        tick(0.03);
        EXPECT_GT(art.pointer(), 0);
        if (c.rippleAt > 0) {
            tick(c.rippleAt - 0.37 - 0.01);
            EXPECT_EQ(art.ripple(), 0);
            tick(0.03);
            EXPECT_GT(art.ripple(), 0);
            tick(c.openAt - c.rippleAt - 0.04);
        } else {
            tick(c.openAt - 0.37 - 0.01);
        }
        EXPECT_EQ(art.openAmount(), 0);
        tick(0.03);
        EXPECT_GT(art.openAmount(), 0);
        // By now the movement is over. The opening gets a wider tolerance than the pointer, which
        // must have arrived exactly.
        tick(1.5);
        EXPECT_NEAR(art.openAmount(), 1, 0.01);
        EXPECT_NEAR(art.pointer(), 1, 1e-9);
        if (c.rippleAt < 0) {
            EXPECT_EQ(art.ripple(), 0);
        }
    }
}

TEST_F(ArtTimeline, ComputerArtPixelsClosedAtStartOpenAtTheEnd) {
    ComputerArt art(false, OpenMode::hover, 0.6);
    art.show();
    // Renders the widget afresh at each call, so a picture shows the state at that moment.
    // Positions in widget points are used directly as pixels, which holds at a device pixel ratio
    // of 1.
    auto grab = [&] { return art.grab().toImage(); };
    const QRectF screen = art.screenRect();
    // Inside the open panel's area but well below the closed notch.
    const QPoint probe(int(screen.center().x() + 60), int(screen.top() + 20 + 60));
    const QImage start = grab();
    EXPECT_GT(start.pixelColor(probe).lightness(), 10); // the desktop shows
    const QRectF closed = art.notchRect();
    EXPECT_NEAR(closed.width(), 62, 0.01);
    EXPECT_NEAR(closed.height(), 11, 0.01);
    EXPECT_EQ(start.pixelColor(closed.center().toPoint()), QColor(Qt::black));
    tick(3);
    const QRectF open = art.notchRect();
    EXPECT_NEAR(open.width(), 380 * 0.6, 0.5);
    EXPECT_NEAR(open.height(), 150 * 0.6, 0.5);
    EXPECT_NEAR(open.top(), screen.top() + 20, 1e-9);
    EXPECT_LT(grab().pixelColor(probe).lightness(), start.pixelColor(probe).lightness());
}

TEST_F(ArtTimeline, ModeChangeMidSequenceRestartsFromTheReset) {
    ComputerArt art(true, OpenMode::hover, 0.6);
    art.show();
    tick(0.6); // gliding, not open yet
    // The hover run would open at 1.17, so at 0.6 its opening is still pending when the mode
    // changes.
    art.setMode(OpenMode::click);
    // The new run starts closed with the pointer home: the old run's open
    // was applied first and then reset, never left for later.
    EXPECT_EQ(art.openAmount(), 0);
    EXPECT_EQ(art.pointer(), 0);
    EXPECT_EQ(art.ripple(), 0);
    // 1.2 after the restart lies between the click ripple at 1.11 and the opening at 1.27, so the
    // ripple has begun and the notch is still closed.
    tick(1.2);
    EXPECT_GT(art.ripple(), 0);
    EXPECT_LT(art.openAmount(), 0.01);
    tick(1.5);
    EXPECT_NEAR(art.openAmount(), 1, 0.01);
}

// No time passes in this test: the end state has to be there as soon as the art is shown, and
// again right after a mode change, without any timed run.
TEST_F(ArtTimeline, ReduceMotionShowsTheOpenNotchWithoutAPointer) {
    driver().setReduceMotion(true);
    ComputerArt art(false, OpenMode::click, 0.6);
    art.show();
    EXPECT_EQ(art.openAmount(), 1);
    art.setMode(OpenMode::hover);
    EXPECT_EQ(art.openAmount(), 1);
    EXPECT_EQ(art.pointer(), 0);
}

} // namespace

namespace {

// The Look step's preview is the shared notch opened into the miniature
// panel of the chosen look, not a picture of its own: inside the panel its
// pixels are those the notch art paints.
TEST(LookPreviewArt, IsTheSharedNotchWithTheMiniPanelOfEachLook) {
    for (ThemeStyle style : {ThemeStyle::minimal, ThemeStyle::playful, ThemeStyle::neon}) {
        SCOPED_TRACE(int(style));
        LookPreview preview(style);
        ASSERT_EQ(preview.size(), QSize(600, 176));
        // Both pictures use the same format without alpha, so that the comparison sees colour
        // differences only.
        const QImage shown = preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage expected(preview.size(), QImage::Format_RGB32);
        expected.fill(Qt::black);
        {
            QPainter p(&expected);
            // The hints affect every smoothed edge and glyph, so they have to match those the
            // preview paints with.
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            NotchOpeningArt art;
            art.palette = LookPalette{style};
            art.closed = QSizeF(104, 20);
            art.panel = QSizeF(400, 156);
            art.open = 1;
            art.reveal = 1;
            // 300 is the middle of the 600 wide preview, so the panel covers x 100 to 500 down to
            // y 156. The compared area, x 130 to 469 and y 30 to 139, keeps well inside that.
            art.paint(p, QPointF(300, 0));
        }
        // The panel's inside, clear of its edge where the strip shows through.
        EXPECT_LE(
            QuorvelTest::largestChannelDifference(shown, expected, QRect(QPoint(130, 30), QPoint(469, 139))),
            2);
    }
}

} // namespace
