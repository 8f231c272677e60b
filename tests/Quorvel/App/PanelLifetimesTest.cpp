// The open notch with the application's tools in its window, driven by a
// user's clicks and keys: a control whose action switches the tool, closes
// the panel or removes the control itself must find its own view still
// there when its handler goes on, and a menu must never keep a handler on
// the stack while the panel it came from goes away. Freed memory reads as
// garbage under MALLOC_PERTURB_ and stops the sanitizer build, so a
// regression here ends the test process.
#include "Quorvel/App/AppStores.h"
#include "Quorvel/App/ToolList.h"
#include "Quorvel/Features/SettingsWindow/SettingsPanes.h"
#include "Quorvel/Features/SettingsWindow/SettingsView.h"
#include "Quorvel/Features/SettingsWindow/SettingsWindowController.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/NotchRootView.h"
#include "Quorvel/Shell/Panel/Dock.h"
#include "Quorvel/Shell/Panel/OpenPanel.h"
#include "Quorvel/Shell/Panel/PanelHeader.h"
#include "Quorvel/Shell/Panel/ToolContent.h"
#include "Quorvel/Tools/Converter/ConverterTool.h"
#include "Quorvel/Tools/Home/HomeTool.h"
#include "Quorvel/Tools/Shelf/ShelfStore.h"
#include "Quorvel/Tools/Shelf/ShelfTool.h"
#include "Quorvel/Tools/System/KeepAwakeControl.h"
#include "tests/support/FakeNotchPlatform.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/TestAppSettings.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::ToolID;
namespace UserInput = QuorvelTest::UserInput;

namespace {

// The fake desktop, but with the notch's real window on the offscreen
// screen, and Escape typed into any of the application's windows handed to
// the controller, as the desktop platform does.
class EscapingPlatform : public WindowedPlatform {
public:
    void start(Handlers h) override {
        WindowedPlatform::start(std::move(h));
        escape_.platform = this;
        qApp->installEventFilter(&escape_);
    }

private:
    struct EscapeFilter : QObject {
        EscapingPlatform* platform = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::KeyPress || !watched->isWindowType()) return false;
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
            return platform->handlers.escape && platform->handlers.escape();
        }
    } escape_;
};

class PanelLifetimesTest : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        own.settings.setOpenMode(QuorvelKit::OpenMode::click);
        stores = std::make_unique<AppStores>(own.defaults, live, own.settings);
        auto owned = std::make_unique<EscapingPlatform>();
        platform = owned.get();
        controller = std::make_unique<NotchController>(
            std::move(owned),
            NotchController::Stores{stores->settings, live, stores->tools(), stores->ears()});
        OpenPanel::install();
        installTools(*stores, *controller);
        controller->start();
        ASSERT_NE(platform->window(), nullptr);
    }
    void TearDown() override {
        controller.reset();
        stores.reset();
        MotionFixture::TearDown();
    }

public:
    NotchState& state() { return controller->state(); }
    QWidget* window() { return platform->window(); }
    // The panel on `tool`, open and at rest, the pointer over it.
    void openOn(ToolID tool) {
        state().setTool(tool);
        controller->setOpen(true);
        settle();
    }
    // Animations run out and what was posted is handled (deferred deletes
    // among it).
    void settle() {
        for (int i = 0; i < 3; ++i) {
            frames_->run(1.0);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }
    // The first visible widget of type W in the window (not every view
    // class has a meta-object of its own, so not findChild).
    template <typename W> W* shown() {
        for (QWidget* w : window()->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<W*>(w); found && found->isVisible()) return found;
        return nullptr;
    }
    // Runs `act` once a menu is up, from inside whatever loop is then
    // running (a menu's own, when it has one).
    void whenMenuShows(std::function<void(QMenu*)> act) {
        auto* poll = new QTimer(window());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            act(menu);
        });
        poll->start();
    }
    // Waits for the menu that whenMenuShows() acted on to be gone.
    bool menuGone() {
        return QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 3000);
    }

protected:
    TestAppSettings own;
    LiveStatus live;
    std::unique_ptr<AppStores> stores;
    EscapingPlatform* platform = nullptr;
    std::unique_ptr<NotchController> controller;
};

} // namespace

// A tap on a Home card switches to the card's tool: the switch replaces the
// Home view while the card's handler still runs in it.
TEST_F(PanelLifetimesTest, AHomeCardThatSwitchesTheToolOutlivesItsOwnTap) {
    stores->settings.setHomeWidgets({QuorvelKit::HomeWidget::revenue, QuorvelKit::HomeWidget::system});
    openOn(ToolID::home);
    auto* home = shown<HomeTool>();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->cards().size(), 2u);
    QPointer<HomeTool> oldHome(home);
    UserInput::click(home->cards()[0]);
    EXPECT_EQ(state().tool(), ToolID::sales);
    EXPECT_TRUE(state().open());
    settle();
    EXPECT_TRUE(oldHome.isNull()) << "the old view goes once the tap has returned";
    auto* host = shown<ToolContentHost>();
    ASSERT_NE(host, nullptr);
    EXPECT_NE(host->current(), nullptr);
    EXPECT_EQ(shown<HomeTool>(), nullptr);
}

// The header's pin rebuilds itself from its own click.
TEST_F(PanelLifetimesTest, ThePinRebuildsItselfFromItsOwnClick) {
    openOn(ToolID::todos);
    auto* header = shown<PanelHeader>();
    ASSERT_NE(header, nullptr);
    for (bool pinned : {true, false}) {
        auto* pin = header->findChild<QWidget*>(QStringLiteral("HeaderPin"));
        for (QWidget* p : header->findChildren<QWidget*>(QStringLiteral("HeaderPin")))
            if (p->isVisible()) pin = p;
        ASSERT_NE(pin, nullptr);
        UserInput::click(pin);
        EXPECT_EQ(state().pinned(), pinned);
        settle();
    }
}

// "Reset…" asks over the settings window. With the question open, the
// dock's "Pick tools" turns the window to Tools and the General page goes:
// its question goes with it, so no button is left that closes without
// resetting.
TEST_F(PanelLifetimesTest, AResetQuestionClosesWithItsPageWhenTheDockTurnsTheSettingsWindow) {
    SettingsServices services;
    services.settings = &stores->settings;
    SettingsWindowController settingsWindow(services);
    SettingsRoute::setOpener(
        [&settingsWindow](SettingsTab tab, const QString& section) { settingsWindow.show(tab, section); });
    stores->settings.setTheme(QuorvelKit::ThemeStyle::minimal);
    settingsWindow.show(SettingsTab::general);
    settle();
    auto* general = qobject_cast<GeneralPane*>(settingsWindow.view()->page());
    ASSERT_NE(general, nullptr);
    for (QWidget* w = general->resetButton(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) scroll->ensureWidgetVisible(general->resetButton());
    UserInput::click(general->resetButton());
    QPointer<QMessageBox> question = general->confirmation();
    ASSERT_TRUE(question);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(question));

    openOn(ToolID::todos);
    auto* dock = shown<Dock>();
    ASSERT_NE(dock, nullptr);
    UserInput::click(dock->plusButton());
    settle();
    EXPECT_EQ(settingsWindow.currentTab(), SettingsTab::tools);
    EXPECT_TRUE(!question || !question->isVisible()) << "the reset question outlived its page";
    settle();
    EXPECT_TRUE(question.isNull());
    EXPECT_EQ(stores->settings.theme(), QuorvelKit::ThemeStyle::minimal);
    SettingsRoute::setOpener(nullptr);
    settingsWindow.destroyWindow();
}

// The panel's menus: the unit menu of the converter, the keep awake menu
// of the system tool and a shelf tile's menu.
struct MenuOpener {
    const char* name;
    ToolID tool;
    // The control that opens the menu, in the open panel.
    std::function<QWidget*(PanelLifetimesTest&)> control;
    Qt::MouseButton button;
};

void PrintTo(const MenuOpener& opener, std::ostream* out) {
    *out << opener.name;
}

class PanelMenuTest : public PanelLifetimesTest, public ::testing::WithParamInterface<MenuOpener> {};

// A menu of the panel that is up while the panel goes: Escape typed into
// the menu, the hot key, or the pointer leaving the panel in hover mode.
// Escape closes the menu alone, as in any menu; the hot key closes the
// panel and the menu with it; the pointer leaving closes the panel once the
// menu is gone. The control the menu came from never runs on after the
// panel went.
TEST_P(PanelMenuTest, NeverOutlivesThePanelItCameFrom) {
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    QFile file(files.filePath(QStringLiteral("report.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("figures");
    file.close();
    stores->shelf().addFiles({file.fileName()});

    const MenuOpener& o = GetParam();
    enum class Ending { escape, hotKey, pointerLeaves };
    for (const Ending ending : {Ending::escape, Ending::hotKey, Ending::pointerLeaves}) {
        SCOPED_TRACE(ending == Ending::escape   ? "Escape"
                     : ending == Ending::hotKey ? "the hot key"
                                                : "leaving");
        const bool hover = ending == Ending::pointerLeaves;
        stores->settings.setOpenMode(hover ? QuorvelKit::OpenMode::hover : QuorvelKit::OpenMode::click);
        const QuorvelKit::Rect panel = controller->panelRect();
        platform->pointerAt = {panel.midX(), panel.midY()};
        openOn(o.tool);
        // The shelf's store copies the file on its own thread.
        QWidget* control = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                frames_->run(0.1);
                return (control = o.control(*this)) != nullptr;
            },
            5000));
        bool menuCame = false;
        whenMenuShows([&, ending](QMenu* menu) {
            menuCame = true;
            if (ending == Ending::escape) {
                UserInput::key(menu, Qt::Key_Escape);
            } else if (ending == Ending::hotKey) {
                controller->toggle(); // the hot key, while the menu is up
            } else {
                // Out of the panel (onto the desktop); the user gives up
                // on the menu once the panel's close delay has passed.
                platform->pointerAt = {100, 100};
                controller->handlePointerEvent(PointerEvent::moved);
                const int later = int(NotchController::kCloseDelay * 1000) + 200;
                QTimer::singleShot(later, menu, [menu] { UserInput::key(menu, Qt::Key_Escape); });
            }
        });
        UserInput::click(control, o.button);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menuCame; }, 3000)) << "no menu came";
        EXPECT_TRUE(menuGone());
        if (hover) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !state().open(); }, 3000))
                << "the panel closes once the menu is gone";
        }
        settle();
        if (ending == Ending::escape) {
            // Escape closed the menu alone; the next one closes the panel.
            EXPECT_TRUE(state().open());
            UserInput::key(window(), Qt::Key_Escape);
        }
        EXPECT_FALSE(state().open());
        settle();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Menus, PanelMenuTest,
    ::testing::Values(
        MenuOpener{"ConverterUnit", ToolID::converter,
                   [](PanelLifetimesTest& t) -> QWidget* {
                       auto* tool = t.shown<ConverterTool>();
                       return tool ? tool->fromMenu() : nullptr;
                   },
                   Qt::LeftButton},
        MenuOpener{"KeepAwake", ToolID::system,
                   [](PanelLifetimesTest& t) -> QWidget* { return t.shown<KeepAwakeControl>(); },
                   Qt::LeftButton},
        MenuOpener{"ShelfTile", ToolID::shelf,
                   [](PanelLifetimesTest& t) -> QWidget* { return t.shown<ShelfTile>(); }, Qt::RightButton}),
    [](const ::testing::TestParamInfo<MenuOpener>& info) { return std::string(info.param.name); });
