// The tools as the application puts them together: every module of the tool
// list, seen through the shell's one plug-in point.
#include "Quorvel/App/AppStores.h"
#include "Quorvel/App/ToolList.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "Quorvel/Tools/AIUsage/AIUsageCard.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Tools/AIUsage/AIUsageTool.h"
#include "Quorvel/Tools/Home/HomeTool.h"
#include "tests/support/Tour.h"
#include "tests/support/FakeNotchPlatform.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/PainterWarnings.h"
#include "tests/support/TestAppSettings.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::ToolID;
using W = QuorvelKit::HomeWidget;

namespace {

class ToolListTest : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        stores = std::make_unique<AppStores>(own.defaults, live, own.settings);
        controller = std::make_unique<NotchController>(
            std::make_unique<FakePlatform>(),
            NotchController::Stores{stores->settings, live, stores->tools(), stores->ears()});
        installTools(*stores, *controller);
    }
    void TearDown() override {
        home.reset();
        controller.reset();
        stores.reset();
        MotionFixture::TearDown();
    }
    void make(std::vector<W> widgets, QSize size = {634, 260}) {
        stores->settings.setHomeWidgets(widgets);
        home.reset(dynamic_cast<HomeTool*>(stores->tools().makeView(ToolID::home, nullptr)));
        ASSERT_NE(home, nullptr);
        home->resize(size);
        home->show();
    }

    TestAppSettings own;
    LiveStatus live;
    std::unique_ptr<AppStores> stores;
    std::unique_ptr<NotchController> controller;
    std::unique_ptr<HomeTool> home;
};

} // namespace

TEST_F(ToolListTest, TheAIUsageCardReadsTheApplicationsStore) {
    // As at launch: AI usage registers its tool view, its Home card and
    // Home's watch of the application's store.
    std::unique_ptr<QWidget> tool(stores->tools().makeView(ToolID::aiUsage, nullptr));
    EXPECT_NE(dynamic_cast<AIUsageTool*>(tool.get()), nullptr);
    tool.reset();
    const int watching = stores->aiUsage().visible();
    const ToolModule* module = stores->tools().homeCardModule(W::aiUsage);
    ASSERT_NE(module, nullptr);
    module->homeCard->appear();
    EXPECT_EQ(stores->aiUsage().visible(), watching + 1);
    module->homeCard->disappear();
    EXPECT_EQ(stores->aiUsage().visible(), watching);
    // The status-line bridge's last report, where the application's store reads it
    // (after any read that earlier cards started has finished).
    stores->aiUsage().waitForBackgroundWork();
    const QString bridge = QString::fromStdString(stores->aiUsage().bridgeDirectory());
    QDir().mkpath(bridge);
    QFile limits(bridge + "/limits.json");
    ASSERT_TRUE(limits.open(QIODevice::WriteOnly | QIODevice::Truncate));
    limits.write(
        R"({"rate_limits":{"five_hour":{"used_percentage":41.5},"seven_day":{"used_percentage":12}}})");
    limits.close();
    stores->aiUsage().refresh();
    stores->aiUsage().waitForBackgroundWork();

    make({W::aiUsage});
    auto* card = home->cards()[0]->findChild<AIUsageCard*>();
    ASSERT_NE(card, nullptr) << "the AI usage widget shows the AI usage card";
    EXPECT_EQ(card->shown().figure, "42%");
    EXPECT_EQ(card->shown().weekText, "12%");
    const int counted = stores->aiUsage().visible();
    home->hide();
    EXPECT_EQ(stores->aiUsage().visible(), counted - 1) << "Home counted itself as a viewer while shown";
}

// Putting the tools together and running their launch steps builds no
// view: each tool's view is made the first time the panel shows it.
TEST_F(ToolListTest, NoToolViewIsBuiltBeforeItIsFirstShown) {
    const QWidgetList before = QApplication::allWidgets();
    stores->tools().feedEars(stores->ears());
    stores->tools().launchAll();
    QCoreApplication::processEvents();
    for (QWidget* w : QApplication::allWidgets())
        EXPECT_TRUE(before.contains(w)) << "built at launch: " << w->metaObject()->className();
    for (const ToolModule& module : stores->tools().modules()) {
        SCOPED_TRACE(std::string(QuorvelKit::raw(module.id)));
        std::unique_ptr<QWidget> view(stores->tools().makeView(module.id, nullptr));
        EXPECT_FALSE(before.contains(view.get()));
    }
}

TEST_F(ToolListTest, ACardTapShowsItsToolInTheOpenPanel) {
    make({W::aiUsage});
    ASSERT_FALSE(controller->state().open());
    QuorvelTest::UserInput::click(home->cards()[0]);
    EXPECT_EQ(controller->state().tool(), ToolID::aiUsage);
    EXPECT_TRUE(controller->state().open());
}

TEST_F(ToolListTest, HomeTourPictures) {
    // For people to look at: the grid and the picker on the panel's black,
    // at the size Home gets in the panel on a 1920 × 1080 screen.
    make({W::revenue, W::aiUsage, W::system, W::nowPlaying, W::today, W::weather}, {754, 300});
    QDir().mkpath(QUORVEL_TOUR_DIR);
    const auto save = [&](const QString& name, const QString& says) {
        frames_->run(1.5);
        // One pixel per point: QWidget::render misplaces graphics-effect
        // glows at other ratios (on screen they sit right).
        QImage image(home->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        home->render(&image, {}, {}, QWidget::DrawChildren);
        EXPECT_TRUE(image.save(QString(QUORVEL_TOUR_DIR) + "/" + name));
        EXPECT_TRUE(Testing::shownTexts(*home).contains(says)) << name.toStdString();
    };
    save("home-grid.png", QStringLiteral("Now Playing\tNothing playing"));
    home->toggleEditing();
    save("home-picker.png", QStringLiteral("Weather\tchosen"));
}

// Editing the grid with the application's own cards, on screen: the picker
// fades in over the grid, a card is swapped for another, and "Done" brings
// the new grid in. Every frame of it paints without a painter warning.
TEST_F(ToolListTest, EditingTheWidgetsPaintsEveryFrameCleanly) {
    make({W::revenue, W::system, W::today}, {754, 300});
    const auto frames = [&] {
        for (int i = 0; i < 12; ++i) {
            frames_->run(0.05);
            QApplication::processEvents();
        }
    };
    frames();
    QuorvelTest::PainterWarnings warnings;
    QuorvelTest::UserInput::click(home->editButton());
    frames();
    ASSERT_NE(home->picker(), nullptr);
    QuorvelTest::UserInput::click(home->picker()->rows()[size_t(W::system)]);
    frames();
    QuorvelTest::UserInput::click(home->picker()->rows()[size_t(W::weather)]);
    frames();
    QuorvelTest::UserInput::click(home->editButton());
    frames();
    ASSERT_EQ(home->cards().size(), 3u);
    EXPECT_EQ(home->cards()[2]->widget(), W::weather);
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join(QStringLiteral("\n")).toStdString();
}

TEST_F(ToolListTest, EveryControlOfEveryToolTakesTheClickAtItsCentre) {
    // What a user meets in the panel: each tool's view at the size the tool
    // area has on a 1920 × 1080 screen, in every look. Every control the
    // view lists must be the widget a click at its centre reaches.
    for (const ThemeStyle look : {ThemeStyle::playful, ThemeStyle::neon, ThemeStyle::minimal}) {
        const Quorvel::Testing::LookGuard guard(look);
        for (const ToolID tool : QuorvelKit::kAllTools) {
            std::unique_ptr<QWidget> view(stores->tools().makeView(tool, nullptr));
            ASSERT_NE(view, nullptr);
            view->resize(754, 300);
            view->show();
            // Its store's first answers (a folder listed, a file read) come
            // in; the layouts they ask for are done.
            for (int i = 0; i < 3; ++i) {
                frames_->run(0.5);
                QApplication::processEvents();
                QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            }
            const QStringList unreachable = QuorvelTest::UserInput::unreachableControls(view.get());
            EXPECT_TRUE(unreachable.isEmpty())
                << QuorvelKit::raw(tool) << " under " << Quorvel::Testing::lookName(look).toStdString()
                << ":\n  " << unreachable.join(QStringLiteral("\n  ")).toStdString();
        }
    }
}
