// The Revenue tool's small controls: the refresh button while loading, the
// sample pill's colour per look and the sample card's surface.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Revenue/SalesToolParts.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/Tour.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {
class SalesToolPartsTest : public MotionFixture {};
} // namespace

TEST_F(SalesToolPartsTest, RefreshButtonSpinsTintedAndIgnoresClicksWhileLoading) {
    int clicks = 0;
    SalesRefreshButton button(true, Qt::red, [&] { ++clicks; });
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.accessibleName(), "Refreshing");
    EXPECT_EQ(button.toolTip(), "Refresh");
    EXPECT_EQ(button.arrowColor(), QColor(Qt::red));
    button.click();
    EXPECT_EQ(clicks, 0);
    frames_->run(SalesRefreshButton::kSpinSeconds * 1.5);
    EXPECT_GT(button.turn(), 0); // still turning after the first turn
    EXPECT_TRUE(driver().isTicking());

    button.setLoading(false);
    frames_->run(SalesRefreshButton::kSettleSeconds + 0.05);
    EXPECT_DOUBLE_EQ(button.turn(), 0);
    EXPECT_FALSE(driver().isTicking()); // at rest nothing ticks
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.accessibleName(), "Refresh");
    EXPECT_EQ(button.arrowColor(), Palette::secondary());
    button.click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(SalesToolPartsTest, SamplePillAndSampleCardFollowTheLook) {
    EXPECT_EQ(SalesSampleBadge::fillColor(ThemeStyle::minimal), QColor(Qt::white));
    EXPECT_EQ(SalesSampleBadge::fillColor(ThemeStyle::neon), Theme::fromHex(0xFFD60A));
    EXPECT_DOUBLE_EQ(SalesCardBackground::sampleFillOpacity(ThemeStyle::neon), 0.045);
    EXPECT_DOUBLE_EQ(SalesCardBackground::sampleFillOpacity(ThemeStyle::playful), 0.065);

    // The sample card's outline is dashed: along the top edge some pixels
    // carry the line and some do not.
    Testing::LookGuard look(ThemeStyle::playful);
    SalesCardBackground card(Qt::green, true);
    card.resize(200, 80);
    const QImage image = Testing::renderWidget(card);
    int lit = 0;
    int dark = 0;
    for (int x = 30; x < 170; ++x) (qGray(image.pixel(x, 0)) > 20 ? lit : dark)++;
    EXPECT_GT(lit, 20);
    EXPECT_GT(dark, 20);
    card.setSample(false);
    const QImage solid = Testing::renderWidget(card);
    dark = 0;
    for (int x = 30; x < 170; ++x) dark += qGray(solid.pixel(x, 0)) <= 5;
    EXPECT_EQ(dark, 0);
}
