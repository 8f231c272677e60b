// The Revenue tool's small controls: the refresh button while loading, the
// sample pill's colour per look and the sample card's surface.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Revenue/SalesToolControls.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"

#include <QHBoxLayout>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {
class SalesToolControlsTest : public MotionFixture {};
} // namespace

TEST_F(SalesToolControlsTest, RefreshButtonSpinsTintedAndIgnoresClicksWhileLoading) {
    int clicks = 0;
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* refresh = new SalesRefreshButton(true, Qt::red, [&] { ++clicks; });
    layout->addWidget(refresh);
    SalesRefreshButton& button = *refresh;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.accessibleName(), "Refreshing");
    EXPECT_EQ(button.toolTip(), "Refresh");
    EXPECT_EQ(button.arrowColor(), QColor(Qt::red));
    QuorvelTest::UserInput::click(&button);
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
    QuorvelTest::UserInput::click(&button);
    EXPECT_EQ(clicks, 1);
}

TEST_F(SalesToolControlsTest, SamplePillFollowsTheLook) {
    EXPECT_EQ(SalesSampleBadge::fillColor(ThemeStyle::minimal), QColor(Qt::white));
    EXPECT_EQ(SalesSampleBadge::fillColor(ThemeStyle::neon), Theme::fromHex(0xFFD60A));
}
