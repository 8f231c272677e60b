#include "Quorvel/Shell/Panel/PanelHeader.h"
#include "tests/support/MotionFixture.h"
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
