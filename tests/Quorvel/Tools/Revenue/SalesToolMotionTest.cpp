// The Revenue tool's figures in motion, on stepped frames: a new figure
// counts up from the one it replaces, a roll in flight survives the
// rebuilds the stores cause, nothing rolls off screen or across cards, the
// conversion figure glows under the neon look only, and the driver is idle
// once everything settled. Pictures of a figure mid-count and of the neon
// glow go to build/tour/revenue/.
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Tools/Revenue/SalesToolControls.h"
#include "tests/Quorvel/Tools/Revenue/SalesToolFixture.h"
#include "tests/support/RepaintReplay.h"
#include "tests/support/Tour.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelKit;

namespace {

class SalesToolMotionTest : public SalesToolFixture {
protected:
    // The views are plain widgets (no meta-object of their own): found by
    // walking the children.
    BigNumber* headline() const {
        for (QWidget* w : tool->mainCard()->findChildren<QWidget*>())
            if (auto* n = dynamic_cast<BigNumber*>(w)) return n;
        return nullptr;
    }
    // The first label of the main card whose text holds `part`.
    SalesLabel* figureWith(const QString& part) const {
        for (QWidget* w : tool->mainCard()->findChildren<QWidget*>())
            if (auto* l = dynamic_cast<SalesLabel*>(w); l && l->text().contains(part)) return l;
        return nullptr;
    }
    SalesLabel* conversion() const {
        return dynamic_cast<SalesLabel*>(
            tool->sideContent()->findChild<QWidget*>(QStringLiteral("conversion")));
    }

    // Lets every animation run out.
    void settle() { frames_->run(3); }
};

} // namespace

TEST_F(SalesToolMotionTest, ANewFigureCountsUpFromTheOneItReplacesAndSettles) {
    connectStripe();
    setRange("week");
    auto& t = makeTool();
    t.show();
    settle();
    ASSERT_NE(headline(), nullptr);
    const QString weekTotal = headline()->text();
    EXPECT_FALSE(headline()->rolling().isRolling()) << "the first figure shows without a roll";

    setRange("today");
    BigNumber* big = headline();
    ASSERT_NE(big, nullptr);
    const QString todayTotal = big->text();
    ASSERT_NE(todayTotal, weekTotal);
    EXPECT_TRUE(big->rolling().isRolling());
    EXPECT_EQ(big->rolling().previous(), weekTotal);
    EXPECT_EQ(big->rolling().text(), todayTotal);
    SalesLabel* paid = figureWith(QStringLiteral(" paid"));
    ASSERT_NE(paid, nullptr);
    EXPECT_TRUE(paid->rolling().isRolling()) << "the paid line counts too";

    // Mid-way on the appear spring (response 0.36 s).
    frames_->run(0.12);
    const double mid = big->rolling().progress();
    EXPECT_GT(mid, 0.2);
    EXPECT_LT(mid, 0.95);

    // A store change rebuilds the card: the new figure goes on where the
    // roll was instead of starting again or jumping to the end.
    Q_EMIT model->changed();
    BigNumber* rebuilt = headline();
    ASSERT_NE(rebuilt, big);
    EXPECT_TRUE(rebuilt->rolling().isRolling());
    EXPECT_EQ(rebuilt->rolling().previous(), weekTotal);
    EXPECT_NEAR(rebuilt->rolling().progress(), mid, 1e-9);

    settle();
    EXPECT_FALSE(headline()->rolling().isRolling());
    EXPECT_EQ(headline()->text(), todayTotal);
    EXPECT_FALSE(driver().isTicking()) << "nothing ticks once the figures settled";
}

TEST_F(SalesToolMotionTest, NothingRollsOffScreenOrOntoAnotherCard) {
    connectStripe();
    setRange("week");
    auto& t = makeTool();
    t.show();
    settle();

    // Month and period are different cards: the month's figure is new.
    setRange("month");
    ASSERT_EQ(t.card(), SalesTool::Card::month);
    EXPECT_FALSE(headline()->rolling().isRolling());
    // Back to a period card that was not on screen in between: no roll.
    setRange("today");
    EXPECT_FALSE(headline()->rolling().isRolling());
    settle();

    // Hidden, a change shows at once and the driver stays idle.
    t.hide();
    settle();
    setRange("week");
    EXPECT_FALSE(headline()->rolling().isRolling());
    SalesLabel* paid = figureWith(QStringLiteral(" paid"));
    ASSERT_NE(paid, nullptr);
    EXPECT_FALSE(paid->rolling().isRolling());
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(SalesToolMotionTest, ConversionCountsUpAndGlowsUnderNeonOnly) {
    connectStripe();
    setRange("week");
    connectGoogle("123", "");
    counts = {{VisitorPeriod::last7, 400}, {VisitorPeriod::previous7, 500}};
    QCoro::waitFor(visitors->refresh(true));
    auto& t = makeTool(QSize(720, 300));
    t.show();
    settle();
    SalesLabel* figure = conversion();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->glowRadius(), 6);
    const QString before = figure->text();

    counts[VisitorPeriod::last7] = 200; // half the visitors: twice the conversion
    QCoro::waitFor(visitors->refresh(true));
    figure = conversion();
    ASSERT_NE(figure, nullptr);
    EXPECT_NE(figure->text(), before);
    EXPECT_TRUE(figure->rolling().isRolling());
    EXPECT_EQ(figure->rolling().previous(), before);
    settle();

    // The glow: under neon the tint spreads around the digits (more tinted
    // light over the same label); under playful the digits stand alone.
    auto tintedLight = [&](ThemeStyle look) {
        Testing::LookGuard guard(look);
        const QImage image = Testing::renderWidget(*conversion());
        long sum = 0;
        int haloed = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int blue = qBlue(image.pixel(x, y));
                sum += blue;
                haloed += blue > 0 && blue < 60;
            }
        return std::pair{sum, haloed};
    };
    const auto [neonLight, neonHalo] = tintedLight(ThemeStyle::neon);
    const auto [playfulLight, playfulHalo] = tintedLight(ThemeStyle::playful);
    EXPECT_GT(neonLight, playfulLight * 6 / 5);
    EXPECT_GT(neonHalo, playfulHalo * 2);
}

TEST_F(SalesToolMotionTest, TourOfAFigureMidCountAndTheNeonGlow) {
    connectStripe();
    connectGoogle("123", "");
    counts = {{VisitorPeriod::last7, 400},
              {VisitorPeriod::previous7, 500},
              {VisitorPeriod::today, 60},
              {VisitorPeriod::yesterday, 70}};
    QCoro::waitFor(visitors->refresh(true));
    for (ThemeStyle look : {ThemeStyle::minimal, ThemeStyle::playful, ThemeStyle::neon}) {
        Testing::LookGuard guard(look);
        setRange("week");
        tool.reset();
        auto& t = makeTool(QSize(754, 250));
        t.show();
        settle();
        setRange("today");
        frames_->run(0.09);
        ASSERT_TRUE(headline()->rolling().isRolling());
        bool saved = false;
        Testing::saveWidgetPicture(t, QStringLiteral("revenue"),
                                   QStringLiteral("mid-count-") + Testing::lookName(look), &saved);
        EXPECT_TRUE(saved);
        settle();
        Testing::saveWidgetPicture(t, QStringLiteral("revenue"),
                                   QStringLiteral("settled-") + Testing::lookName(look), &saved);
        EXPECT_TRUE(saved);
    }
}

// The month chart draws in by repainting a strip around the line's tip;
// the window, so repainted, shows every frame as a whole new picture of
// the tool would, in every look. (A corner just behind the tip was drawn
// for the shorter line and kept a pixel a level off, to the end.)
TEST_F(SalesToolMotionTest, TheMonthChartDrawingInLeavesNoStalePixels) {
    // Steady frames, and frames as late and early as a busy machine gives
    // them: the tips, and so the strips, fall elsewhere.
    const std::vector<std::vector<double>> paces{{1.0 / 60}, {0.021, 0.013, 0.034, 0.017, 0.009, 0.026}};
    for (const auto& pace : paces)
        for (ThemeStyle look : QuorvelKit::kThemeStyles) {
            Testing::LookGuard guard(look);
            SCOPED_TRACE(Testing::lookName(look).toStdString() + (pace.size() > 1 ? ", uneven frames" : ""));
            connectStripe();
            setRange("month");
            auto& t = makeTool();
            QuorvelTest::RepaintReplay::blackBackground(&t);
            t.show();
            auto screen = std::make_optional<QuorvelTest::RepaintReplay>(&t);
            int frames = 0;
            for (; frames < 240 && driver().isTicking(); ++frames) {
                frames_->advance(pace[size_t(frames) % pace.size()]);
                screen->step();
                ASSERT_EQ(screen->staleness(), 0) << "frame " << frames;
            }
            EXPECT_GT(frames, 30);
            screen.reset(); // it watches the tool
            tool.reset();
        }
}
