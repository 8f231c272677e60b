/*
 * Drives the consistency card on stepped animation frames and checks its hover text, week text,
 * entrance sweep and cell shading. The generated histories end on Monday 10 March 2025, so the
 * last heat entry is today and the expected texts can be fixed strings. Pointer tests turn a heat
 * index into a widget point through the card's own layout and grid area, and pixel tests read an
 * offscreen image at the same points. The sweep test builds its own card, because makeCard hands
 * one over with the entrance already finished.
 */
#include "Quorvel/Tools/AIUsage/AIUsageConsistencyCard.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "tests/Quorvel/Tools/AIUsage/AIUsageHistory.h"
#include "tests/support/MotionFixture.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::AIUsageSummary;

namespace {

class ConsistencyCard : public MotionFixture {
protected:
    // A card with a year of history in a 620 × 130 widget, shown and settled.
    std::unique_ptr<AIUsageConsistencyCard> makeCard(AIUsageSummary usage, bool loaded = true) {
        auto card = std::make_unique<AIUsageConsistencyCard>(std::move(usage), loaded, tint, Brand::claude);
        card->resize(620, 130);
        card->show();
        // Two seconds outlast both the delay and the sweep, which the sweep test finds complete
        // after 1.65, so callers see cells in their final shade.
        frames_->run(2.0);
        return card;
    }
    // The widget-coordinate centre of the heat day `index`.
    static QPoint cellCentre(const AIUsageConsistencyCard& card, int index) {
        // cellRect counts from the corner of the grid, so the offset of the grid area is added
        // before rounding to whole pixels.
        const auto r = card.layout().cellRect(index);
        const QRectF area = card.gridArea();
        return QPointF(area.left() + r.midX(), area.top() + r.midY()).toPoint();
    }
    static QImage render(QWidget& w) {
        QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        // DrawChildren alone leaves out the window background, so whatever the card does not paint
        // keeps the black of the fill.
        w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    const QColor tint = Theme::fromHex(0xFF8A5C);
};

} // namespace

TEST_F(ConsistencyCard, HoverFollowsThePointerByArithmetic) {
    auto card = makeCard(AIUsageHistory::summary(400));
    const auto& heat = card->usage().heat;
    ASSERT_GE(heat.size(), 365u);
    const int today = int(heat.size()) - 1;
    EXPECT_EQ(card->hover(), std::nullopt);
    EXPECT_EQ(card->hoverText(), QString());

    QTest::mouseMove(card.get(), cellCentre(*card, today));
    EXPECT_EQ(card->hover(), today);
    EXPECT_TRUE(card->hoverText().startsWith("Mon, Mar 10 ")) << card->hoverText().toStdString();
    EXPECT_TRUE(card->hoverText().contains(" tokens")) << card->hoverText().toStdString();

    // The gap right of a cell belongs to that cell.
    const int earlier = today - 14;
    // Fourteen days back is the same weekday, so the cell lies in today's row two columns to the
    // left and has a neighbour on its right. The point is half a gap past its right edge.
    const auto layout = card->layout();
    const auto r = layout.cellRect(earlier);
    const QRectF area = card->gridArea();
    QTest::mouseMove(card.get(),
                     QPointF(area.left() + r.x + r.width + layout.gap / 2, area.top() + r.midY()).toPoint());
    EXPECT_EQ(card->hover(), earlier);

    // Back over the header: no day.
    QTest::mouseMove(card.get(), QPoint(30, 8));
    EXPECT_EQ(card->hover(), std::nullopt);

    QTest::mouseMove(card.get(), cellCentre(*card, earlier));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card.get(), &leave);
    EXPECT_EQ(card->hover(), std::nullopt);
}

TEST_F(ConsistencyCard, DaysAfterTodayAreNoDay) {
    // Monday is the calendar's first weekday: today is the first row of the
    // last column, and the six cells under it are empty.
    auto card = makeCard(AIUsageHistory::summary(400));
    const int today = int(card->usage().heat.size()) - 1;
    // One cell plus one gap down from today is the row of Tuesday 11 March, inside the grid but
    // past the last heat entry.
    const QPoint below = cellCentre(*card, today) + QPoint(0, int(card->layout().cell + card->layout().gap));
    QTest::mouseMove(card.get(), below);
    EXPECT_EQ(card->hover(), std::nullopt);
    EXPECT_EQ(card->hoverText(), QString());
}

TEST_F(ConsistencyCard, HoveredTodayShowsItsFigures) {
    AIUsageSummary usage = AIUsageHistory::summary(30);
    // An idle day without prompts reads "No activity"; one prompt stays plural.
    const int idle = int(usage.heat.size()) - 3;
    // makeCard takes the summary by value, so the days have to be edited before the card is made.
    // Index size - 3 is two days before today, hence Saturday 8 March. In the entry for today,
    // 1500 is the tokens and 1 the prompts.
    usage.heat[size_t(idle)] = {usage.heat[size_t(idle)].date, 0, 0, 0};
    usage.heat.back() = {usage.heat.back().date, 1500, 1, 0};
    auto card = makeCard(usage);
    QTest::mouseMove(card.get(), cellCentre(*card, int(usage.heat.size()) - 1));
    EXPECT_EQ(card->hoverText(), "Mon, Mar 10 1.5k tokens · 1 prompts");
    QTest::mouseMove(card.get(), cellCentre(*card, idle));
    EXPECT_EQ(card->hoverText(), "Sat, Mar 8 No activity");
}

TEST_F(ConsistencyCard, WeekText) {
    EXPECT_EQ(makeCard(AIUsageSummary::empty(), false)->weekText(), "Reading local logs…");
    EXPECT_EQ(makeCard(AIUsageSummary::empty(), true)->weekText(), "No activity this week");
    AIUsageSummary usage = AIUsageHistory::summary(30);
    // Setting the week's total by hand frees the text from the generated days: 12345 is shown as
    // 12.3k.
    usage.thisWeekTokens = 12'345;
    auto card = makeCard(usage);
    EXPECT_EQ(card->weekText(), "12.3k this week");
    EXPECT_EQ(card->accessibleName(), "Consistency over the last year");
    // Just the ending is compared, since the number of active days before it depends on which days
    // the generator leaves idle.
    EXPECT_TRUE(card->accessibleDescription().endsWith(" active days, 12.3k tokens this week"));
}

TEST_F(ConsistencyCard, SweepsInOnceFromTheLeftAndThenStops) {
    AIUsageSummary usage = AIUsageHistory::summary(400);
    AIUsageConsistencyCard card(usage, true, tint, Brand::claude);
    card.resize(620, 130);
    card.show();
    EXPECT_EQ(card.reveal(), 0);
    frames_->run(0.15); // still waiting out the delay
    EXPECT_EQ(card.reveal(), 0);

    const auto layout = card.layout();
    const int today = int(usage.heat.size()) - 1;
    // Each call renders afresh, so the lambda gives the colour at whatever stage the sweep has
    // reached.
    auto pixelAt = [&](int index) { return render(card).pixelColor(cellCentre(card, index)); };
    // Before the sweep a cell shows the bare card surface.
    const QColor surface = render(card).pixelColor(6, card.height() - 5);
    EXPECT_EQ(pixelAt(layout.first), surface) << "nothing drawn before the sweep";

    // This makes 0.65 seconds since the card was shown, past the delay but before the end; the
    // asserts need a reveal strictly between 0 and 1 for the columns to differ.
    frames_->run(0.5);
    EXPECT_GT(card.reveal(), 0);
    EXPECT_LT(card.reveal(), 1);
    // Mid-sweep the left is further in than the right.
    const double left = layout.sweep(0, card.reveal());
    const double right = layout.sweep(layout.columns - 1, card.reveal());
    EXPECT_GT(left, right);

    frames_->run(1.0);
    EXPECT_EQ(card.reveal(), 1);
    EXPECT_FALSE(driver().isTicking()) << "an idle card costs no frames";
    EXPECT_NE(pixelAt(today), surface);
    EXPECT_NE(pixelAt(layout.first), surface);

    // New figures at a refresh do not sweep again.
    usage.thisWeekTokens += 1;
    card.setValues(usage, true, tint);
    EXPECT_EQ(card.reveal(), 1);
    // Another show event must not count as a first appearance: a restarted sweep would put reveal
    // back to 0 and set the driver ticking.
    card.hide();
    card.show();
    EXPECT_EQ(card.reveal(), 1);
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(ConsistencyCard, CellsAreShadedByLevelInTheTint) {
    AIUsageSummary usage = AIUsageHistory::summary(30);
    // The busiest day is above the top cut: the full tint.
    auto busiest = std::max_element(usage.heat.begin(), usage.heat.end(),
                                    [](const auto& a, const auto& b) { return a.tokens < b.tokens; });
    // Guards the sample itself: shade gives the undiluted tint at level 4, so a lower level would
    // make the pixel comparison below meaningless.
    ASSERT_EQ(usage.level(*busiest), 4);
    const int index = int(busiest - usage.heat.begin());
    ASSERT_NE(index, int(usage.heat.size()) - 1) << "today's outline would change the pixel";
    auto card = makeCard(usage);
    const QColor pixel = render(*card).pixelColor(cellCentre(*card, index));
    EXPECT_NEAR(pixel.red(), tint.red(), 2);
    EXPECT_NEAR(pixel.green(), tint.green(), 2);
    EXPECT_NEAR(pixel.blue(), tint.blue(), 2);

    // An empty day far back: faint white (0.07) over the card surface.
    const QColor empty = render(*card).pixelColor(cellCentre(*card, card->layout().first));
    EXPECT_EQ(usage.level(usage.heat[size_t(card->layout().first)]), 0);
    // White at 0.07 adds about 18 to a black ground, well under 40. The tint has red 255 and blue
    // 92, so equal red and blue also show that none of it is mixed in.
    EXPECT_LT(empty.red(), 40);
    EXPECT_EQ(empty.red(), empty.blue());

    EXPECT_EQ(AIUsageHeatGrid::shade(0, tint), Theme::white(0.07));
    EXPECT_EQ(AIUsageHeatGrid::shade(2, tint), Theme::withOpacity(tint, 0.5));
    EXPECT_EQ(AIUsageHeatGrid::shade(4, tint), tint);
}
