// The rolling figure on virtual time: which characters move, which way,
// when it stops, and that Reduce Motion changes the figure at once.
#include "Quorvel/Design/Motion/RollingText.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "tests/support/MotionFixture.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

constexpr int kW = 120, kH = 40;

QFont figureFont() {
    return Fonts::system(24, Fonts::Weight::bold, Fonts::Design::rounded);
}

QImage render(const RollingText& r) {
    QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::white);
    r.paint(p, QRectF(0, 0, kW, kH), Qt::AlignLeft, figureFont());
    return img;
}

// Ink of the columns [x0, x1): total alpha and its vertical centre.
struct Ink {
    double mass = 0;
    double centreY = 0;
};
Ink inkIn(const QImage& img, int x0, int x1) {
    Ink ink;
    double weighted = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x) {
            const double a = qAlpha(img.pixel(x, y));
            ink.mass += a;
            weighted += a * y;
        }
    if (ink.mass > 0) ink.centreY = weighted / ink.mass;
    return ink;
}

// Ink that lies above and below the rows `rest` inks in the columns
// [x0, x1): where the rolling figures have gone.
struct Outside {
    double above = 0;
    double below = 0;
};
Outside inkOutside(const QImage& img, const QImage& rest, int x0, int x1) {
    int top = img.height(), bottom = -1;
    for (int y = 0; y < rest.height(); ++y)
        for (int x = x0; x < x1; ++x)
            if (qAlpha(rest.pixel(x, y)) > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Outside out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = x0; x < x1; ++x) {
            if (y < top) out.above += qAlpha(img.pixel(x, y));
            if (y > bottom) out.below += qAlpha(img.pixel(x, y));
        }
    return out;
}

bool sameColumns(const QImage& a, const QImage& b, int x0, int x1) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = x0; x < x1; ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

} // namespace

TEST_F(MotionFixture, RollingTextMovesOnlyTheChangedCharactersAndStops) {
    RollingText r;
    r.jumpTo(QStringLiteral("42%"));
    const QImage atRest = render(r);
    EXPECT_FALSE(r.isRolling());
    EXPECT_FALSE(driver().isTicking()) << "a figure shown at once starts nothing";

    int changes = 0;
    r.setOnChange([&] { ++changes; });
    r.setText(QStringLiteral("47%"), Motion::kAppear);
    ASSERT_TRUE(r.isRolling());
    EXPECT_EQ(r.previous(), QStringLiteral("42%"));
    EXPECT_DOUBLE_EQ(r.progress(), 0);

    frames_->run(0.08);
    const QImage mid = render(r);
    const auto offsets = Fonts::tabularOffsets(figureFont(), QStringLiteral("47%"));
    const int second = int(offsets[1]), third = int(offsets[2]);
    // The 4 and the % are where they were; the changed digit is moving.
    EXPECT_TRUE(sameColumns(atRest, mid, 0, second - 1));
    EXPECT_TRUE(sameColumns(atRest, mid, third + 1, kW));
    EXPECT_FALSE(sameColumns(atRest, mid, second, third));
    // Counting up the old digit leaves upwards and is the stronger one
    // early on; the new one comes from below.
    r.setOnChange({});
    const Outside early = inkOutside(mid, atRest, second, third);
    EXPECT_GT(early.above, early.below);
    EXPECT_GT(early.below, 0);

    frames_->run(2.0);
    EXPECT_FALSE(r.isRolling());
    EXPECT_FALSE(driver().isTicking()) << "no frames once the roll settled";
    EXPECT_GT(changes, 0);
    const QImage settled = render(r);

    RollingText plain;
    plain.jumpTo(QStringLiteral("47%"));
    EXPECT_EQ(settled, render(plain)) << "a settled roll draws exactly the plain figure";
}

TEST_F(MotionFixture, RollingTextCountingDownDropsTheOldFigureAndRollsWholeOnLengthChange) {
    RollingText down;
    down.jumpTo(QStringLiteral("5"));
    down.setText(QStringLiteral("4"), Motion::kAppear, true);
    frames_->run(0.08);
    RollingText five;
    five.jumpTo(QStringLiteral("5"));
    // Counting down the old digit drops and the new one comes from above.
    const Outside early = inkOutside(render(down), render(five), 0, kW);
    EXPECT_GT(early.below, early.above);
    EXPECT_GT(early.above, 0);

    // 9 → 10: the lengths differ, so both figures move as a whole and the
    // old one fades out while the new one fades in.
    RollingText grow;
    grow.jumpTo(QStringLiteral("9"));
    grow.setText(QStringLiteral("10"), Motion::kAppear);
    frames_->run(0.12);
    ASSERT_TRUE(grow.isRolling());
    RollingText ten;
    ten.jumpTo(QStringLiteral("10"));
    const double midMass = inkIn(render(grow), 0, kW).mass;
    EXPECT_GT(midMass, 0);
    EXPECT_NE(render(grow), render(ten));
    frames_->run(2.0);
    EXPECT_EQ(render(grow), render(ten));
}

TEST_F(MotionFixture, RollingTextUnderReduceMotionChangesAtOnce) {
    driver().setReduceMotion(true);
    RollingText r;
    r.jumpTo(QStringLiteral("1"));
    r.setText(QStringLiteral("2"), Motion::kAppear);
    EXPECT_FALSE(r.isRolling());
    EXPECT_FALSE(driver().isTicking());
    EXPECT_EQ(r.text(), QStringLiteral("2"));
    // The same text again is no change at all.
    driver().setReduceMotion(false);
    r.setText(QStringLiteral("2"), Motion::kAppear);
    EXPECT_FALSE(r.isRolling());
    EXPECT_FALSE(driver().isTicking());
}
