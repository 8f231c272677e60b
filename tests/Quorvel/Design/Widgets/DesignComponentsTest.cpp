/*
 * Drives the design system's components on virtual time and checks their rules, geometry and
 * pixels. A test builds a component, shows it or sends it input, lets the fixture's frames move
 * the clock on, and reads the animated value; a driver that no longer ticks proves that the motion
 * has come to rest. Layout, colour and text rules are mostly static functions, called with plain
 * numbers and no window. The look and the keyboard handler are shared by the whole process, so a
 * test that changes one has to put it back before it ends.
 */
#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Widgets/DeltaText.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Widgets/Gauges.h"
#include "Quorvel/Foundation/KeyboardFocus.h"
#include "Quorvel/Design/Widgets/Labels.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/WidgetCard.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/RepaintReplay.h"
#include "tests/support/HoverEvents.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;
using Quorvel::Testing::LookGuard;
using QuorvelTest::hover;

namespace {

// Draws nothing, so the entrance and press behaviour that a component inherits can be tested
// without a real widget's looks getting in the way.
class Probe : public Component {
public:
    using Component::Component;

protected:
    void paint(QPainter&) override {}
};

// Names the suite; the virtual clock in frames_ and the driver come from the base fixture.
class Design : public MotionFixture {};

} // namespace

// Both kinds of entrance wait 0.035 s per index, but they treat high indexes differently. An
// appear delay stops growing at 0.35 s, so index 10 and index 40 start together; a staggered one
// grows to 11 × 0.035 = 0.385 s, and from index 12 the component is simply there, with no
// entrance.
TEST_F(Design, EntranceDelaysAndCaps) {
    struct Case {
        int index;
        bool staggered;
        double startsAfter; // negative: shown from the start
    };
    const Case cases[] = {{0, false, 0}, {4, false, 0.14},  {10, false, 0.35}, {40, false, 0.35},
                          {0, true, 0},  {11, true, 0.385}, {12, true, -1},    {14, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << (c.staggered ? " staggered" : " appear"));
        Probe w;
        // The index goes in before the widget is shown, because showing it is what sets the
        // entrance going.
        c.staggered ? w.setStaggerIndex(c.index) : w.setAppearIndex(c.index);
        w.resize(20, 20);
        w.show();
        Entrance* e = w.entrance();
        // A component past the stagger limit must be in its final place at once and leave the
        // driver idle, so there is no motion left to follow.
        if (c.startsAfter < 0) {
            EXPECT_EQ(e->opacity(), 1);
            EXPECT_EQ(e->offsetY(), 0);
            EXPECT_FALSE(driver().isTicking());
            continue;
        }
        EXPECT_NEAR(e->delay(), c.startsAfter, 1e-12);
        EXPECT_EQ(e->opacity(), 0);
        EXPECT_EQ(e->offsetY(), 8) << "hidden 8 points low";
        // A case without delay has no waiting time to check, and the run below would get a
        // negative length. For index 4 the clock stops at 0.13 s, just short of 0.14, and the next
        // run carries it to 0.16. The fine 0.005 s steps keep a frame from jumping over the start.
        if (c.startsAfter > 0.02) {
            frames_->run(c.startsAfter - 0.01, 0.005);
            EXPECT_EQ(e->opacity(), 0) << "still waiting";
        }
        frames_->run(0.03, 0.005);
        EXPECT_GT(e->opacity(), 0) << "started";
        frames_->run(2);
        EXPECT_EQ(e->opacity(), 1);
        EXPECT_EQ(e->offsetY(), 0);
        // Shown again after hiding: no second entrance.
        w.hide();
        w.show();
        // The entrance belongs to the first showing. Playing it on each return would make a view
        // flicker whenever it was hidden for a moment.
        EXPECT_FALSE(driver().isTicking());
        EXPECT_EQ(e->opacity(), 1);
    }
}

// The action runs on release and not on press, which leaves the user a way out: dragging off the
// widget before letting go cancels it. The scale is read after a full second so that the spring
// has settled.
TEST_F(Design, PressableShrinksWhileHeldAndSpringsBack) {
    int runs = 0;
    Probe w;
    w.resize(40, 20);
    w.setAction([&] { ++runs; });
    w.show();
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(10, 10));
    frames_->run(1);
    EXPECT_NEAR(w.pressScale(), 0.95, 1e-3);
    EXPECT_EQ(runs, 0);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(runs, 1);
    frames_->run(1);
    EXPECT_EQ(w.pressScale(), 1);
    // Released outside: no action.
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(10, 10));
    // The widget is 40 points wide, so x 100 lies outside it and the run count has to stay at 1.
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_EQ(runs, 1);
}

TEST_F(Design, CardBackgroundByLook) {
    EXPECT_DOUBLE_EQ(CardBackground::fillOpacity(ThemeStyle::neon, false), 0.045);
    EXPECT_DOUBLE_EQ(CardBackground::fillOpacity(ThemeStyle::playful, false), 0.065);
    // With the flag set, the fill is 1.6 times the plain one: 0.045 × 1.6 = 0.072 under neon, and
    // 0.065 × 1.6 = 0.104 under minimal.
    EXPECT_NEAR(CardBackground::fillOpacity(ThemeStyle::neon, true), 0.072, 1e-12);
    EXPECT_NEAR(CardBackground::fillOpacity(ThemeStyle::minimal, true), 0.104, 1e-12);
    // The gradient border needs both the neon look and the flag; either one alone leaves the plain
    // border.
    EXPECT_FALSE(CardBackground::hasGradientBorder(ThemeStyle::playful, true));
    EXPECT_TRUE(CardBackground::hasGradientBorder(ThemeStyle::neon, true));
    EXPECT_FALSE(CardBackground::hasGradientBorder(ThemeStyle::neon, false));
    EXPECT_DOUBLE_EQ(CardBackground::borderOpacity(ThemeStyle::neon), 0.06);
    EXPECT_DOUBLE_EQ(CardBackground::borderOpacity(ThemeStyle::playful), 0.06);
    EXPECT_DOUBLE_EQ(CardBackground::borderOpacity(ThemeStyle::minimal), 0.07);
}

// Cards are copied from the picture of their first drawing; each looks as
// the card drawn directly does (an opacity that rounds to full draws it
// directly), at whole and fractional places, tinted, hovered, in each look.
TEST_F(Design, AKeptCardLooksAsACardDrawnDirectly) {
    const struct {
        QRectF rect;
        std::optional<QColor> tint;
        double hover;
    } cases[] = {
        {QRectF(4, 4, 120, 60), std::nullopt, 0},
        {QRectF(10.5, 3.25, 90.5, 47), QColor(0x30, 0xD1, 0x58), 0},
        {QRectF(2, 8, 140, 50), QColor(0xFF, 0x2D, 0x95), 0.6},
    };
    for (ThemeStyle look : {ThemeStyle::minimal, ThemeStyle::playful, ThemeStyle::neon}) {
        LookGuard guard(look);
        for (const auto& c : cases) {
            // Paints the card on an opaque dark ground, with the opacity as the one thing that
            // differs between calls, so any difference in the pictures comes from the way the card
            // was drawn.
            auto draw = [&](double opacity) {
                QImage image(160, 70, QImage::Format_ARGB32_Premultiplied);
                image.fill(QColor(0x12, 0x12, 0x14));
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                p.setOpacity(opacity);
                CardBackground::paint(p, c.rect, c.tint, c.hover);
                return image;
            };
            const QImage direct = draw(0.9999);
            // Two draws at full opacity cover both uses of the kept picture, the one that may have
            // to make it and the one that copies it, and they must agree exactly. Against the
            // direct drawing a channel may be off by 2, which leaves room for rounding when a
            // half-clear picture is blended in a second step.
            const QImage kept = draw(1), again = draw(1);
            EXPECT_EQ(kept, again);
            EXPECT_LE(QuorvelTest::largestChannelDifference(direct, kept), 2)
                << int(look) << " " << c.rect.x() << "," << c.rect.y();
            // Without this check, a card that painted nothing in both ways would pass the
            // comparison above.
            EXPECT_NE(kept.pixel(int(c.rect.center().x()), int(c.rect.center().y())), qRgb(0x12, 0x12, 0x14))
                << "the card shows";
        }
    }
}

TEST_F(Design, SampleCardKeepsTheFillAndDashesItsOutline) {
    EXPECT_DOUBLE_EQ(CardBackground::sampleFillOpacity(ThemeStyle::neon), 0.045);
    EXPECT_DOUBLE_EQ(CardBackground::sampleFillOpacity(ThemeStyle::playful), 0.065);
    // Along the top edge some pixels carry the dashed line and some do not;
    // the plain card's line runs unbroken. Under neon the tint's gradient
    // border gives way to the dashes too.
    for (ThemeStyle look : {ThemeStyle::playful, ThemeStyle::neon}) {
        LookGuard guard(look);
        CardBackground card(QColor(Qt::green), false);
        card.setSample(true);
        card.resize(200, 80);
        const QImage image = Testing::renderWidget(card);
        int lit = 0;
        int dark = 0;
        // The scan runs from x 30 to 169, well away from the rounded corners, and sorts 140 pixels
        // into line and gap. Asking for more than 20 of each rules out both an unbroken line and a
        // missing one.
        for (int x = 30; x < 170; ++x)
            (qGray(image.pixel(x, 0)) > 20 ? lit : dark)++;
        EXPECT_GT(lit, 20) << int(look);
        EXPECT_GT(dark, 20) << int(look);
        // White raises red and green alike, while a line in the green tint would raise green
        // alone, so the gap between the two channels tells which colour the dash has.
        EXPECT_LT(qGreen(image.pixel(100, 0)) - qRed(image.pixel(100, 0)), 10)
            << "white dashes, not the tint";
        // Turning the sample off must bring the solid outline back on the same card. The limit for
        // a dark pixel is lower here because that line is faint: white at 0.06 adds about 15 of
        // 255 over black, which would not pass the 20 used for the dashes.
        card.setSample(false);
        const QImage solid = Testing::renderWidget(card);
        dark = 0;
        for (int x = 30; x < 170; ++x)
            dark += qGray(solid.pixel(x, 0)) <= 5;
        EXPECT_EQ(dark, 0) << int(look);
    }
}

// A card without a title of its own falls back to its tool's name, and both kinds are set in
// capitals. Hover lights the surface of any card, but growing and shrinking are kept for cards
// with an action, so that a card which does nothing does not look clickable.
TEST_F(Design, WidgetCardTitleHoverAndPress) {
    WidgetCard plain(ToolID::timers, std::nullopt, std::nullopt, {}, new QWidget);
    EXPECT_EQ(plain.headerTitle(), "TIMERS");
    WidgetCard focus(ToolID::timers, QString("Focus"), QString("2 today"), {}, new QWidget);
    EXPECT_EQ(focus.headerTitle(), "FOCUS");

    plain.resize(200, 120);
    plain.show();
    hover(&plain, true);
    frames_->run(1);
    EXPECT_GT(plain.hoverAmount(), 0.99) << "the surface brightens";
    EXPECT_EQ(plain.cardScale(), 1) << "without an action the card does not grow";
    QuorvelTest::UserInput::click(&plain, QPoint(50, 50));
    frames_->run(1);
    EXPECT_EQ(plain.cardScale(), 1);

    int clicks = 0;
    WidgetCard active(
        ToolID::sales, std::nullopt, std::nullopt, [&] { ++clicks; }, new QWidget);
    active.resize(200, 120);
    active.show();
    hover(&active, true);
    frames_->run(1);
    EXPECT_NEAR(active.cardScale(), 1.012, 1e-4);
    QTest::mousePress(&active, Qt::LeftButton, {}, QPoint(50, 50));
    frames_->run(1);
    // The hover growth and the press shrink multiply: 1.012 × 0.95 is about 0.961, so a held card
    // ends up smaller than one at rest.
    EXPECT_NEAR(active.cardScale(), 1.012 * 0.95, 1e-3);
    QTest::mouseRelease(&active, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks, 1);
    // The content sits under the header, inside the 12-point padding.
    EXPECT_EQ(active.content()->geometry().left(), 12);
    // The left edge shows the padding alone, while the top has to clear the padding and the header
    // as well, hence more than 12 + 8.
    EXPECT_GT(active.content()->geometry().top(), 12 + 8);
}

// The colour is chosen in a fixed order: an explicit colour wins under every look, then the tool's
// accent for that look, and white when neither is given. Fitting goes in two steps: the size
// shrinks first, down to half of what was asked, and the text is cut once even that is too wide.
TEST_F(Design, BigNumberColourAndFit) {
    const QColor white(Qt::white), red(255, 0, 0);
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        EXPECT_EQ(BigNumber::resolvedColor(std::nullopt, std::nullopt, look), white);
        EXPECT_EQ(BigNumber::resolvedColor(std::nullopt, red, look), red);
        EXPECT_EQ(BigNumber::resolvedColor(ToolID::sales, red, look), red);
    }
    EXPECT_EQ(BigNumber::resolvedColor(ToolID::sales, std::nullopt, ThemeStyle::minimal), white);
    EXPECT_EQ(BigNumber::resolvedColor(ToolID::sales, std::nullopt, ThemeStyle::playful),
              QColor(0x30, 0xD1, 0x58));
    EXPECT_EQ(BigNumber::resolvedColor(ToolID::sales, std::nullopt, ThemeStyle::neon),
              QColor(0x39, 0xFF, 0x88));

    // Plenty of room must not enlarge the number: 500 points still give the size asked for.
    EXPECT_EQ(BigNumber::fittedSize("$12", 30, 500), 30);
    const double shrunk = BigNumber::fittedSize("$12,480", 30, 60);
    EXPECT_LT(shrunk, 30);
    EXPECT_GE(shrunk, 15);
    // Half of 30 is 15, and at that size the long figure still does not fit into 40 points, so the
    // same input comes back with an ellipsis from fittedText.
    EXPECT_EQ(BigNumber::fittedSize("$1,234,567,890,123", 30, 40), 15) << "never below half";
    EXPECT_TRUE(BigNumber::fittedText("$1,234,567,890,123", 30, 40).endsWith(QStringLiteral("…")));
    EXPECT_EQ(BigNumber::fittedText("$12", 30, 500), "$12");
}

// Counts glow renders as the measure of cost: repainting an unchanged number must reuse the glow,
// and a new text must cost a new one.
TEST_F(Design, BigNumberRollsAndGlowsOnlyUnderNeon) {
    LookGuard look(ThemeStyle::neon);
    BigNumber n("12", ToolID::sales, 30);
    n.resize(100, 40);
    n.show();
    n.grab();
    EXPECT_EQ(n.glow().renders(), 1);
    n.grab();
    n.grab();
    EXPECT_EQ(n.glow().renders(), 1) << "the glow is cached while nothing changes";
    n.setText("13");
    EXPECT_TRUE(driver().isTicking());
    frames_->run(2);
    EXPECT_FALSE(driver().isTicking());
    n.grab();
    // The count goes from 1 to 2 for the whole change, however many frames the roll took, because
    // no picture was grabbed while the digits were moving.
    EXPECT_EQ(n.glow().renders(), 2);

    Theme::setCurrent(ThemeStyle::playful);
    BigNumber plain("12", ToolID::sales, 30);
    plain.resize(100, 40);
    plain.grab();
    EXPECT_EQ(plain.glow().renders(), 0);
}

TEST_F(Design, BigNumberRollMovesOnlyTheDigitsThatChanged) {
    // Under playful there is no glow. Neon light from the moving digit could spill into its
    // neighbour and upset the exact pixel comparison below.
    LookGuard look(ThemeStyle::playful);
    BigNumber n("12", std::nullopt, 30);
    n.resize(100, 40);
    n.show();
    n.setText("13");
    // A single step of 0.08 s stops the clock in the middle of the roll; the assertion after it
    // makes sure the picture is not taken of a number already at rest.
    frames_->advance(0.08);
    ASSERT_TRUE(driver().isTicking());
    const QImage rolling = n.grab().toImage();
    frames_->run(2);
    const QImage settled = n.grab().toImage();

    const QFont font = Fonts::system(30, Fonts::Weight::bold, Fonts::Design::rounded);
    // Tabular digits share one width, so the first digit fills x 0 to cell and the second the next
    // cell. The loops leave out the columns next to the border, where the smoothed edges of both
    // digits can meet.
    const int cell = int(Fonts::tabularWidth(font, "0"));
    int sameFirst = 0, differentSecond = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < cell - 1; ++x)
            sameFirst += rolling.pixel(x, y) == settled.pixel(x, y);
        for (int x = cell + 1; x < 2 * cell - 1; ++x)
            differentSecond += rolling.pixel(x, y) != settled.pixel(x, y);
    }
    // This asks for full agreement, (cell - 1) × 40 pixels, since a shift of the 1 by even a
    // fraction of a point would change its smoothed edges.
    EXPECT_EQ(sameFirst, (cell - 1) * 40) << "the unchanged 1 stays in its tabular place";
    EXPECT_GT(differentSecond, 20) << "the new 3 is still sliding in";
}

TEST_F(Design, DeltaTextCases) {
    struct Case {
        double value;
        const char* figure;
        const char* arrow;
        QColor color;
    };
    // The figure carries no sign, so the arrow and the colour have to tell the direction, and they
    // follow the raw value and not the rounded one: -0.4 reads 0% but points down. Zero counts as
    // up. NaN points down, as it does not compare as zero or more. -1234.5 is an exact half and
    // goes to the even 1234, without a thousands separator.
    const Case cases[] = {{12.6, "13%", "arrow.up", QColor(0x32, 0xD7, 0x4B)},
                          {-0.4, "0%", "arrow.down", QColor(0xFF, 0x45, 0x3A)},
                          {0, "0%", "arrow.up", QColor(0x32, 0xD7, 0x4B)},
                          {-1234.5, "1234%", "arrow.down", QColor(0xFF, 0x45, 0x3A)},
                          {NAN, "nan%", "arrow.down", QColor(0xFF, 0x45, 0x3A)}};
    for (const Case& c : cases) {
        EXPECT_EQ(DeltaText::figure(c.value, "%"), c.figure) << c.value;
        EXPECT_EQ(DeltaText::arrow(c.value).name(), c.arrow) << c.value;
        EXPECT_EQ(DeltaText::color(c.value), c.color) << c.value;
    }
    EXPECT_EQ(DeltaText::figure(2.5, ""), "2") << "rounded like %.0f: the exact half goes to even";
}

// The shares are held between 0 and 1 before they are shown, so -0.3 reads 0 and 1.4 reads 100,
// and NaN falls back to 0. Here 12.5 rounds up to 13, unlike the delta figures, which take an
// exact half to the even number. A given text replaces the percentage altogether.
TEST_F(Design, RingGaugeFiguresAndSweep) {
    EXPECT_EQ(RingGauge::centerText(0, std::nullopt), "0");
    EXPECT_EQ(RingGauge::centerText(-0.3, std::nullopt), "0");
    EXPECT_EQ(RingGauge::centerText(1.4, std::nullopt), "100");
    EXPECT_EQ(RingGauge::centerText(0.125, std::nullopt), "13");
    EXPECT_EQ(RingGauge::centerText(NAN, std::nullopt), "0");
    EXPECT_EQ(RingGauge::centerText(0.5, QString("5h")), "5h");
    EXPECT_EQ(RingGauge::arcFraction(0), 0.001) << "a round dot at twelve o'clock";
    EXPECT_EQ(RingGauge::arcFraction(-2), 0.001);
    EXPECT_EQ(RingGauge::arcFraction(1.4), 1);
    EXPECT_EQ(RingGauge::ringRect(QSizeF(80, 80), false), QRectF(0, 0, 80, 80));
    // A caption takes its height away from the ring, which stays square and so becomes narrower
    // too.
    const QRectF withCaption = RingGauge::ringRect(QSizeF(80, 96), true);
    EXPECT_LT(withCaption.height(), 96);
    EXPECT_EQ(withCaption.width(), withCaption.height());

    RingGauge g(0.8, std::nullopt, std::nullopt, Qt::green, 6);
    g.resize(80, 80);
    EXPECT_EQ(g.shown(), 0);
    g.show();
    // The first sweep lasts 0.9 s, so 0.45 s is half the time, but the ease-out curve is already
    // past half the way; that is why the expected value goes through the curve. The next run ends
    // at 0.95 s, past the finish, where the value must be exact.
    frames_->run(0.45, 0.015);
    EXPECT_NEAR(g.shown(), 0.8 * QuorvelKit::TimingCurve::easeOut().progress(0.5), 0.02);
    frames_->run(0.5);
    EXPECT_EQ(g.shown(), 0.8);
    EXPECT_FALSE(driver().isTicking());
    g.setValue(0.2);
    // The check closes in on the duration from both sides: at 0.59 s the ring is still above its
    // new value, and at 0.64 s it has arrived.
    frames_->run(0.59, 0.01);
    EXPECT_GT(g.shown(), 0.2);
    frames_->run(0.05);
    EXPECT_EQ(g.shown(), 0.2) << "a change takes 0.6 s";
}

TEST_F(Design, SparklinePoints) {
    // One value gives no line to draw, so it yields no points, the same as an empty series.
    EXPECT_TRUE(Sparkline::points({}, 100, 40).empty());
    EXPECT_TRUE(Sparkline::points({5}, 100, 40).empty());
    // Equal values have no range to divide by; the points then lie on the bottom line instead of
    // becoming NaN.
    const auto flat = Sparkline::points({3, 3, 3}, 100, 40);
    ASSERT_EQ(flat.size(), 3u);
    for (const QPointF& p : flat)
        EXPECT_EQ(p.y(), 38) << "2 points above the bottom";
    const auto two = Sparkline::points({1, 2}, 100, 40);
    EXPECT_EQ(two[0], QPointF(0, 38));
    EXPECT_EQ(two[1], QPointF(100, 2));
    // The x step is the width over the number of gaps, 90 / 3 = 30. Heights use the 36 points
    // between y 38 and y 2, with the lowest value at the bottom and the highest at the top: 4 is
    // halfway between 0 and 8, which puts it at 38 - 18 = 20.
    const auto some = Sparkline::points({4, 0, 8, 2}, 90, 40);
    EXPECT_EQ(some[1], QPointF(30, 38));
    EXPECT_EQ(some[2], QPointF(60, 2));
    EXPECT_NEAR(some[0].y(), 38 - 0.5 * 36, 1e-9);

    Sparkline s({1, 2, 3}, Qt::green, true, 2);
    s.resize(100, 40);
    s.show();
    frames_->run(1);
    EXPECT_EQ(s.drawn(), 1);
    s.setValues({3, 2, 1});
    // The line draws itself in once after it is shown. Later values must not start that again, or
    // a chart fed with live data would keep on wiping itself.
    EXPECT_FALSE(driver().isTicking()) << "a new series is drawn at once";
    EXPECT_EQ(s.drawn(), 1);
}

TEST_F(Design, BarStripBars) {
    EXPECT_TRUE(BarStrip::bars({}, 100, 40, 1, true).empty());
    // Zero and negative values keep a 3-point stub, and a series whose highest value is zero must
    // not lead to a division by it.
    for (const auto& b : BarStrip::bars({0, 0, -2}, 100, 40, 1, true))
        EXPECT_EQ(b.rect.height(), 3);
    const auto bars = BarStrip::bars({2, 4, 1}, 100, 40, 1, true);
    ASSERT_EQ(bars.size(), 3u);
    // Three bars have two gaps of 4 points between them, which leaves 92 / 3, about 30.67, for a
    // bar and puts the second at about 34.67. Heights are relative to the largest value, so 2 out
    // of 4 fills 20 of the 40 points, and the bars stand on the bottom edge.
    EXPECT_NEAR(bars[0].rect.width(), (100 - 8) / 3.0, 1e-9);
    EXPECT_NEAR(bars[1].rect.x(), (100 - 8) / 3.0 + 4, 1e-9);
    EXPECT_EQ(bars[1].rect.height(), 40);
    EXPECT_EQ(bars[0].rect.height(), 20);
    EXPECT_EQ(bars[1].rect.bottom(), 40);
    EXPECT_FALSE(bars[0].highlighted);
    EXPECT_TRUE(bars[2].highlighted);
    for (const auto& b : BarStrip::bars({2, 4, 1}, 100, 40, 1, false))
        EXPECT_FALSE(b.highlighted);
    // The fourth argument is how far the bars have grown: at 0 the tallest bar rests on its floor
    // of 3, at 0.5 it has reached 20 of its 40 points.
    EXPECT_EQ(BarStrip::bars({2, 4}, 100, 40, 0, true)[1].rect.height(), 3) << "grows from the 3-point floor";
    EXPECT_EQ(BarStrip::bars({2, 4}, 100, 40, 0.5, true)[1].rect.height(), 20);
}

TEST_F(Design, ProgressBarGeometry) {
    // The width is the share of the track, but at least the bar's height, since a narrower bar
    // could not hold its round ends. Shares above 1 fill the track, while those below 0 and NaN
    // count as 0.
    EXPECT_EQ(ProgressBar::barRect(200, 6, 0), QRectF(0, 0, 6, 6)) << "a circle as wide as the bar is tall";
    EXPECT_EQ(ProgressBar::barRect(200, 6, 1.5), QRectF(0, 0, 200, 6));
    EXPECT_EQ(ProgressBar::barRect(200, 6, -1), QRectF(0, 0, 6, 6));
    EXPECT_EQ(ProgressBar::barRect(200, 6, NAN), QRectF(0, 0, 6, 6));
    EXPECT_EQ(ProgressBar::barRect(200, 6, 0.5), QRectF(0, 0, 100, 6));
    ProgressBar bar(0.5, Qt::blue, 6);
    bar.resize(200, 6);
    bar.show();
    // The times sit just past the ends of the two motions: the first fill is over by 0.81 s and a
    // later change by 0.51 s, and both must land exactly on the value.
    frames_->run(0.81);
    EXPECT_EQ(bar.shown(), 0.5);
    bar.setValue(1);
    frames_->run(0.51);
    EXPECT_EQ(bar.shown(), 1);
}

TEST_F(Design, GaugesCastNoShadowOutsideNeon) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        RingGauge ring(0.5, std::nullopt, std::nullopt, Qt::green, 6);
        ring.resize(60, 60);
        ring.show();
        // One virtual second lets the ring fill to its half, so the start of the arc at twelve
        // o'clock, next to the sampled point, is in place.
        frames_->run(1);
        // Just inside the ring's stroke, against the plain background in
        // the corner: only the neon glow reaches there.
        const QImage img = ring.grab().toImage();
        const QColor inside = img.pixelColor(30, 30 - 20), background = img.pixelColor(0, 0);
        if (look == ThemeStyle::neon)
            EXPECT_NE(inside.rgb(), background.rgb()) << "the glow lies inside the ring";
        else
            EXPECT_EQ(inside.rgb(), background.rgb()) << int(look);
    }
}

// A button that glows outside its rectangle, going while the pointer is
// over it (a panel replaced by its own button): the hover leave its going
// sends repaints it, and that must not reach the glow it already let go.
TEST_F(Design, AGlowingButtonGoesWhileThePointerIsOverIt) {
    // The neon look is needed here because only there does the button have a glow outside its own
    // rectangle to let go of.
    LookGuard neon(ThemeStyle::neon);
    QWidget window;
    window.resize(240, 120);
    auto* button = new AccentButton(
        "Try again", Symbol("arrow.clockwise"), Qt::cyan, [] {}, &window);
    button->setGeometry(QRect(QPoint(40, 30), button->sizeHint()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QuorvelTest::UserInput::hover(button);
    // Both flags are preconditions: if the button were not seen as being under the pointer,
    // deleting it would send no leave event and the test would prove nothing.
    ASSERT_TRUE(button->isHovered());
    ASSERT_TRUE(button->underMouse());
    // Deleted outright and not with deleteLater, so the leave event arrives while the destructor
    // is running. Handling the events afterwards brings out any repaint still queued for the
    // button.
    delete button;
    QApplication::processEvents();
    // An empty window also means that whatever drew the glow outside the button has gone with it.
    EXPECT_TRUE(window.children().isEmpty());
}

// Without a symbol the title starts right at the 12-point padding. With one, the symbol leads, a
// gap of 5 follows, and the button asks for more width.
TEST_F(Design, ButtonRules) {
    AccentButton bare("Connect", std::nullopt, Qt::green, [] {});
    EXPECT_FALSE(bare.hasSymbol());
    EXPECT_EQ(bare.titleRect().left(), 12);
    AccentButton withSymbol("Connect", Symbol("link"), Qt::green, [] {});
    withSymbol.resize(withSymbol.sizeHint());
    EXPECT_NEAR(withSymbol.titleRect().left() - withSymbol.symbolRect().right(), 5, 1e-9);
    EXPECT_GT(withSymbol.sizeHint().width(), bare.sizeHint().width());

    IconButton icon("xmark", 10, Qt::white, std::nullopt, [] {});
    // The button has this size without a resize, so callers can place it directly.
    EXPECT_EQ(icon.size(), QSize(22, 22));
    EXPECT_TRUE(icon.toolTip().isEmpty());
    IconButton helped("arrow.clockwise", 10, Qt::white, QString("Refresh"), [] {});
    EXPECT_EQ(helped.toolTip(), "Refresh");
    icon.show();
    // At rest the circle is faint, at 0.06, and hover takes it to 0.15 by a spring. Both values
    // are read after a full second, since right after the event the spring has hardly moved.
    EXPECT_NEAR(icon.circleOpacity(), 0.06, 1e-9);
    hover(&icon, true);
    EXPECT_TRUE(driver().isTicking()) << "brightens with the press spring";
    frames_->run(1);
    EXPECT_NEAR(icon.circleOpacity(), 0.15, 1e-9);
    hover(&icon, false);
    frames_->run(1);
    EXPECT_NEAR(icon.circleOpacity(), 0.06, 1e-9);
}

TEST_F(Design, ChipButtonStates) {
    int runs = 0;
    ChipButton active("Clear all?", Symbol("trash"), true, Palette::down(), [&] { ++runs; });
    active.resize(active.sizeHint());
    active.show();
    hover(&active, true);
    frames_->run(1);
    EXPECT_TRUE(active.isHovered());
    // An active chip is already at full colour, so hover leaves its fill alone, although the chip
    // does know that it is hovered. The quiet chip below goes from 0.08 to 0.14.
    EXPECT_EQ(active.fillColor(), Palette::down()) << "active ignores hover for its fill";
    EXPECT_NEAR(active.foregroundColor().alphaF(), 0.85, 1e-3);

    ChipButton quiet("Today", std::nullopt, false, Qt::green, [&] { ++runs; });
    quiet.resize(quiet.sizeHint());
    quiet.show();
    EXPECT_NEAR(quiet.fillColor().alphaF(), 0.08, 1e-3);
    hover(&quiet, true);
    frames_->run(1);
    EXPECT_NEAR(quiet.fillColor().alphaF(), 0.14, 1e-3);
    EXPECT_LT(quiet.sizeHint().width(), active.sizeHint().width());

    QWidget parent;
    auto* inside = new ChipButton(
        "Pin", std::nullopt, false, Qt::green, [&] { ++runs; }, &parent);
    inside->resize(inside->sizeHint());
    parent.resize(inside->sizeHint());
    parent.show();
    // Qt passes the disabled state down to the children, so the chip has to fade and refuse clicks
    // without being told itself. The shared counter stays at 0 because no enabled chip has been
    // clicked in this test either.
    parent.setEnabled(false); // the enclosing view disables it
    EXPECT_EQ(inside->drawnOpacity(), 0.4);
    QuorvelTest::UserInput::click(inside, QPoint(5, 5));
    QuorvelTest::UserInput::click(inside);
    EXPECT_EQ(runs, 0);
}

TEST_F(Design, ChipPickerSelection) {
    std::vector<QString> picked;
    // The starting value matches none of the options on purpose: the picker must accept this and
    // show no selection instead of falling back to the first chip.
    ChipPicker picker({{"day", "Day"}, {"week", "Week"}, {"month", "Month"}}, "year", Qt::green,
                      [&](const QString& v) { picked.push_back(v); });
    picker.resize(picker.sizeHint());
    picker.show();
    EXPECT_FALSE(picker.selectedIndex());
    EXPECT_FALSE(picker.highlightRect()) << "no option holds the value: no highlight";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(picker.textColor(i), Palette::secondary());

    picker.clickChip(1);
    EXPECT_EQ(picked, std::vector<QString>{"week"});
    ASSERT_TRUE(picker.highlightRect());
    // With no earlier place to slide from, the first highlight appears right on its chip.
    EXPECT_EQ(*picker.highlightRect(), picker.chipRect(1));
    EXPECT_NEAR(picker.textColor(1).alphaF(), 0.88, 1e-3);
    // The mask drops the alpha, so this checks for pure black, which the line above found to be
    // drawn at 0.88.
    EXPECT_EQ(picker.textColor(1).rgb() & 0xFFFFFF, 0u);

    // The already selected chip writes its value again and nothing moves.
    picker.clickChip(1);
    EXPECT_EQ(picked.size(), 2u);
    // The value is reported a second time, so a caller sees each click and must cope with repeats.
    // The idle driver also shows that the first highlight did not start a motion.
    EXPECT_FALSE(driver().isTicking());

    // Another chip: the highlight slides there with the press spring.
    QuorvelTest::UserInput::click(&picker, picker.chipRect(2).center().toPoint());
    EXPECT_EQ(picked.back(), "month");
    EXPECT_TRUE(driver().isTicking());
    frames_->advance(0.05);
    // One frame after the click the highlight has to lie strictly between the two chips, which
    // shows that it slides and does not jump.
    const QRectF mid = *picker.highlightRect();
    EXPECT_GT(mid.x(), picker.chipRect(1).x());
    EXPECT_LT(mid.x(), picker.chipRect(2).x());
    frames_->run(2);
    EXPECT_NEAR(picker.highlightRect()->x(), picker.chipRect(2).x(), 0.05);
    EXPECT_EQ(picker.textColor(1), Palette::secondary());
}

TEST_F(Design, SearchFieldClearButtonAndFocus) {
    int requests = 0, releases = 0;
    QWidget* asking = nullptr;
    // The handler is shared by the whole process and captures this test's variables by reference,
    // so it has to be taken off again before they go out of scope.
    KeyboardFocus::setHandler([&](bool take, QWidget* field) {
        take ? ++requests : ++releases;
        asking = field;
    });
    std::vector<QString> seen;
    int submits = 0;
    SearchField field(
        "Search clipboard", "", Qt::green, "magnifyingglass", [&](const QString& t) { seen.push_back(t); },
        [&] { ++submits; });
    field.resize(220, 28);
    field.show();
    EXPECT_FALSE(field.clearButtonShown());
    EXPECT_EQ(field.height(), 28);

    QuorvelTest::UserInput::click(&field, QPoint(100, 14));
    EXPECT_EQ(requests, 1) << "a click asks for the keyboard";
    EXPECT_EQ(asking, field.editor()) << "and says which field asks";
    QTest::keyClick(field.editor(), Qt::Key_A);
    // Typing reaches the callback with the full new text and not just the key. The clear button is
    // counted as shown at once, while its opacity catches up over the next frames.
    EXPECT_EQ(seen, std::vector<QString>{"a"});
    EXPECT_TRUE(field.clearButtonShown());
    frames_->run(1);
    EXPECT_EQ(field.clearButtonOpacity(), 1);

    QTest::keyClick(field.editor(), Qt::Key_Return);
    EXPECT_EQ(submits, 1);

    // Clearing goes through the same callback as typing, so the owner hears of the empty text and
    // can reset its results.
    field.clickClear();
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(seen.back(), "");
    EXPECT_FALSE(field.clearButtonShown());
    frames_->run(1);
    EXPECT_EQ(field.clearButtonOpacity(), 0);
    KeyboardFocus::setHandler(nullptr);
}

TEST_F(Design, SearchFieldRimByLook) {
    // One field serves all three looks: it works out the rim when asked, so a change of look shows
    // without building the field again.
    SearchField field("Search", "", Qt::green, "magnifyingglass", {});
    {
        LookGuard look(ThemeStyle::minimal);
        EXPECT_NEAR(field.rimColor().alphaF(), 0.07, 1e-3);
    }
    for (ThemeStyle l : {ThemeStyle::playful, ThemeStyle::neon}) {
        LookGuard look(l);
        EXPECT_NEAR(field.rimColor().alphaF(), 0.06, 1e-3);
    }
    EXPECT_EQ(field.symbolColor(), Palette::tertiary());
    EXPECT_NEAR(field.fillOpacity(), 0.065, 1e-9);
}

TEST_F(Design, GlassFieldSubmitsOnceAndAsksForTheKeyboard) {
    int requests = 0;
    // Adding the flag counts requests for the keyboard and ignores its release.
    KeyboardFocus::setHandler([&](bool take, QWidget*) { requests += take; });
    int submits = 0;
    QString copy;
    GlassField field(
        "Add a symbol", "", [&](const QString& t) { copy = t; }, [&] { ++submits; });
    field.resize(200, 30);
    field.show();
    // A click near the corner, away from the middle of the text line, must still bring the
    // keyboard to the field.
    QuorvelTest::UserInput::click(&field, QPoint(3, 3));
    EXPECT_EQ(requests, 1);
    QTest::keyClicks(field.editor(), "TSLA");
    QTest::keyClick(field.editor(), Qt::Key_Return);
    EXPECT_EQ(copy, "TSLA");
    // One press of Return has to submit exactly once; a second report of the same key would add
    // the symbol twice.
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(field.text(), "TSLA") << "the field keeps its text";
    KeyboardFocus::setHandler(nullptr);
}

TEST_F(Design, SectionLabelAndIconTile) {
    SectionLabel zero("Pinned", 0, Qt::green);
    EXPECT_EQ(zero.titleText(), "PINNED");
    // A count of zero is shown, while a missing count shows nothing and takes no room, so the two
    // must not be treated as the same.
    EXPECT_EQ(zero.countText(), QString("0"));
    SectionLabel none("Recent", std::nullopt, Qt::green);
    EXPECT_FALSE(none.countText());
    EXPECT_LT(none.sizeHint().width(), SectionLabel("Recent", 12, Qt::green).sizeHint().width());

    // Both sizes are shares of the tile's side: 0.28 × 32 = 8.96 for the corner and 0.42 × 32 =
    // 13.44 for the symbol.
    EXPECT_NEAR(IconTile::cornerRadius(32), 8.96, 1e-9);
    EXPECT_NEAR(IconTile::symbolSize(32), 13.44, 1e-9);
    IconTile outlined("link", Qt::yellow, 32, false);
    EXPECT_EQ(outlined.symbolColor(), QColor(Qt::yellow));
    EXPECT_NEAR(outlined.fillColor().alphaF(), 0.15, 1e-3);
    EXPECT_EQ(outlined.rimOpacity(), 0.22);
    // Filling the tile swaps the roles: the colour moves from the symbol to the ground, and the
    // rim, no longer needed to mark the edge, drops to 0.
    IconTile filled("link", Qt::yellow, 32, true);
    EXPECT_EQ(filled.fillColor(), QColor(Qt::yellow));
    EXPECT_NEAR(filled.symbolColor().alphaF(), 0.82, 1e-3);
    EXPECT_EQ(filled.rimOpacity(), 0);
}

// A button needs both a title and an action; with either one missing there is none, so callers
// have to check for null.
TEST_F(Design, EmptyStateButtonRulesAndSettle) {
    EmptyState bare("doc.on.clipboard", "Nothing copied yet", std::nullopt, Qt::yellow, std::nullopt, {});
    EXPECT_EQ(bare.button(), nullptr);
    EmptyState titleOnly("doc", "T", std::nullopt, Qt::yellow, QString("Open"), {});
    EXPECT_EQ(titleOnly.button(), nullptr) << "no action, no button";
    EmptyState actionOnly("doc", "T", std::nullopt, Qt::yellow, std::nullopt, [] {});
    EXPECT_EQ(actionOnly.button(), nullptr);
    int runs = 0;
    // Each run of five x becomes one word with a space, so the 200 letters turn into 40 words that
    // can wrap at the 360-point limit.
    EmptyState full("doc", "T", QString(200, QChar(u'x')).replace(QString("xxxxx"), QString("word ")),
                    Qt::yellow, QString("Open"), [&] { ++runs; });
    ASSERT_NE(full.button(), nullptr);
    full.resize(600, 400);
    full.show();
    EXPECT_EQ(full.badgeOffset(), 6) << "starts 6 points low";
    ASSERT_TRUE(full.messageRect());
    EXPECT_LE(full.messageRect()->width(), 360);
    EXPECT_GT(full.messageRect()->height(), 20) << "a long message wraps";
    EXPECT_NEAR(full.messageRect()->center().x(), 300, 1);
    // Settles with a little overshoot, then rests in place.
    double lowest = 6;
    // The frames are stepped one at a time over 2 s because the overshoot lies between start and
    // rest; reading the offset only at the end would miss it.
    for (int i = 0; i < 120; ++i) {
        frames_->advance(1.0 / 60);
        lowest = std::min(lowest, full.badgeOffset());
    }
    EXPECT_LT(lowest, -0.1) << "springs up past its place";
    frames_->run(2);
    EXPECT_EQ(full.badgeOffset(), 0);
    QuorvelTest::UserInput::click(full.button());
    EXPECT_EQ(runs, 1);
    // Centred in its area.
    bare.resize(400, 300);
    EXPECT_NEAR(bare.titleRect().center().x(), 200, 1);
    // Badge and title are centred as one block, so the middle between the top of one and the
    // bottom of the other falls near 300 / 2 = 150, with 6 points of leeway.
    EXPECT_NEAR((bare.badgeRect().top() + bare.titleRect().bottom()) / 2, 150, 6);
}

TEST_F(Design, StateHeroRows) {
    StateHeroContent onlyTitle;
    onlyTitle.title = "Nothing playing";
    onlyTitle.accent = Qt::red;
    StateHero a(onlyTitle, new HeroGlyph("music.note", std::nullopt, Qt::red, false));
    a.resize(600, 300);
    auto l = a.layout();
    // Rows without content are left out of the layout altogether, so they leave no gap in the
    // column.
    EXPECT_FALSE(l.eyebrow);
    EXPECT_FALSE(l.message);
    EXPECT_FALSE(l.buttons);
    EXPECT_FALSE(l.footnote);
    // The art gets a square of 150 whatever the glyph asks for, and the column begins 28 points to
    // its right.
    EXPECT_EQ(l.art.size(), QSizeF(150, 150));
    EXPECT_EQ(l.column.left() - l.art.right(), 28);

    StateHeroContent noAction = onlyTitle;
    noAction.eyebrow = "Calendar";
    noAction.actionTitle = "Allow";
    StateHero b(noAction, new HeroGlyph("calendar", std::nullopt, Qt::red, false));
    b.resize(600, 300);
    // An action title without an action gives no button, yet its row is still laid out, so the
    // other rows keep their places. A caller must not take a row for proof that there is a button.
    EXPECT_EQ(b.actionButton(), nullptr);
    EXPECT_TRUE(b.hasButtonRow());
    EXPECT_TRUE(b.layout().buttons) << "the row is laid out, empty";
    EXPECT_EQ(b.eyebrowText(), QString("CALENDAR"));
    EXPECT_LE(b.layout().column.width(), 340);
}

TEST_F(Design, HeroGlyphBadgeSpinnerAndBreath) {
    HeroGlyph both("camera.fill", Symbol("lock.fill"), Qt::red, true);
    EXPECT_TRUE(both.showsSpinner());
    HeroGlyph none("camera.fill", std::nullopt, Qt::red, false);
    EXPECT_FALSE(none.showsBadge());
    EXPECT_EQ(none.sizeHint(), QSize(148, 148));
    // The breath is a single move of the outer ring, from 0.93 to 1.03 in scale and from 1 to 0.5
    // in opacity. The busy glyph has not been shown at this point, so the driver can come to rest.
    EXPECT_NEAR(none.outerScale(), 0.93, 1e-9);
    EXPECT_EQ(none.outerOpacity(), 1);
    none.show();
    frames_->run(1);
    EXPECT_NEAR(none.outerScale(), 1.03, 1e-9);
    EXPECT_NEAR(none.outerOpacity(), 0.5, 1e-9);
    EXPECT_FALSE(driver().isTicking()) << "breathes once";
    // A busy glyph spins only while on screen.
    both.show();
    frames_->run(3);
    // After 3 s the breath is long over, so what still ticks is the spinner. Hiding the glyph has
    // to stop it, or an unseen view would go on asking for frames.
    EXPECT_TRUE(driver().isTicking());
    both.hide();
    EXPECT_FALSE(driver().isTicking());
}

// The hero's ring breathes for most of a second while the rest of it stands
// still: the still parts are drawn once and copied after, and the glyph
// looks as one drawn directly in every look, with and without its badge.
TEST_F(Design, AHeroGlyphKeepsItsStillPartsAndLooksAsDrawnDirectly) {
    for (const auto look :
         {QuorvelKit::ThemeStyle::neon, QuorvelKit::ThemeStyle::playful, QuorvelKit::ThemeStyle::minimal}) {
        Theme::setCurrent(look);
        // The badge is drawn both on a picture with an alpha channel and on one without, as
        // blending and copying can differ between the two.
        for (const auto& [badge, format] :
             {std::pair{false, QImage::Format_ARGB32_Premultiplied},
              std::pair{true, QImage::Format_ARGB32_Premultiplied}, std::pair{true, QImage::Format_RGB32}}) {
            HeroGlyph glyph("calendar", badge ? std::optional<Symbol>(Symbol("lock.fill")) : std::nullopt,
                            QColor(255, 90, 60), false);
            glyph.resize(glyph.sizeHint());
            glyph.show();
            // Mid-breath the ring is between its end values, so the still parts are tested next to
            // one that is moving.
            frames_->run(0.3); // mid-breath
            auto draw = [&] {
                QImage image(glyph.size(), format);
                image.fill(QColor(12, 14, 18));
                // Leaving out the window background flag keeps the widget from painting its own
                // ground over the fill, so the glyph is blended onto a known colour.
                glyph.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                return image;
            };
            const QImage first = draw();
            // The count is read after the first draw, since that one may have to draw the still
            // parts. From here on it must not rise while they are kept.
            const int draws = glyph.stillDraws();
            glyph.update(); // as each frame of the breath asks
            const QImage second = draw();
            EXPECT_EQ(glyph.stillDraws(), draws) << "copied, not drawn again";
            EXPECT_EQ(first, second);
            // Drawn directly, every part on each paint.
            glyph.setKeepsStill(false);
            // Drawing directly raises the counter, which proves that this picture did not come
            // from the kept one. Without that, the comparison below could be matching a copy with
            // itself.
            const QImage direct = draw();
            glyph.setKeepsStill(true);
            EXPECT_GT(glyph.stillDraws(), draws) << "drawn directly";
            EXPECT_LE(QuorvelTest::largestChannelDifference(direct, second), 2)
                << int(look) << " badge " << badge;
        }
    }
    // The loop sets the look without a guard, so neon is put back by hand for the tests that
    // follow.
    Theme::setCurrent(QuorvelKit::ThemeStyle::neon);
}

TEST_F(Design, StepChipLimitsAndLabels) {
    int dec = 0, inc = 0;
    // The two flags stand for room to go down and up: false on the minus side means the value is
    // at its lower limit. The click on minus must then do nothing, while plus still works.
    StepChip chip(
        Symbol("timer"), "25m", Qt::red, false, true, "Duration", [&] { ++dec; }, [&] { ++inc; });
    chip.resize(chip.sizeHint());
    chip.show();
    // The buttons carry plain symbols, so their spoken names are built from the chip's label, and
    // the current value is given as a description apart from the name.
    EXPECT_EQ(chip.minusButton()->accessibleName(), "Decrease Duration");
    EXPECT_EQ(chip.plusButton()->accessibleName(), "Increase Duration");
    EXPECT_EQ(chip.valueView()->accessibleName(), "Duration");
    EXPECT_EQ(chip.valueView()->accessibleDescription(), "25m");
    EXPECT_GE(chip.valueView()->width(), 44);
    QuorvelTest::UserInput::click(chip.minusButton(), QPoint(11, 11));
    QuorvelTest::UserInput::click(chip.plusButton(), QPoint(11, 11));
    EXPECT_EQ(dec, 0);
    EXPECT_EQ(inc, 1);
    // Springy press: squashed to 0.85 while held.
    QTest::mousePress(chip.plusButton(), Qt::LeftButton, {}, QPoint(11, 11));
    frames_->run(1);
    // The scale is read while the button is still held. The spring then needs the full 2 s below
    // to swing out before it is exactly 1 again.
    EXPECT_NEAR(chip.plusButton()->pressScale(), 0.85, 1e-3);
    EXPECT_GT(chip.plusButton()->pressDarkness(), 0.05);
    QTest::mouseRelease(chip.plusButton(), Qt::LeftButton, {}, QPoint(11, 11));
    frames_->run(2);
    EXPECT_EQ(chip.plusButton()->pressScale(), 1);
}

TEST_F(Design, AccentButtonGlowsAroundItsCapsuleOnlyUnderNeon) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        QWidget parent;
        parent.setAutoFillBackground(true);
        QPalette pal = parent.palette();
        // On black, any light outside the button comes from the glow, so one green channel is
        // enough to find it. The parent also leaves room around the button, since the glow is
        // painted beyond the button's own rectangle.
        pal.setColor(QPalette::Window, Qt::black);
        parent.setPalette(pal);
        parent.resize(200, 80);
        auto* button = new AccentButton(
            "Connect", std::nullopt, QColor(0x39, 0xFF, 0x88), [] {}, &parent);
        button->setGeometry(QRect(QPoint(50, 25), button->sizeHint()));
        parent.show();
        const QImage img = parent.grab().toImage();
        // Two points beside the capsule, outside the button.
        const QColor beside = img.pixelColor(button->geometry().center().x(), button->geometry().top() - 2);
        if (look == ThemeStyle::neon)
            EXPECT_GT(beside.green(), 20) << "the glow lies outside the button";
        else
            EXPECT_EQ(beside.rgb(), QColor(Qt::black).rgb()) << int(look);
    }
}

// An empty state's badge settles for more than a second and a hero's rows
// rise one after another: each frame repaints what moves (the badge and its
// glow, a row's band, the breathing glyph), not the whole view, and the
// window, so repainted, shows every frame as a whole new picture would.
TEST_F(Design, EmptyStatesAndHeroesRepaintOnlyWhatMovesAsTheyEnter) {
    // The view is made by a function because each look needs a fresh one: an entrance plays once,
    // so a view used before would have nothing left to show. The share is a limit on one frame's
    // repainting: 0.1 of 640 × 320 is 20,480 square points, about a 143-point square.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        double widestShare; // of the view's area, repainted by any one frame
    };
    const Case cases[] = {
        {"empty state",
         [] {
             return std::unique_ptr<QWidget>(
                 new EmptyState("doc.on.clipboard", "Nothing copied yet",
                                QString("Copy some text or a picture and it shows up here."), Qt::yellow,
                                QString("Open"), [] {}));
         },
         0.1},
        {"hero",
         [] {
             StateHeroContent c;
             c.eyebrow = "Calendar";
             c.title = "Allow access to your calendars";
             c.message = "Events from the calendars on this computer show up here, today's first.";
             c.accent = QColor(255, 90, 60);
             c.footnote = "Nothing leaves this computer.";
             // Its rows alone: the art and the buttons make entrances of
             // their own, which the window paints together with a row's.
             return std::unique_ptr<QWidget>(new StateHero(c, nullptr));
         },
         0.4},
    };
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        for (const Case& c : cases) {
            SCOPED_TRACE(Quorvel::Testing::lookName(look).toStdString() + ", " + c.name);
            const auto view = c.make();
            view->setGeometry(300, 300, 640, 320); // away from the pointer
            QuorvelTest::RepaintReplay::blackBackground(view.get());
            view->show();
            // The replay starts once the view is shown and keeps its own picture of the window,
            // brought up to date with nothing but the areas that were repainted.
            QuorvelTest::RepaintReplay screen(view.get());
            const double area = double(view->width()) * view->height();
            int moving = 0;
            // The driver normally ends the loop. The limit of 400 frames, about 6.7 s, keeps a
            // motion that does not end from hanging the test, and the check for rest after the
            // loop then reports it.
            for (int frame = 0; frame < 400 && driver().isTicking(); ++frame) {
                frames_->advance(1.0 / 60);
                // The step comes before the entrance check because the replay has to take in every
                // frame, including those that are then skipped; otherwise its picture would be
                // behind when the checks begin.
                const QRegion painted = screen.step();
                // The view's own entrance moves all of it, as one picture.
                if (auto* e = static_cast<Component*>(view.get())->entrance();
                    e && (e->opacity() < 1 || e->offsetY() != 0))
                    continue;
                // An area that moved but was not repainted would leave the picture stale. It stops
                // the test here, since later frames would only repeat the same failure.
                ASSERT_EQ(screen.staleness(), 0) << "frame " << frame;
                double share = 0;
                // The rectangles of a QRegion do not overlap, so adding up their areas counts no
                // point twice.
                for (const QRect& r : painted)
                    share += double(r.width()) * r.height() / area;
                EXPECT_LE(share, c.widestShare) << "frame " << frame;
                if (!painted.isEmpty()) ++moving;
            }
            // More than 30 moving frames at 60 a second make half a second. This guards the limits
            // above, which a view that never repainted would meet without effort.
            EXPECT_GT(moving, 30) << "it moves for half a second at least";
            EXPECT_FALSE(driver().isTicking()) << "and then rests";
        }
    }
}
