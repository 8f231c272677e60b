/*
 * Checks the usage cards by their texts, their spoken descriptions and, for the hour chart, their
 * painted pixels. Animations advance only when a test runs the fixture's frames, so it can stop
 * midway, look at a value and go on. New values go in through setValues, and a driver that no
 * longer ticks shows that the animation has come to rest.
 */
#include "Quorvel/Tools/AIUsage/AIUsageCards.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "tests/Quorvel/Tools/AIUsage/AIUsageHistory.h"
#include "tests/support/MotionFixture.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::AIUsageSummary;

namespace {

class UsageCards : public MotionFixture {
protected:
    // At four pixels a point, so thin bars have whole pixels to sample.
    static QImage render(QWidget& w) {
        // The image is four times the widget's size, and the matching pixel ratio keeps painting
        // in widget coordinates.
        QImage image(w.size() * 4, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(4);
        image.fill(Qt::black);
        // DrawChildren alone leaves out the window background, so the black fill stays behind the
        // card and faint bars read as dark.
        w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    const QColor accent = Theme::fromHex(0xFF8A5C);
};

} // namespace

TEST_F(UsageCards, StreakCardFiguresAndDots) {
    AIUsageSummary usage = AIUsageHistory::summary(30);
    // The sample summary is only a base; the fields checked below are overwritten with known
    // values.
    usage.streak = 3;
    usage.bestStreak = 12;
    usage.activeDays = 40;
    // A day with any tokens lights its dot: 5, 7 and 9 give the second, fourth and fifth.
    usage.days = {0, 5, 0, 7, 9, 0, 0};
    AIUsageStreakCard card(usage, true, accent);
    card.resize(220, 90);
    card.show();
    frames_->run(1.0);
    EXPECT_EQ(card.title(), "Streak");
    EXPECT_EQ(card.number()->text(), "3");
    EXPECT_EQ(card.unit(), "days");
    EXPECT_EQ(card.trailing(), "best 12");
    EXPECT_EQ(card.caption(), "40 active days all told");
    EXPECT_EQ(card.activeDots(), (std::vector<bool>{false, true, false, true, true, false, false}));
    EXPECT_EQ(card.accessibleName(), "Streak");
    EXPECT_EQ(card.accessibleDescription(), "3 days. Best 12. 40 active days.");

    // Before the logs were read: dashes and the reading caption.
    card.setValues(usage, false, accent);
    EXPECT_EQ(card.number()->text(), "—");
    EXPECT_EQ(card.caption(), "Reading local logs…");

    usage.streak = 1;
    usage.bestStreak = 1;
    card.setValues(usage, true, accent);
    // A streak of one takes the singular, and with a best of one as well the trailing text
    // disappears.
    EXPECT_EQ(card.unit(), "day");
    EXPECT_EQ(card.trailing(), std::nullopt);
}

TEST_F(UsageCards, TokensCardChartMarksTheCurrentHour) {
    AIUsageSummary usage = AIUsageSummary::empty();
    usage.todayTokens = 45'300;
    usage.busiestHour = 9;
    usage.hours[9] = 30'000;
    usage.hours[10] = 15'300;
    // The last argument is the current hour, passed in so the result does not depend on when the
    // test runs.
    AIUsageTokensCard card(usage, true, accent, 14);
    card.resize(240, 90);
    card.show();
    frames_->run(1.0);
    EXPECT_EQ(card.number()->text(), "45.3k");
    EXPECT_EQ(card.trailing(), "peak 09:00");
    EXPECT_EQ(card.caption(), "Nothing logged yet");
    EXPECT_EQ(card.accessibleDescription(), "45.3k. Nothing logged yet");
    ASSERT_EQ(card.bars().size(), 24u);
    // The busiest hour, with 30,000 tokens, gets the full height of 24. Hour 14 logged nothing and
    // is still opaque, because it is the current one.
    EXPECT_EQ(card.bars()[9].height, 24);
    EXPECT_EQ(card.bars()[14].opacity, 1);

    // The current hour's bar stands in the full tint; an idle hour is faint.
    const QRectF chart = card.chartRect();
    // There are 24 bars and 23 gaps one point wide, so the width plus one more gap divides evenly
    // into 24 steps of bar and gap.
    const double step = (chart.width() + 1) / 24;
    const QImage image = render(card);
    auto barPixel = [&](int hour) {
        // Samples the middle of the bar one point above the base, where even the lowest bar has
        // colour, then scales by 4 to image pixels.
        return image.pixelColor(
            (QPointF(chart.left() + step * hour + (step - 1) / 2, chart.bottom() - 1) * 4).toPoint());
    };
    const QColor current = barPixel(14);
    const QColor idle = barPixel(3);
    EXPECT_NEAR(current.red(), accent.red(), 3);
    EXPECT_NEAR(current.green(), accent.green(), 3);
    EXPECT_LT(idle.red(), 80);
}

TEST_F(UsageCards, MiniRingFillsOnAppearanceAndFollowsChanges) {
    AIUsageMiniRing ring(0.42, accent, "42%");
    ring.resize(38, 38);
    ring.show();
    // The fill starts after a short delay, so the ring is still at zero here and partly filled
    // after the next run.
    frames_->run(0.14);
    EXPECT_EQ(ring.shown(), 0);
    frames_->run(0.5);
    EXPECT_GT(ring.shown(), 0.2);
    EXPECT_LT(ring.shown(), 0.42);
    frames_->run(1.0);
    EXPECT_DOUBLE_EQ(ring.shown(), 0.42);
    EXPECT_FALSE(driver().isTicking());

    ring.setValues(0.8, accent, "80%");
    // A later change has no such wait: the ring is already above its old 0.42 here and arrives at
    // 0.8 within the following 0.4.
    frames_->run(0.3);
    EXPECT_GT(ring.shown(), 0.42);
    frames_->run(0.4);
    EXPECT_DOUBLE_EQ(ring.shown(), 0.8);
    EXPECT_FALSE(driver().isTicking());
    EXPECT_EQ(ring.text(), "80%");
}

TEST_F(UsageCards, SmallFigureCountsUpToANewValueAndThenRests) {
    AIUsageStat stat({"Prompts", "12", false, std::nullopt}, accent);
    stat.resize(120, 40);
    stat.show();
    frames_->run(1.0);
    // The roll is the progress of the count-up, from 0 at a new value to 1 at rest.
    EXPECT_EQ(stat.roll(), 1);
    stat.setValues({"Prompts", "12", false, std::nullopt}, accent); // unchanged: no roll
    EXPECT_FALSE(driver().isTicking());
    stat.setValues({"Prompts", "13", false, std::nullopt}, accent);
    // Setting a different value resets the progress at once, before a frame has run.
    EXPECT_EQ(stat.roll(), 0);
    frames_->run(0.1);
    EXPECT_GT(stat.roll(), 0);
    EXPECT_LT(stat.roll(), 1);
    frames_->run(0.5);
    EXPECT_EQ(stat.roll(), 1);
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(UsageCards, SmallFigureSpeaksItsTexts) {
    AIUsageStat stat({"Model · 7d", "Opus", true, "62%"}, accent);
    EXPECT_EQ(stat.accessibleName(), "Model · 7d");
    // The optional detail is appended to the value after a space; without it the value is spoken
    // alone.
    EXPECT_EQ(stat.accessibleDescription(), "Opus 62%");
    stat.setValues({"Prompts", "1,234", false, std::nullopt}, accent);
    EXPECT_EQ(stat.accessibleDescription(), "1,234");
}
