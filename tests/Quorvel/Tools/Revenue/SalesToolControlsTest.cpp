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

// A one-line label fits its text to its width once per text and width, not
// on every repaint (a transition redraws it on each of its frames); what it
// draws stays the same.
TEST_F(SalesToolControlsTest, LabelFitsItsTextOncePerTextAndWidth) {
    Testing::LookGuard guard(ThemeStyle::neon);
    SalesLabel label(QStringLiteral("$12,345.67"), Fonts::system(20, Fonts::Weight::bold), Qt::white);
    label.setMinimumScale(0.6);
    label.setGlowRadius(6);
    label.resize(80, 26);
    const QImage first = Testing::renderWidget(label);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Testing::renderWidget(label), first);
    EXPECT_EQ(label.fits(), 1);
    EXPECT_EQ(label.glow().renders(), 1);
    label.resize(60, 26);
    const QImage narrower = Testing::renderWidget(label);
    EXPECT_NE(narrower, first);
    EXPECT_EQ(label.fits(), 2);
    label.setText(QStringLiteral("$9.00"));
    Testing::renderWidget(label);
    Testing::renderWidget(label);
    EXPECT_EQ(label.fits(), 3);
}
