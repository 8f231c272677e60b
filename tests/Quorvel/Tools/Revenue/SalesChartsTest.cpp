// The geometry of the Revenue tool's figures: the goal ring's arc and
// texts, the month chart's scales and series, the bar chart's cells, bars,
// hover and read-out, and their entrances.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Tools/Revenue/SalesCharts.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/PaintWatch.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/Tour.h"
#include "tests/support/TestTimes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelKit;
using QuorvelTest::utc;

namespace {

class SalesChartsTest : public MotionFixture {};

std::vector<SalesDay> days(std::initializer_list<std::int64_t> cents) {
    std::vector<SalesDay> out;
    Date d = *utc.date({2025, 3, 3});
    for (std::int64_t c : cents) {
        out.push_back({d, {{"USD", c}}, c > 0 ? 2 : 0});
        d = utc.addingDays(d, 1);
    }
    return out;
}

std::vector<SalesDay> manyDays(int n) {
    std::vector<SalesDay> out;
    Date d = *utc.date({2025, 3, 1});
    for (int i = 0; i < n; ++i) {
        out.push_back({d, {{"USD", 1000 * (i + 1)}}, 1});
        d = utc.addingDays(d, 1);
    }
    return out;
}

SalesMonthSummary month(int day, int daysInMonth) {
    SalesMonthSummary s;
    s.currency = "USD";
    s.day = day;
    s.daysInMonth = daysInMonth;
    return s;
}

// Twelve days into a 31-day month, with all of last month to compare.
SalesMonthSummary twelveDays() {
    SalesMonthSummary s = month(12, 31);
    s.cumulative = {100, 300, 600, 650, 900, 1400, 1500, 1700, 2300, 2400, 2600, 3100};
    s.lastMonthCumulative = {200, 400, 500, 900, 1200, 1300, 1600, 2000, 2200, 2500, 2600, 2900, 3300};
    s.monthToDate = 3100;
    s.pace = 8000;
    return s;
}

} // namespace

TEST_F(SalesChartsTest, GoalRingArcAndCentre) {
    struct Case {
        double shown;
        bool visible;
        double length;
    };
    const Case cases[] = {{0, false, 0.001}, {0.003, false, 0.003}, {0.005, true, 0.005},
                          {1.5, true, 1.0},  {-0.2, false, 0.001},  {std::nan(""), false, 0.001}};
    const RingGauge::Style style = SalesGoalRing::style("OF $5k");
    for (const Case& c : cases) {
        EXPECT_EQ(RingGauge::arcShows(c.shown, style), c.visible) << c.shown;
        EXPECT_DOUBLE_EQ(RingGauge::arcFraction(c.shown), c.length) << c.shown;
    }
    std::unique_ptr<RingGauge> ring(SalesGoalRing::make(0.456, Qt::green, "OF $5k"));
    EXPECT_EQ(RingGauge::centerText(ring->value(), SalesGoalRing::valueText(ring->value())), "46%");
    EXPECT_EQ(SalesGoalRing::caption(*ring), "OF $5k");
    EXPECT_EQ(ring->accessibleName(), "Monthly goal");
    EXPECT_EQ(ring->accessibleDescription(), "46 percent");
    EXPECT_EQ(ring->size(), QSize(62, 62));
}

TEST_F(SalesChartsTest, GoalRingDrawsNoDotAtZeroAndItsCaptionInside) {
    // Empty: the track alone, no round dot at twelve o'clock; the caption
    // sits inside the ring, under the figure.
    Testing::LookGuard look(ThemeStyle::playful);
    std::unique_ptr<RingGauge> ring(SalesGoalRing::make(0, QColor(0, 255, 0), "OF $5k"));
    ring->show();
    frames_->run(2);
    const QImage empty = Testing::renderWidget(*ring);
    int green = 0;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            green += qGreen(empty.pixel(x, y)) > qRed(empty.pixel(x, y)) + 60;
    EXPECT_EQ(green, 0);
    // Half way: the right half of the ring is green, the left is not.
    SalesGoalRing::setProgress(*ring, 0.5);
    frames_->run(1);
    const QImage half = Testing::renderWidget(*ring);
    EXPECT_GT(qGreen(half.pixel(58, 31)), 150);
    EXPECT_LT(qGreen(half.pixel(3, 31)), 100);
}

TEST_F(SalesChartsTest, GoalRingSweepsOpenOnceThenFollowsChanges) {
    std::unique_ptr<RingGauge> ring(SalesGoalRing::make(0.8, Qt::green, "OF $5k"));
    ring->show();
    EXPECT_EQ(ring->shown(), 0);
    frames_->run(SalesGoalRing::kEntranceDelay - 0.02);
    EXPECT_EQ(ring->shown(), 0) << "the sweep waits 0.15 s";
    frames_->run(SalesGoalRing::kEntranceSeconds + 0.1);
    EXPECT_NEAR(ring->shown(), 0.8, 1e-6);
    SalesGoalRing::setProgress(*ring, 0.4);
    frames_->run(0.3);
    EXPECT_GT(ring->shown(), 0.4);
    EXPECT_LT(ring->shown(), 0.8);
    EXPECT_EQ(ring->accessibleDescription(), "40 percent"); // the texts change at once
    frames_->run(0.4);
    EXPECT_NEAR(ring->shown(), 0.4, 1e-6);
    ring->hide();
    ring->show(); // showing again does not replay the sweep
    EXPECT_NEAR(ring->shown(), 0.4, 1e-6);
}

TEST_F(SalesChartsTest, MonthChartScales) {
    // All zero and no goal: every line on the baseline H − 14.
    SalesMonthSummary s = month(10, 31);
    auto sc = SalesMonthChart::scale(s, 0, QSizeF(300, 100));
    EXPECT_DOUBLE_EQ(sc.top, 1.08);
    EXPECT_DOUBLE_EQ(sc.y(0), 86);
    EXPECT_DOUBLE_EQ(sc.x(1), 2);
    EXPECT_DOUBLE_EQ(sc.x(31), 254); // W − 46

    // A goal above everything else sets the top.
    s.monthToDate = 1000;
    s.pace = 3000;
    s.lastMonthTotal = 2000;
    sc = SalesMonthChart::scale(s, 5000, QSizeF(300, 100));
    EXPECT_DOUBLE_EQ(sc.top, 5400);
    EXPECT_NEAR(sc.y(5000), 12 + 74 * (1 - 1 / 1.08), 1e-9);
    // A negative goal is ignored.
    EXPECT_DOUBLE_EQ(SalesMonthChart::scale(s, -9000, QSizeF(300, 100)).top, 1.08 * 3000);

    // One- and two-day months span two points.
    for (int length : {1, 2}) {
        const auto tiny = SalesMonthChart::scale(month(1, length), 0, QSizeF(300, 100));
        EXPECT_EQ(tiny.span, 2);
        EXPECT_DOUBLE_EQ(tiny.x(2), 254);
    }
}

TEST_F(SalesChartsTest, MonthSeriesStacksDaysPastTheMonthOnItsLastDay) {
    const auto sc = SalesMonthChart::scale(month(5, 30), 0, QSizeF(348, 126));
    std::vector<std::int64_t> lastMonth(31, 0);
    const auto points = SalesMonthChart::series(lastMonth, sc);
    ASSERT_EQ(points.size(), 31u);
    EXPECT_DOUBLE_EQ(points[0].x(), 2);
    EXPECT_DOUBLE_EQ(points[29].x(), 302);
    EXPECT_DOUBLE_EQ(points[30].x(), 302);
    EXPECT_TRUE(SalesMonthChart::series({}, sc).empty());
    // Last month's name is English.
    EXPECT_EQ(SalesMonthChart::lastMonthName(*utc.date({2025, 1, 15}), Calendar("UTC", 2, "de_DE")), "Dec");
}

TEST_F(SalesChartsTest, MonthChartDrawsItsLineInOnceAndNotForNewFigures) {
    SalesMonthSummary s = month(3, 31);
    s.cumulative = {100, 300, 600};
    s.monthToDate = 600;
    s.pace = 6200;
    SalesMonthChart chart(s, 0, Qt::green);
    chart.resize(300, 100);
    chart.show();
    frames_->run(SalesMonthChart::kEntranceDelay + SalesMonthChart::kEntranceSeconds + 0.1);
    EXPECT_DOUBLE_EQ(chart.drawn(), 1);
    s.cumulative.push_back(900);
    chart.setData(s, 1000);
    EXPECT_DOUBLE_EQ(chart.drawn(), 1);
}

// The pace's figure and last month's name both stand at the right edge where
// their lines end; lines that end together (two empty months, a month on
// pace to match the last) must not lay one word over the other.
TEST_F(SalesChartsTest, MonthChartKeepsItsEndWordsApart) {
    struct Case {
        const char* what;
        std::int64_t pace;
        std::int64_t lastMonth;
    };
    const Case cases[] = {
        {"two empty months", 0, 0},
        {"on pace to match last month", 3000, 3000},
        {"a little behind last month", 2950, 3000},
        {"far ahead of last month", 9000, 1000},
    };
    for (const Case& c : cases) {
        SalesMonthSummary s = month(10, 31);
        s.cumulative = std::vector<std::int64_t>(10, c.pace * 10 / 31);
        s.monthToDate = s.cumulative.back();
        s.pace = c.pace;
        s.lastMonthCumulative = std::vector<std::int64_t>(28, c.lastMonth);
        SalesMonthChart chart(s, 0, Qt::green);
        chart.resize(330, 120);
        chart.show();
        frames_->run(SalesMonthChart::kEntranceDelay + SalesMonthChart::kEntranceSeconds + 0.1);
        chart.grab(); // the words are placed when the chart is drawn
        const QRectF pace = chart.paceWordRect(), lastMonth = chart.lastMonthWordRect();
        ASSERT_FALSE(pace.isEmpty()) << c.what;
        ASSERT_FALSE(lastMonth.isEmpty()) << c.what;
        EXPECT_FALSE(pace.intersects(lastMonth)) << c.what;
        EXPECT_TRUE(QRectF(chart.rect()).contains(pace)) << c.what;
        EXPECT_TRUE(QRectF(chart.rect()).contains(lastMonth)) << c.what;
        // The higher figure's word stays the higher one.
        if (c.pace >= c.lastMonth)
            EXPECT_LT(pace.top(), lastMonth.top()) << c.what;
        else
            EXPECT_GT(pace.top(), lastMonth.top()) << c.what;
    }
    // Words far apart, or side by side, keep their places.
    const QRectF high(300, 10, 30, 12), low(300, 60, 30, 12), beside(250, 12, 30, 12);
    EXPECT_EQ(SalesMonthChart::apart(high, low, 120), std::make_pair(high, low));
    EXPECT_EQ(SalesMonthChart::apart(high, beside, 120), std::make_pair(high, beside));
}

TEST_F(SalesChartsTest, BarPlotGeometry) {
    const auto pl = SalesBarChart::plot(days({1000, 0, -500, 3000, 2000, 0, 1500}), "USD", QSizeF(300, 80));
    EXPECT_DOUBLE_EQ(pl.spacing, 7);
    EXPECT_DOUBLE_EQ(pl.cell, (300 - 6 * 7) / 7.0);
    EXPECT_DOUBLE_EQ(pl.bar, 30);
    EXPECT_DOUBLE_EQ(pl.top, 30);
    EXPECT_DOUBLE_EQ(pl.values[2], 0); // refunds outweighing sales draw as an empty day
    EXPECT_DOUBLE_EQ(pl.average, 75.0 / 7);
    EXPECT_DOUBLE_EQ(pl.height, 54);
    // The tallest bar reaches the plot height; an empty day is a 3-point stub.
    EXPECT_DOUBLE_EQ(pl.barRect(3, 1).height(), 54);
    EXPECT_DOUBLE_EQ(pl.barRect(1, 1).height(), 3);
    EXPECT_DOUBLE_EQ(pl.barRect(3, 0).height(), 3); // not grown yet
    EXPECT_DOUBLE_EQ(pl.barRect(0, 1).center().x(), pl.cell / 2);

    // No days: still defined, one cell across.
    const auto none = SalesBarChart::plot({}, "USD", QSizeF(300, 80));
    EXPECT_DOUBLE_EQ(none.top, 0.0001);
    EXPECT_DOUBLE_EQ(none.average, 0);
    EXPECT_DOUBLE_EQ(none.cell, 300);

    // Narrow plots keep two-point cells; low plots keep a 10-point bar height.
    const auto narrow = SalesBarChart::plot(manyDays(30), "USD", QSizeF(40, 20));
    EXPECT_DOUBLE_EQ(narrow.spacing, 3);
    EXPECT_DOUBLE_EQ(narrow.cell, 2);
    EXPECT_DOUBLE_EQ(narrow.height, 10);
    // A day without the currency draws as 0.
    std::vector<SalesDay> euro = days({500});
    euro[0].totals = {{"EUR", 500}};
    EXPECT_DOUBLE_EQ(SalesBarChart::plot(euro, "USD", QSizeF(100, 80)).values[0], 0);
}

TEST_F(SalesChartsTest, HoverIndexAndReadoutPosition) {
    const auto pl = SalesBarChart::plot(days({1000, 0, 500, 3000, 2000, 0, 1500}), "USD", QSizeF(300, 80));
    EXPECT_EQ(pl.hoverIndex(-20), 0);
    EXPECT_EQ(pl.hoverIndex(pl.cell + pl.spacing + 1), 1);
    EXPECT_EQ(pl.hoverIndex(1000), 6);
    EXPECT_DOUBLE_EQ(pl.readoutCentre(0).x(), 80);       // kept 80 points from the left
    EXPECT_DOUBLE_EQ(pl.readoutCentre(6).x(), 300 - 80); // and from the right
    EXPECT_DOUBLE_EQ(pl.readoutCentre(3).y(), 13);       // the tallest bar: 80 − 54 − 13
    const auto low = SalesBarChart::plot(days({1000}), "USD", QSizeF(100, 30));
    EXPECT_DOUBLE_EQ(low.readoutCentre(0).y(), 9);
    EXPECT_DOUBLE_EQ(low.readoutCentre(0).x(), 20); // narrower than 160: W − 80
}

TEST_F(SalesChartsTest, LabelsAndReadoutTexts) {
    EXPECT_TRUE(SalesBarChart::labels({}, utc).empty());
    auto seven = SalesBarChart::labels(days({1, 2, 3, 4, 5, 6, 7}), utc);
    ASSERT_EQ(seven.size(), 7u);
    EXPECT_EQ(seven[0], "Mon");
    EXPECT_EQ(seven[6], "Today");
    EXPECT_EQ(SalesBarChart::labels(days({1}), utc), std::vector<QString>{"Today"});
    EXPECT_EQ(SalesBarChart::labels(manyDays(8), utc), (std::vector<QString>{"Mar 1", "", "Today"}));
    EXPECT_EQ(SalesBarChart::labels(manyDays(16), utc), (std::vector<QString>{"Mar 1", "Mar 9", "Today"}));

    SalesDay empty{*utc.date({2025, 3, 3}), {}, 0};
    EXPECT_EQ(SalesBarChart::readout(empty, "USD", utc),
              (std::vector<QString>{"Mon, Mar 3", "$0.00", "\u00B7 0 paid"}));
    EXPECT_EQ(SalesBarChart::growthDelay(3, 7), 3 * 0.045);
    EXPECT_EQ(SalesBarChart::growthDelay(3, 15), 3 * 0.014);
}

TEST_F(SalesChartsTest, PointerHoversADayAndLeavingRestoresToday) {
    SalesBarChart chart(days({1000, 0, 500, 3000, 2000, 0, 1500}), "USD", Qt::green, false);
    chart.resize(300, 100);
    EXPECT_EQ(chart.accessibleName(), "Revenue by day");
    EXPECT_EQ(chart.accessibleDescription(), "Today $15.00");
    EXPECT_FALSE(chart.grown());
    chart.show();
    EXPECT_TRUE(chart.grown());
    EXPECT_DOUBLE_EQ(chart.grownShare(0), 0); // the bars rise over the next frames
    frames_->run(2);
    EXPECT_NEAR(chart.grownShare(6), 1, 0.01);

    QMouseEvent move(QEvent::MouseMove, QPointF(5, 40), QPointF(5, 40), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &move);
    EXPECT_EQ(chart.hover(), std::optional<int>(0));
    frames_->run(1);
    // The hovered day takes today's highlight, and its read-out fades in.
    EXPECT_NEAR(chart.highlightShare(0), 1, 0.01);
    EXPECT_NEAR(chart.highlightShare(6), 0, 0.01);
    EXPECT_NEAR(chart.readoutOpacity(), 1, 0.01);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&chart, &leave);
    EXPECT_EQ(chart.hover(), std::nullopt);
    frames_->run(1);
    EXPECT_NEAR(chart.highlightShare(6), 1, 0.01);
    EXPECT_NEAR(chart.readoutOpacity(), 0, 0.01);
    EXPECT_FALSE(driver().isTicking()); // settled: nothing ticks

    SalesBarChart sample({}, "USD", Qt::white, true);
    EXPECT_EQ(sample.accessibleName(), "Sample revenue chart");
    EXPECT_EQ(sample.accessibleDescription(), "");
}

// Under the neon look the month line's glow is blurred once while the line
// draws in, not again on every frame; the pictures of the draw-in are
// written for people to compare in every look.
TEST_F(SalesChartsTest, MonthChartBlursItsGlowOnceWhileTheLineDrawsIn) {
    for (ThemeStyle look : kThemeStyles) {
        Testing::LookGuard guard(look);
        SalesMonthSummary s = twelveDays();
        SalesMonthChart chart(s, 6000, Qt::green);
        chart.resize(348, 126);
        chart.show();
        int frame = 0;
        while (frame < 70) {
            frames_->advance(1.0 / 60);
            const QImage picture = Testing::renderWidget(chart);
            if (frame % 15 == 5)
                Testing::savePicture(picture, QStringLiteral("sales-month-draw-in"),
                                     Testing::lookName(look) + QStringLiteral("-") + QString::number(frame));
            ++frame;
        }
        EXPECT_GT(chart.drawn(), 0.9);
        EXPECT_LT(chart.drawn(), 1.0001);
        EXPECT_EQ(chart.glowRenders(), look == ThemeStyle::neon ? 1 : 0)
            << Testing::lookName(look).toStdString();
    }
}

// The lit bar's glow is blurred a few times while it is short, then once
// for its grown height however many frames it still grows.
TEST_F(SalesChartsTest, BarChartBlursTheLitBarsGlowOnlyWhileItIsShort) {
    for (ThemeStyle look : kThemeStyles) {
        Testing::LookGuard guard(look);
        SalesBarChart chart(days({1000, 0, 500, 3000, 2000, 1200, 2500}), "USD", Qt::green, false);
        chart.resize(300, 120);
        chart.show();
        int frames = 0, grown = -1;
        for (; frames < 150; ++frames) {
            frames_->advance(1.0 / 60);
            const QImage picture = Testing::renderWidget(chart);
            if (frames % 10 == 4)
                Testing::savePicture(picture, QStringLiteral("sales-bars-grow"),
                                     Testing::lookName(look) + QStringLiteral("-") + QString::number(frames));
            if (grown < 0 && chart.grownShare(6) > 0.5) grown = chart.glowRenders();
        }
        EXPECT_NEAR(chart.grownShare(6), 1, 0.01);
        if (look != ThemeStyle::neon) {
            EXPECT_EQ(chart.glowRenders(), 0);
            continue;
        }
        // From half its height on, the bar shows the grown bar's glow (one
        // more blur), and the bounce past its height and back costs nothing.
        EXPECT_LE(chart.glowRenders(), grown + 1);
        EXPECT_LT(chart.glowRenders(), 20);
    }
}

// While the line draws in, the still parts are drawn and the words measured
// once (again for new figures or a new look, not for a frame), and only the
// narrow band at the tip of the neon glow goes through a layer to fade.
TEST_F(SalesChartsTest, MonthChartDrawsItsStillPartsOnceAndFadesOnlyTheGlowsTip) {
    SalesMonthSummary s = twelveDays();
    Testing::LookGuard guard(ThemeStyle::neon);
    SalesMonthChart chart(s, 6000, Qt::green);
    chart.resize(348, 126);
    chart.show();
    int widest = 0;
    for (int frame = 0; frame < 70; ++frame) {
        frames_->advance(1.0 / 60);
        Testing::renderWidget(chart);
        if (chart.drawn() > 0 && chart.drawn() < 1) widest = std::max(widest, chart.glowFadeWidth());
    }
    EXPECT_EQ(chart.stillRenders(), 1);
    EXPECT_GT(widest, 0);
    EXPECT_LE(widest, int(std::ceil(5 * SalesMonthChart::kGlowRadius / 2)) + 1);

    s.pace = 9000;
    chart.setData(s, 6000);
    Testing::renderWidget(chart);
    Testing::renderWidget(chart);
    EXPECT_EQ(chart.stillRenders(), 2);
    Theme::setCurrent(ThemeStyle::minimal);
    Testing::renderWidget(chart);
    Testing::renderWidget(chart);
    EXPECT_EQ(chart.stillRenders(), 3);
}

// While the line draws in, each frame repaints a narrow strip around its
// tip and draws only what reaches into it, and the window, so repainted,
// shows every frame exactly as a whole new picture of the chart would, in
// every look.
TEST_F(SalesChartsTest, MonthChartDrawingInRepaintsOnlyAroundTheTip) {
    SalesMonthSummary s = twelveDays();
    for (ThemeStyle look : kThemeStyles) {
        Testing::LookGuard guard(look);
        SCOPED_TRACE(Testing::lookName(look).toStdString());
        SalesMonthChart chart(s, 6000, Qt::green);
        chart.resize(348, 126);
        chart.show();
        // The chart over black, drawn in `region` only (all of it when
        // empty), touching nothing that would repaint it.
        const auto drawInto = [&chart](QImage& image, const QRegion& region) {
            QPainter clear(&image);
            clear.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& r : region)
                clear.fillRect(r, Qt::black);
            clear.end();
            chart.render(&image, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
        };
        const auto whole = [&] {
            QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
            drawInto(image, QRegion(chart.rect()));
            return image;
        };
        QuorvelTest::PaintWatch watch(&chart);
        watch.reset();
        QImage screen = whole();
        watch.reset();
        int framesDrawingIn = 0;
        for (int frame = 0; frame < 70; ++frame) {
            frames_->advance(1.0 / 60);
            const QRegion painted = watch.painted();
            if (!painted.isEmpty()) drawInto(screen, painted);
            const QImage expected = whole();
            watch.reset(); // a render's own paint is not the window's
            ASSERT_EQ(QuorvelTest::largestChannelDifference(screen, expected), 0)
                << "frame " << frame << ", repainted " << painted.boundingRect().x() << "+"
                << painted.boundingRect().width();
            if (chart.drawn() > 0 && chart.drawn() < 1) {
                ++framesDrawingIn;
                EXPECT_LT(painted.boundingRect().width(), chart.width() / 4) << "frame " << frame;
            }
        }
        EXPECT_GT(framesDrawingIn, 40);
        EXPECT_GT(chart.drawn(), 0.9);
    }
}
