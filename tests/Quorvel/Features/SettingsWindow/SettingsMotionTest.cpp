// The settings pages' rows and texts that come, go and change move the way
// the design says, on stepped frames: the Notch page's Hover delay and
// agent rows slide in from their top edge while they fade, and leave the
// same way before they hide; the Appearance page's blurb fades across to
// the new look's with a 4-point move. Under Reduce Motion all of it is
// instant, and nothing ticks once it has settled.
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Motion/RowTransition.h"
#include "Quorvel/Features/SettingsWindow/SettingsPanes.h"
#include "SettingsFixture.h"

#include <QLabel>
#include <QTest>

#include <functional>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::ClosedStyle;
using QuorvelKit::OpenMode;
using QuorvelKit::ThemeStyle;

namespace {

class SettingsMotionTest : public SettingsMotionFixture {
protected:
    static GrabbedTransition::Frame frameOf(QWidget* w) {
        GrabbedTransition* t = GrabbedTransition::find(w);
        return t ? t->frame() : GrabbedTransition::Frame{};
    }
};

struct RowCase {
    const char* name;
    std::function<QWidget*(NotchSettingsPane&)> row;
    std::function<void(AppSettings&)> hide, show;
};

TEST_F(SettingsMotionTest, NotchPageRowsSlideAndFadeInAndOut) {
    const std::vector<RowCase> cases{
        {"hover delay", [](NotchSettingsPane& p) { return p.hoverRow(); },
         [](AppSettings& s) { s.setOpenMode(OpenMode::click); },
         [](AppSettings& s) { s.setOpenMode(OpenMode::hover); }},
        {"agent rows", [](NotchSettingsPane& p) { return p.agentRows(); },
         [](AppSettings& s) { s.setClosedStyle(ClosedStyle::plain); },
         [](AppSettings& s) { s.setClosedStyle(ClosedStyle::agentLimit); }},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.show(*settings);
        NotchSettingsPane pane(services());
        pane.resize(760, 1400);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        QWidget* row = c.row(pane);
        ASSERT_TRUE(row->isVisible());
        // The page's own entrance plays out first.
        frames_->run(8);
        ASSERT_FALSE(AnimationDriver::shared().isTicking());

        // Leaving: still there, fading and sliding up under its top edge.
        c.hide(*settings);
        EXPECT_TRUE(row->isVisible());
        frames_->run(0.06);
        const auto leaving = frameOf(row);
        EXPECT_GT(leaving.opacity, 0.05);
        EXPECT_LT(leaving.opacity, 0.95);
        EXPECT_LT(leaving.offset.y(), -1);
        EXPECT_GT(leaving.offset.y(), -row->height());
        frames_->run(2);
        EXPECT_TRUE(row->isHidden());
        EXPECT_FALSE(AnimationDriver::shared().isTicking());

        // Coming back: shown at once, in from the top while it fades in.
        c.show(*settings);
        EXPECT_TRUE(row->isVisible());
        frames_->run(0.06);
        const auto coming = frameOf(row);
        EXPECT_GT(coming.opacity, 0.05);
        EXPECT_LT(coming.opacity, 0.95);
        EXPECT_LT(coming.offset.y(), -1);
        frames_->run(2);
        EXPECT_TRUE(frameOf(row).atRest());
        EXPECT_NEAR(RowTransition::of(row)->progress(), 1, 1e-9);
        EXPECT_FALSE(AnimationDriver::shared().isTicking());

        // Under Reduce Motion the row goes and comes at once.
        AnimationDriver::shared().setReduceMotion(true);
        c.hide(*settings);
        EXPECT_TRUE(row->isHidden());
        c.show(*settings);
        EXPECT_TRUE(row->isVisible());
        EXPECT_TRUE(frameOf(row).atRest());
        AnimationDriver::shared().setReduceMotion(false);
    }
}

TEST_F(SettingsMotionTest, AppearanceBlurbFadesAcrossWithAFourPointMove) {
    settings->setTheme(ThemeStyle::neon);
    AppearancePane pane(services());
    pane.resize(760, 1200);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    frames_->run(8);
    ASSERT_FALSE(AnimationDriver::shared().isTicking());
    auto* blurb = qobject_cast<QLabel*>(pane.blurb());
    ASSERT_NE(blurb, nullptr);
    EXPECT_EQ(pane.blurbChange(), 1) << "the first blurb shows without a transition";

    settings->setTheme(ThemeStyle::minimal);
    EXPECT_EQ(blurb->text(), "Black and white, nothing competing with the numbers.");
    frames_->run(0.06);
    EXPECT_GT(pane.blurbChange(), 0.05);
    EXPECT_LT(pane.blurbChange(), 0.95);
    const auto coming = frameOf(blurb);
    EXPECT_LT(coming.opacity, 0.95);
    EXPECT_GT(coming.offset.y(), 0.2); // rising from below
    EXPECT_LT(coming.offset.y(), 4);
    frames_->run(2);
    EXPECT_NEAR(pane.blurbChange(), 1, 1e-9);
    EXPECT_TRUE(frameOf(blurb).atRest());
    EXPECT_FALSE(AnimationDriver::shared().isTicking());

    AnimationDriver::shared().setReduceMotion(true);
    settings->setTheme(ThemeStyle::playful);
    EXPECT_EQ(pane.blurbChange(), 1);
    EXPECT_TRUE(frameOf(blurb).atRest());
}

} // namespace
