// The settings pages' rows and texts that come, go and change move the way
// the design says, on stepped frames: the Notch page's Hover delay and
// agent rows slide in from their top edge while they fade, and leave the
// same way before they hide; the Appearance page's blurb fades across to
// the new look's with a 4-point move. Under Reduce Motion all of it is
// instant, and nothing ticks once it has settled.
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Motion/RowTransition.h"
#include "Quorvel/Features/SettingsWindow/AgentsPane.h"
#include "Quorvel/Features/SettingsWindow/SettingsPanes.h"
#include "Quorvel/Features/SettingsWindow/SettingsWidgets.h"
#include "SettingsFixture.h"
#include "SettingsInput.h"
#include "tests/support/PainterWarnings.h"
#include "tests/support/UserInput.h"

#include <QLabel>
#include <QTest>

#include <climits>
#include <functional>
#include <memory>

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

// Where the row's first piece of content sits inside it (0 at rest).
int contentTop(QWidget* row) {
    const auto children = row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    int top = INT_MAX;
    for (QWidget* child : children)
        if (!child->isHidden()) top = std::min(top, child->y());
    return top;
}

// The bottom edge of a page's lowest section, in the window: below every
// row of the page.
int lowestSectionBottom(QWidget* page) {
    int lowest = INT_MIN;
    for (QWidget* section : page->findChildren<SettingsSection*>())
        if (section->isVisible())
            lowest = std::max(lowest, section->mapTo(page->window(), QPoint(0, section->height())).y());
    return lowest;
}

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
        const int natural = row->height();

        // Leaving: still there, fading and sliding up under its top edge.
        c.hide(*settings);
        EXPECT_TRUE(row->isVisible());
        frames_->run(0.06);
        const auto leaving = frameOf(row);
        EXPECT_GT(leaving.opacity, 0.05);
        EXPECT_LT(leaving.opacity, 0.95);
        // The row shrinks and its content slides up behind its top edge.
        QuorvelTest::UserInput::settleLayouts();
        EXPECT_GT(row->height(), 1);
        EXPECT_LT(row->height(), natural - 1);
        EXPECT_LT(contentTop(row), -1);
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
        QuorvelTest::UserInput::settleLayouts();
        EXPECT_LT(row->height(), natural - 1);
        EXPECT_LT(contentTop(row), -1);
        frames_->run(2);
        EXPECT_TRUE(frameOf(row).atRest());
        EXPECT_NEAR(RowTransition::of(row)->progress(), 1, 1e-9);
        QuorvelTest::UserInput::settleLayouts();
        EXPECT_EQ(row->height(), natural);
        EXPECT_EQ(contentTop(row), 0);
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

// What lies below a row that comes or goes slides with it: every frame of
// the motion puts it somewhere between where it was and where it ends, never
// a jump at the start or the end. On the Agents page the limit rows come and
// go with the "Limit alerts" switch, clicked as a user does.
TEST_F(SettingsMotionTest, SectionsBelowAComingOrGoingRowSlideWithIt) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<SettingsPage>()> page;
        std::function<void(SettingsPage&)> toggle;
    };
    const std::vector<Case> cases{
        {"hover delay", [this] { return std::make_unique<NotchSettingsPane>(services()); },
         [this](SettingsPage&) {
             settings->setOpenMode(settings->openMode() == OpenMode::click ? OpenMode::hover
                                                                           : OpenMode::click);
         }},
        {"agent rows", [this] { return std::make_unique<NotchSettingsPane>(services()); },
         [this](SettingsPage&) {
             settings->setClosedStyle(settings->closedStyle() == ClosedStyle::plain ? ClosedStyle::agentLimit
                                                                                    : ClosedStyle::plain);
         }},
        {"limit rows", [this] { return std::make_unique<AgentsPane>(services()); },
         [](SettingsPage& page) { press(static_cast<AgentsPane&>(page).limitSwitch()); }},
    };
    settings->setOpenMode(OpenMode::hover);
    settings->setClosedStyle(ClosedStyle::agentLimit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = c.page();
        page->resize(760, 900);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        frames_->run(8);
        for (const char* way : {"leaving", "coming"}) {
            SCOPED_TRACE(way);
            QuorvelTest::UserInput::settleLayouts();
            const int from = lowestSectionBottom(page.get());
            c.toggle(*page);
            std::vector<int> tops;
            for (int i = 0; i < 40 && AnimationDriver::shared().isTicking(); ++i) {
                frames_->advance(1.0 / 60);
                QuorvelTest::UserInput::settleLayouts();
                tops.push_back(lowestSectionBottom(page.get()));
            }
            ASSERT_FALSE(AnimationDriver::shared().isTicking());
            QuorvelTest::UserInput::settleLayouts();
            const int to = lowestSectionBottom(page.get());
            ASSERT_GT(std::abs(to - from), 20) << "the row took no room";
            ASSERT_GE(tops.size(), 4u);
            // The first frames are already on the way, not still at the start
            // nor already at the end; no step is a jump.
            EXPECT_NE(tops[1], from);
            EXPECT_NE(tops[1], to);
            int previous = from;
            for (const int top : tops) {
                EXPECT_LE(std::abs(top - previous), std::abs(to - from) / 3)
                    << "a jump of " << top - previous;
                previous = top;
            }
        }
    }
}

// The limit rows under "Limit alerts" grow from no height and shrink back to
// none: on the frames where they are under half a pixel high but not yet
// fully faded there is nothing of them to draw, and drawing them anyway
// asked Qt for a picture of an empty widget ("QPainter::begin: Paint device
// returned engine == 0", "QWidget::render: Cannot render with an inactive
// painter").
TEST_F(SettingsMotionTest, ARowOfNoHeightYetIsDrawnWithoutPainterWarnings) {
    AgentsPane page(services());
    page.resize(760, 900);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    frames_->run(8);
    QWidget* rows = page.limitRows();
    ASSERT_NE(rows, nullptr);
    QuorvelTest::PainterWarnings warnings;
    int empty = 0;
    for (const char* way : {"switched", "switched back"}) {
        SCOPED_TRACE(way);
        press(page.limitSwitch());
        for (int i = 0; i < 2000 && AnimationDriver::shared().isTicking(); ++i) {
            frames_->advance(1.0 / 480);
            QuorvelTest::UserInput::settleLayouts();
            const GrabbedTransition::Frame f = frameOf(rows);
            if (rows->isVisible() && rows->height() == 0 && f.opacity > 0 && !f.atRest()) ++empty;
            // The band of the page the rows take, drawn as the window draws it.
            const QPoint at = rows->mapTo(&page, QPoint(0, 0));
            page.grab(QRect(0, at.y() - 8, page.width(), rows->height() + 16));
        }
        ASSERT_FALSE(AnimationDriver::shared().isTicking());
    }
    EXPECT_GT(empty, 0) << "no frame drew the rows at no height";
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join(QLatin1Char('\n')).toStdString();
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
