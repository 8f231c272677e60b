// The open panel over a notch controller on a fake desktop: the header's
// pin, settings and close, the dock's order and selection, the switch
// between tool views and the settings route.
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Shell/Panel/Dock.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/Panel/OpenPanel.h"
#include "Quorvel/Shell/Panel/PanelHeader.h"
#include "Quorvel/Shell/SettingsRoute.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Shell/Panel/ToolContent.h"
#include "tests/support/FakeNotchPlatform.h"
#include "tests/support/NotchTestStores.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/UserInput.h"

#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::ToolID;

namespace {

// A tool of a field and two buttons in a row, for the keyboard's walk.
QWidget* makeFormTool(QWidget* parent) {
    auto* view = new QWidget(parent);
    auto* row = new QHBoxLayout(view);
    row->addWidget(new GlassField(QStringLiteral("Name"), QString(), {}, {}, view), 1);
    row->addWidget(new AccentButton(QStringLiteral("Save"), std::nullopt, Qt::white, [] {}, view));
    row->addWidget(new ChipButton(QStringLiteral("Later"), std::nullopt, false, Qt::white, [] {}, view));
    return view;
}

class OpenPanelTest : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        Clock::install(clock);
        ToolModule form;
        form.id = ToolID::timers;
        form.makeView = makeFormTool;
        notchStores.tools.add(std::move(form));
        AppSettings& s = notchStores.settings;
        s.setOrder(AppSettings::defaultOrder());
        s.setHidden({});
        s.setTheme(QuorvelKit::ThemeStyle::neon);
        auto fake = std::make_unique<FakePlatform>();
        platform = fake.get();
        controller = std::make_unique<NotchController>(std::move(fake), notchStores());
        controller->start();
        controller->state().setTool(ToolID::home);
        controller->setOpen(true);
        SettingsRoute::setOpener([this](SettingsTab tab, const QString&) {
            // The notch is closed before the settings window opens.
            EXPECT_FALSE(controller->state().open());
            settingsOpened.push_back(tab);
        });
        panel = std::make_unique<OpenPanel>(*controller, notchStores.settings, live);
        panel->resize(690, 375);
        panel->show();
    }
    void TearDown() override {
        panel.reset();
        controller.reset();
        Clock::install(nullptr);
        MotionFixture::TearDown();
    }
    NotchState& state() { return controller->state(); }

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    FakePlatform* platform = nullptr;
    NotchTestStores notchStores;
    std::unique_ptr<NotchController> controller;
    LiveStatus live;
    std::unique_ptr<OpenPanel> panel;
    std::vector<SettingsTab> settingsOpened;
};

} // namespace

TEST_F(OpenPanelTest, ColumnLayout) {
    // Header across the top, 14 points in; the tool view 28 points in; the
    // dock's capsule 12 points above the bottom, centred.
    EXPECT_EQ(panel->header()->geometry().x(), 14);
    EXPECT_EQ(panel->header()->height(), 30);
    const QRectF tools = panel->toolAreaRect();
    EXPECT_EQ(tools.x(), 28);
    EXPECT_EQ(tools.width(), 690 - 56);
    EXPECT_EQ(tools.top(), 30 + 4 + 2);
    const QRectF capsule = panel->dock()->capsuleRect().translated(panel->dock()->pos());
    EXPECT_NEAR(capsule.bottom(), 375 - 12, 0.5);
    EXPECT_NEAR(capsule.center().x(), 345, 0.5);
    EXPECT_NEAR(tools.bottom(), capsule.top() - 8, 0.5);
}

TEST_F(OpenPanelTest, DockFollowsTheVisibleToolsWithHomeAlwaysThere) {
    EXPECT_EQ(panel->dock()->tools(), notchStores.settings.visibleTools());
    EXPECT_EQ(panel->dock()->capsuleRect().width(), 581);
    notchStores.settings.setHidden({ToolID::home, ToolID::sales, ToolID::weather});
    const auto& tools = panel->dock()->tools();
    EXPECT_EQ(tools.front(), ToolID::home) << "home stays even when hidden";
    EXPECT_EQ(std::count(tools.begin(), tools.end(), ToolID::sales), 0);
    EXPECT_EQ(tools.size(), 17u);
    EXPECT_EQ(panel->dock()->capsuleRect().width(), 581 - 2 * 28);

    std::vector<ToolID> order = AppSettings::defaultOrder();
    std::swap(order[1], order[2]);
    notchStores.settings.setOrder(order);
    EXPECT_EQ(panel->dock()->tools()[1], ToolID::aiUsage);
}

TEST_F(OpenPanelTest, ClickingADockButtonShowsTheToolAndStoresIt) {
    QuorvelTest::UserInput::click(panel->dock()->iconFor(ToolID::timers));
    EXPECT_EQ(state().tool(), ToolID::timers);
    EXPECT_EQ(notchStores.settings.lastTool(), ToolID::timers);
    EXPECT_TRUE(state().open()) << "the panel stays open";
    EXPECT_TRUE(panel->dock()->iconFor(ToolID::timers)->isSelected());
    EXPECT_EQ(panel->header()->title()->tool(), ToolID::timers);

    // The new view rises into place while it fades in, then rests.
    EXPECT_TRUE(panel->isSwitching());
    frames_->run(0.5);
    EXPECT_FALSE(panel->isSwitching());
    EXPECT_EQ(panel->toolArea()->geometry().top(), int(panel->toolAreaRect().top()));

    // The button of the tool on show stores it again.
    notchStores.settings.setLastTool(ToolID::home);
    QuorvelTest::UserInput::click(panel->dock()->iconFor(ToolID::timers));
    EXPECT_EQ(notchStores.settings.lastTool(), ToolID::timers);
}

TEST_F(OpenPanelTest, AToolChosenElsewhereMovesTheSelection) {
    state().setTool(ToolID::weather); // a Home card, an alert, …
    EXPECT_EQ(panel->dock()->selected(), ToolID::weather);
    EXPECT_EQ(panel->header()->title()->tool(), ToolID::weather);
    notchStores.settings.setHidden({ToolID::weather});
    EXPECT_FALSE(panel->dock()->selectionCentre()) << "no button, no circle";
}

TEST_F(OpenPanelTest, PinGlyphAndColourFollowThePin) {
    state().setTool(ToolID::timers);
    IconButton* pin = panel->header()->pinButton();
    EXPECT_EQ(pin->symbol(), Symbol("pin"));
    QuorvelTest::UserInput::click(pin);
    EXPECT_TRUE(state().pinned());
    pin = panel->header()->pinButton();
    EXPECT_EQ(pin->symbol(), Symbol("pin.fill"));
    EXPECT_EQ(pin->toolTip(), "Keep open");
    QuorvelTest::UserInput::click(pin);
    EXPECT_FALSE(state().pinned());
    EXPECT_EQ(panel->header()->pinButton()->symbol(), Symbol("pin"));
}

TEST_F(OpenPanelTest, CloseButtonClosesAndUnpins) {
    state().setPinned(true);
    QuorvelTest::UserInput::click(panel->header()->closeButton());
    EXPECT_FALSE(state().open());
    EXPECT_FALSE(state().pinned());
}

TEST_F(OpenPanelTest, SettingsButtonClosesTheNotchThenOpensGeneral) {
    state().setTool(ToolID::stocks);
    QuorvelTest::UserInput::click(panel->header()->settingsButton());
    EXPECT_FALSE(state().open());
    EXPECT_EQ(settingsOpened, std::vector<SettingsTab>{SettingsTab::general});
}

TEST_F(OpenPanelTest, PlusButtonOpensTheToolsPage) {
    QuorvelTest::UserInput::click(panel->dock()->plusButton());
    EXPECT_FALSE(state().open());
    EXPECT_EQ(settingsOpened, std::vector<SettingsTab>{SettingsTab::tools});
}

TEST_F(OpenPanelTest, FlashShowsAsAPillRightOfTheTitle) {
    live.showFlash("Copied");
    EXPECT_EQ(panel->header()->title()->flash(), std::optional<QString>("Copied"));
    frames_->run(1);
    EXPECT_NEAR(panel->header()->title()->pillAmount(), 1, 0.02);
    clock->advance(1.5);
    EXPECT_FALSE(panel->header()->title()->flash());
    frames_->run(1);
    EXPECT_NEAR(panel->header()->title()->pillAmount(), 0, 0.02);
}

// Opened from the keyboard, the panel's window takes the keys: they start
// on the selected tool's dock button, the arrows walk the dock, Space
// switches the tool and leaves the keyboard on the dock, and Tab goes
// through the shown tool to the header's buttons and round to the dock.
TEST_F(OpenPanelTest, KeyboardStartsOnTheDockSwitchesToolsAndGoesRoundThePanel) {
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    Dock* dock = panel->dock();
    ASSERT_EQ(panel->focusWidget(), dock->iconFor(ToolID::home));
    EXPECT_TRUE(dock->iconFor(ToolID::home)->hasFocus());
    EXPECT_EQ(dock->focusedButton(), dock->iconFor(ToolID::home));

    const auto& tools = dock->tools();
    const auto timers = std::find(tools.begin(), tools.end(), ToolID::timers) - tools.begin();
    for (int i = 0; i < timers; ++i)
        QuorvelTest::UserInput::key(panel.get(), Qt::Key_Right);
    EXPECT_EQ(dock->focusedButton(), dock->iconFor(ToolID::timers));
    EXPECT_EQ(state().tool(), ToolID::home) << "walking the dock switches nothing";
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Space);
    EXPECT_EQ(state().tool(), ToolID::timers);
    EXPECT_EQ(notchStores.settings.lastTool(), ToolID::timers);
    EXPECT_EQ(dock->focusedButton(), dock->iconFor(ToolID::timers)) << "the keyboard stays on the dock";

    // The ends hold; Home and End jump; Return presses too.
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Home);
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Left);
    EXPECT_EQ(dock->focusedButton(), dock->iconFor(ToolID::home));
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_End);
    EXPECT_EQ(dock->focusedButton(), dock->plusButton());
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Right);
    EXPECT_EQ(dock->focusedButton(), dock->plusButton());
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Left);
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Return);
    EXPECT_EQ(state().tool(), tools.back());

    // Tab: one stop for the dock, the tool's controls, then pin, settings
    // and close, and round to the dock; Shift+Tab walks back.
    state().setTool(ToolID::timers);
    frames_->run(1);
    const QList<QWidget*> chain = panel->keyboardChain()->stops();
    ASSERT_EQ(chain.size(), 7);
    EXPECT_EQ(chain.front(), dock->focusedButton());
    EXPECT_TRUE(panel->toolArea()->isAncestorOf(chain[1])) << "the tool's first control follows the dock";
    EXPECT_EQ(chain[chain.size() - 3], panel->header()->pinButton());
    EXPECT_EQ(chain.back(), panel->header()->closeButton());
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QuorvelTest::UserInput::key(panel.get(), Qt::Key_Tab);
        EXPECT_EQ(panel->focusWidget(), chain[i]) << "stop " << i;
    }
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Tab);
    EXPECT_EQ(dock->focusedButton(), dock->iconFor(ToolID::timers)) << "round to the shown tool's button";
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(panel->focusWidget(), panel->header()->closeButton());
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Tab, Qt::ShiftModifier);
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(panel->focusWidget(), panel->header()->pinButton());
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Space);
    EXPECT_TRUE(state().pinned());
    EXPECT_EQ(panel->focusWidget(), panel->header()->pinButton()) << "the pin keeps the keyboard as it flips";
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Tab);
    EXPECT_EQ(panel->focusWidget(), panel->header()->settingsButton());
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Space);
    EXPECT_EQ(settingsOpened, std::vector{SettingsTab::general});
}

// The ring shows where the keyboard is, in the panel's own white, only
// while the window has the keyboard and the keyboard is in use: a pointer
// press hides it, Tab brings it back.
TEST_F(OpenPanelTest, FocusRingShowsWhileTheKeyboardIsInUse) {
    Dock* dock = panel->dock();
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    frames_->run(1);
    const QRect ringArea = dock->iconFor(ToolID::home)->geometry().adjusted(-3, -3, 3, 3);
    const auto picture = [&] { return dock->grab(ringArea).toImage(); };
    // Left of the button's circle the ring's edge turns light.
    const auto lightest = [&](const QImage& image) {
        int most = 0;
        for (int x = 0; x < 3; ++x)
            most = std::max(most, qGray(image.pixel(x, image.height() / 2)));
        return most;
    };
    const QImage bare = picture();
    EXPECT_EQ(dock->focusedButton(), nullptr);

    // Opened from the keyboard: the keyboard is in use.
    FocusVisible::setOn(true);
    EXPECT_EQ(lightest(picture()), lightest(bare)) << "no ring while another window has the keyboard";
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    ASSERT_EQ(dock->focusedButton(), dock->iconFor(ToolID::home));
    EXPECT_GT(lightest(picture()), lightest(bare) + 40);

    // The user goes back to the pointer: the ring goes, the focus stays.
    QuorvelTest::UserInput::clickAt(panel.get(), QPoint(panel->width() / 2, panel->header()->height() + 60));
    EXPECT_EQ(dock->focusedButton(), dock->iconFor(ToolID::home));
    EXPECT_EQ(lightest(picture()), lightest(bare)) << "the ring stays after a pointer press";
    // A Space then only shows where the keyboard is: on another tool's
    // button, the tool shown stays.
    const auto& tools = dock->tools();
    ASSERT_GE(tools.size(), 2u);
    QWidget* next = dock->iconFor(tools[1] == ToolID::home ? tools[0] : tools[1]);
    const QRect nextArea = next->geometry().adjusted(-3, -3, 3, 3);
    const QImage nextBare = dock->grab(nextArea).toImage();
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Right);
    ASSERT_EQ(dock->focusedButton(), next);
    QuorvelTest::UserInput::clickAt(panel.get(), QPoint(panel->width() / 2, panel->header()->height() + 60));
    EXPECT_LT(QuorvelTest::largestChannelDifference(dock->grab(nextArea).toImage(), nextBare), 40)
        << "the ring stayed";
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Space);
    EXPECT_EQ(state().tool(), ToolID::home) << "a Space on a button the user cannot see switched tools";
    EXPECT_GT(QuorvelTest::largestChannelDifference(dock->grab(nextArea).toImage(), nextBare), 40)
        << "the ring shows again";
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Left);
    ASSERT_EQ(dock->focusedButton(), dock->iconFor(ToolID::home));

    // Pointer again, then Tab and Shift+Tab: the ring comes back with the key.
    QuorvelTest::UserInput::clickAt(panel.get(), QPoint(panel->width() / 2, panel->header()->height() + 60));
    EXPECT_EQ(lightest(picture()), lightest(bare));
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Tab);
    QuorvelTest::UserInput::key(panel.get(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(dock->focusedButton(), dock->iconFor(ToolID::home));
    EXPECT_GT(lightest(picture()), lightest(bare) + 40);
}
