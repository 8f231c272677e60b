// The Revenue tool's small controls: the refresh button while loading, the
// sample pill's colour per look and the sample card's surface.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Revenue/SalesToolControls.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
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

// A one-line label shapes its text once per text, width and alignment, not
// on every repaint, and its shaped pieces land exactly where drawing the
// text on the spot puts them: a tabular figure's digits in their cells, a
// plain text in its alignment.
TEST_F(SalesToolControlsTest, LabelShapesItsTextOnceAndDrawsItWhereTheTextGoes) {
    struct Case {
        const char* text;
        bool tabular;
        Qt::Alignment align;
    };
    for (const Case& c : {Case{"$12,345.67", true, Qt::AlignLeft}, Case{"+4.1% · 710", true, Qt::AlignRight},
                          Case{"-$3.05", true, Qt::AlignHCenter}, Case{"Pro plan", false, Qt::AlignLeft},
                          Case{"Team", false, Qt::AlignRight}, Case{"Avg/day", false, Qt::AlignHCenter}}) {
        const QFont font = Fonts::system(15, Fonts::Weight::bold);
        SalesLabel label(QString::fromUtf8(c.text), font, QColor(0x30, 0xD1, 0x58));
        label.setTabular(c.tabular);
        label.setAlignment(c.align);
        label.resize(133, 23);
        const QImage shown = Testing::renderWidget(label);
        QImage direct(label.size(), QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::black);
        {
            QPainter p(&direct);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setFont(font);
            p.setPen(QColor(0x30, 0xD1, 0x58));
            if (c.tabular)
                Fonts::drawTabular(p, QRectF(label.rect()), c.align, label.text());
            else
                p.drawText(QRectF(label.rect()), int(c.align | Qt::AlignVCenter) | Qt::TextSingleLine,
                           label.text());
        }
        EXPECT_TRUE(shown == direct) << c.text << " is not drawn where the text goes";
        for (int i = 0; i < 10; ++i)
            Testing::renderWidget(label);
        EXPECT_EQ(label.shapings(), 1) << c.text;
        label.setText(QStringLiteral("$9.00"));
        Testing::renderWidget(label);
        label.setAlignment(c.align == Qt::AlignRight ? Qt::AlignHCenter : Qt::AlignRight);
        Testing::renderWidget(label);
        EXPECT_EQ(label.shapings(), 3) << c.text;
    }
}
