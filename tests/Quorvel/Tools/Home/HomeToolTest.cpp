// The Home dashboard: its cards by position, their heights, where a tap
// leads, the picker with its limit of six, and the viewers it counts.
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Tools/Home/HomeTool.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/TestAppSettings.h"
#include "tests/support/UserInput.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::ToolID;
using W = QuorvelKit::HomeWidget;

namespace {

class HomeToolTest : public MotionFixture {
protected:
    // Only the system and AI usage cards get a module here; the other widgets in these tests have
    // none in the registry.
    void SetUp() override {
        MotionFixture::SetUp();
        countViewers(W::system, ToolID::system, systemViewers);
        countViewers(W::aiUsage, ToolID::aiUsage, aiViewers);
    }
    // Viewer counts kept by the test instead of the stores.
    void countViewers(W widget, ToolID id, int& viewers) {
        ToolModule module;
        module.id = id;
        ToolModule::HomeCard card;
        card.widget = widget;
        // The counters are captured by reference, so they must outlive every Home that may still
        // call `disappear`.
        card.appear = [&viewers] { ++viewers; };
        card.disappear = [&viewers] { --viewers; };
        module.homeCard = card;
        tools.add(module);
    }
    void TearDown() override {
        // Home goes before the motion fixture is torn down and while the registry and counters it
        // uses still exist.
        home.reset();
        MotionFixture::TearDown();
    }
    // May be called again within a test: the settings change first, then the new Home is built,
    // and only then does the assignment destroy the old one.
    void make(std::vector<W> widgets, QSize size = {634, 260}) {
        settings.setHomeWidgets(widgets);
        home = std::make_unique<HomeTool>(settings, tools, [this](ToolID t) { shown.push_back(t); });
        home->resize(size);
        home->show();
    }

    TestAppSettings own;
    // Refers into `own`, which must therefore be declared before it.
    AppSettings& settings = own.settings;
    ToolRegistry tools;
    int systemViewers = 0, aiViewers = 0;
    std::vector<ToolID> shown;
    std::unique_ptr<HomeTool> home;
};

} // namespace

TEST_F(HomeToolTest, CardHeightsShareTheRoom) {
    make({W::revenue, W::system});
    const double H = home->gridRect().height();
    ASSERT_EQ(home->cards().size(), 2u);
    // Two cards fill one row of three columns, so each takes the full height. A column is (634 -
    // 20) / 3 = 204.67 wide, which puts the second card at 214.67.
    EXPECT_NEAR(home->cards()[0]->height(), H, 1);
    // Three columns with 10 points between them.
    EXPECT_NEAR(home->cards()[1]->x(), (634 - 20) / 3.0 + 10, 1);

    make({W::revenue, W::system, W::aiUsage, W::today});
    // Four cards need two rows with a gap of 10 between them. The fourth starts the second row at
    // the left edge. `H` still holds because the second Home has the same size.
    EXPECT_NEAR(home->cards()[0]->height(), (H - 10) / 2, 1);
    EXPECT_NEAR(home->cards()[3]->y(), (H - 10) / 2 + 10, 1);
    EXPECT_EQ(home->cards()[3]->x(), 0);
}

TEST_F(HomeToolTest, ARepeatedCardShowsOnceAndCardsKeepTheirPlace) {
    make({W::revenue, W::revenue, W::today});
    ASSERT_EQ(home->cards().size(), 2u);
    EXPECT_EQ(home->cards()[0]->widget(), W::revenue);
    // The repeat is dropped before places are given out, so the third entry gets index 1, not 2.
    EXPECT_EQ(home->cards()[1]->index(), 1);
    EXPECT_EQ(home->cards()[1]->headerTitle(), "TODAY");
    // A change that keeps a card's place and widget keeps the card.
    HomeWidgetView* first = home->cards()[0];
    // Home is on screen and follows the settings by itself. Comparing pointers shows that the
    // unchanged first card is the same widget and was not rebuilt.
    settings.setHomeWidgets({W::revenue, W::system});
    EXPECT_EQ(home->cards()[0], first);
    EXPECT_EQ(home->cards()[1]->widget(), W::system);
}

TEST_F(HomeToolTest, ATapShowsTheCardsTool) {
    make({W::today, W::timer});
    QuorvelTest::UserInput::click(home->cards()[0]);
    QuorvelTest::UserInput::click(home->cards()[1]);
    // The target does not depend on the registry, which holds neither of these tools.
    EXPECT_EQ(shown, (std::vector<ToolID>{ToolID::calendar, ToolID::timers}));
}

TEST_F(HomeToolTest, HeaderShowsTheDateAndTheEditButton) {
    make({W::revenue});
    EXPECT_FALSE(home->dateText().isEmpty());
    EXPECT_EQ(home->editButton()->text(), "Edit widgets");
    QuorvelTest::UserInput::click(home->editButton());
    EXPECT_TRUE(home->isEditing());
    EXPECT_EQ(home->editButton()->text(), "Done");
}

TEST_F(HomeToolTest, PickerListsAllTenAndStopsAtSix) {
    make({W::revenue, W::aiUsage, W::system, W::nowPlaying, W::today, W::weather});
    home->toggleEditing();
    // The swap between grid and picker is animated, so frames must run before visibility is
    // checked.
    frames_->run(1);
    WidgetPicker* picker = home->picker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    for (HomeWidgetView* card : home->cards())
        EXPECT_FALSE(card->isVisible()) << "the grid leaves";
    ASSERT_EQ(picker->rows().size(), 10u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(picker->rows()[i]->widget(), QuorvelKit::kHomeWidgets[i]);
    EXPECT_EQ(picker->caption(), "6 of 6 cards. They appear in the order you pick them.");
    EXPECT_FALSE(picker->verticalScrollBar()->isVisible())
        << "everything fits " << picker->widget()->height() << " in " << picker->viewport()->height()
        << " max " << picker->verticalScrollBar()->maximum() << " picker " << picker->height();

    // A seventh is refused silently; removing works; a new pick goes last.
    QuorvelTest::UserInput::click(picker->rows()[size_t(W::timer)]);
    // Using the widget's value as a row number works only while the enum is in the order of
    // `kHomeWidgets`, which the rows follow.
    EXPECT_FALSE(picker->rows()[size_t(W::timer)]->isOn());
    EXPECT_EQ(settings.homeWidgets().size(), 6u);
    QuorvelTest::UserInput::click(picker->rows()[size_t(W::revenue)]);
    QuorvelTest::UserInput::click(picker->rows()[size_t(W::timer)]);
    // Taking out revenue moves the other five up one place and frees a slot, so the timer that was
    // refused before is now accepted at the end.
    EXPECT_EQ(settings.homeWidgets(),
              (std::vector<W>{W::aiUsage, W::system, W::nowPlaying, W::today, W::weather, W::timer}));
    EXPECT_TRUE(picker->rows()[size_t(W::timer)]->isOn());
    EXPECT_EQ(picker->rows()[size_t(W::today)]->accessibleName(), "Today");
    // The grid shows the picks after "Done".
    home->toggleEditing();
    frames_->run(1);
    ASSERT_EQ(home->cards().size(), 6u);
    EXPECT_EQ(home->cards()[5]->widget(), W::timer);
    EXPECT_TRUE(home->cards()[5]->isVisible());
    EXPECT_FALSE(picker->isVisible());
}

TEST_F(HomeToolTest, PickerColumnsAndEmptyCaption) {
    EXPECT_EQ(WidgetPicker::columnsFor(634), 5); // 5 × 120 + 4 × 8 = 632
    // One point short of 632 drops to four columns. Two need 2 × 120 + 8 = 248 exactly, and a
    // width below a single column still gives one.
    EXPECT_EQ(WidgetPicker::columnsFor(631), 4);
    EXPECT_EQ(WidgetPicker::columnsFor(100), 1);
    EXPECT_EQ(WidgetPicker::columnsFor(248), 2);
    make({W::todos});
    home->toggleEditing();
    QuorvelTest::UserInput::click(home->picker()->rows()[size_t(W::todos)]);
    // The last card can be removed too; there is an upper limit but no lower one.
    EXPECT_EQ(home->picker()->caption(), "0 of 6 cards. They appear in the order you pick them.");
}

// Home must release the cards it counted when it appeared, not those chosen by the time it hides.
// Going by the current choice would leave the system count at 1 and take the AI count to -1.
TEST_F(HomeToolTest, ViewersAreReleasedExactlyAsCounted) {
    make({W::system, W::revenue});
    EXPECT_EQ(systemViewers, 1);
    EXPECT_EQ(aiViewers, 0);
    // The picker swaps the system card for the AI card while Home shows.
    home->toggleEditing();
    QuorvelTest::UserInput::click(home->picker()->rows()[size_t(W::system)]);
    QuorvelTest::UserInput::click(home->picker()->rows()[size_t(W::aiUsage)]);
    home->hide();
    EXPECT_EQ(systemViewers, 0) << "the sampler would run forever";
    EXPECT_EQ(aiViewers, 0) << "never counted, never released";
    home->show();
    // The AI card is counted only now, at the next appearance; destroying Home while it shows must
    // release it just as hiding does.
    EXPECT_EQ(aiViewers, 1);
    home.reset();
    EXPECT_EQ(aiViewers, 0);
}
