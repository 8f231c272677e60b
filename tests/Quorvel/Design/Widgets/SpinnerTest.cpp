/*
 * Checks when the spinner turns and what it paints. The first test moves time with the fixture's
 * frames and asks the driver whether it still ticks, so a spinner hidden by itself or through its
 * window must leave nothing running. The second reads pixels back from an off-screen image.
 */
#include "Quorvel/Design/Widgets/Spinner.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "tests/support/MotionFixture.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {
class SpinnerTest : public MotionFixture {};
} // namespace

TEST_F(SpinnerTest, TurnsOnTheDriverOnlyWhileShown) {
    QWidget window;
    window.resize(40, 40);
    auto* spinner = new Spinner(&window);
    spinner->hide();
    window.show();
    EXPECT_FALSE(spinner->isSpinning());
    EXPECT_FALSE(driver().isTicking()) << "made but hidden: nothing ticks";

    spinner->show();
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_TRUE(driver().isTicking());
    // A quarter of a second is a quarter turn, 90 degrees. That is no multiple of 12, so the angle
    // may stand at 84 or 96, hence the tolerance of one step.
    frames_->run(0.25);
    // A turn a second, in steps of 1/30 s (12 degrees).
    EXPECT_NEAR(spinner->angle(), 90, 12);
    EXPECT_EQ(std::fmod(spinner->angle(), 12.0), 0);
    frames_->run(1.0);
    EXPECT_NEAR(spinner->angle(), 90, 12) << "a full turn later it is where it was";

    spinner->hide();
    EXPECT_FALSE(spinner->isSpinning());
    EXPECT_FALSE(driver().isTicking()) << "hidden: the driver rests";
    const double stopped = spinner->angle();
    frames_->advanceTime(3);
    EXPECT_EQ(spinner->angle(), stopped);

    // Shown again it goes on from where it stopped.
    spinner->show();
    frames_->run(1.0 / 60);
    EXPECT_NEAR(spinner->angle(), stopped, 12);
    window.hide(); // hiding the window hides the spinner too
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(SpinnerTest, PaintsInThePanelsWhiteOrInTheColourItIsGiven) {
    Spinner spinner;
    spinner.resize(16, 16);
    EXPECT_EQ(spinner.color(), Palette::secondary());
    EXPECT_EQ(spinner.trackColor(), Theme::white(0.15)) << "the ring is a quarter of the arc's opacity";

    // On a light window a dark spinner shows; the white one would not.
    const auto darkestOn = [](Spinner& s) {
        QImage image(s.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        s.render(&image);
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest;
    };
    // The darkest pixel tells whether anything shows on white: a pale spinner leaves it above 200.
    EXPECT_GT(darkestOn(spinner), 200);
    spinner.setColor(QColor(60, 60, 67, 153));
    // A quarter of the alpha 153 is 38.25, kept as 38.
    EXPECT_EQ(spinner.trackColor().alpha(), 38);
    EXPECT_LT(darkestOn(spinner), 150);
}
