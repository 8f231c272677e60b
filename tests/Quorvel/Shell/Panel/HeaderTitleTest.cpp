#include "Quorvel/Shell/Panel/PanelHeader.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/PainterWarnings.h"
#include "tests/support/ShapingCount.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::ToolID;

namespace HeaderTitleTest {
class HeaderTitleRepaints : public MotionFixture {};

using QuorvelTest::shapingPerPaint;
} // namespace HeaderTitleTest

using namespace HeaderTitleTest;

// The panel's title cross-fades on every switch and the panel repaints
// through it; the titles and the flash pill are shaped once, not per frame.
TEST_F(HeaderTitleRepaints, TitlesAndPillAreShapedOnce) {
    HeaderTitle title(ToolID::clipboard);
    title.resize(260, 20);
    title.show();
    title.setFlash(QStringLiteral("Copied for this test"));
    frames_->run(2);
    auto calls = shapingPerPaint(title, 3);
    EXPECT_EQ(calls[1] + calls[2], 0u) << "settled title and pill shaped again";

    // Mid cross-fade both titles are drawn: each frame repaints them.
    title.setTool(ToolID::todos);
    frames_->run(0.05);
    calls = shapingPerPaint(title, 1);
    for (int frame = 0; frame < 4; ++frame) {
        frames_->run(1.0 / 60);
        calls = shapingPerPaint(title, 1);
        EXPECT_EQ(calls[0], 0u) << "frame " << frame << " of the swap shaped its titles again";
    }
}

// "Copied 😀" pops in from nothing and shrinks back to nothing: on the
// frames where the pill is a few hundredths of its size its text is under a
// pixel high, and Qt's glyph cache paints a colour glyph of that size into
// an empty picture ("QPainter::begin: Paint device returned engine == 0").
TEST_F(HeaderTitleRepaints, APillPoppingInAndOutDrawsWithoutPainterWarnings) {
    HeaderTitle title(ToolID::emoji);
    title.resize(300, 20);
    title.show();
    QuorvelTest::PainterWarnings warnings;
    int tiny = 0;
    const auto drawFrames = [&](double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 480) {
            frames_->run(1.0 / 480);
            const double pill = title.pillAmount();
            if (pill > 0.001 && pill < 0.05) ++tiny;
            title.grab();
        }
    };
    title.setFlash(QStringLiteral("Copied 😀"));
    drawFrames(0.5);
    EXPECT_NEAR(title.pillAmount(), 1, 0.05);
    title.setFlash(std::nullopt);
    drawFrames(0.5);
    EXPECT_LT(title.pillAmount(), 0.001);
    EXPECT_GT(tiny, 0) << "no frame drew the pill at a few hundredths of its size";
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join(QLatin1Char('\n')).toStdString();
}
