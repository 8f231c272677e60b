/*
 * Covers the tray menu from its title functions up to the tray icon. The static functions turn
 * plain state into a title and an enabled flag; the menu applies them to its actions and
 * recomputes the keep-awake title when aboutToShow fires. Work is passed in as callbacks, so the
 * tests trigger actions or emit Qt signals by hand and count the calls, with no menu ever popped
 * up. The updater tested here can never check, which keeps its menu item dimmed.
 */
#include "Quorvel/Shell/AppUpdater.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Shell/StatusMenu.h"
#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::Date;
using Item = StatusMenu::Item;

TEST(StatusMenu, TurnOffTitles) {
    const Date now = Date::fromUnix(1'700'000'000);
    struct Case {
        bool active;
        std::optional<double> endsIn; // seconds from now
        Item item;
    };
    // The enabled flag follows the active flag alone, while the title depends on the end time
    // alone. No end time gives the bare title. Otherwise the time left is shown, and half a second
    // short of two hours still reads 2h rather than 1h 59m, so a choice just made does not look
    // shortened. Thirty seconds gives <1m, and zero or less gives Off.
    const Case cases[] = {
        {false, std::nullopt, {"Turn Off", false}},       // off: dimmed
        {true, std::nullopt, {"Turn Off", true}},         // "Until turned off"
        {true, 2 * 3600.0, {"Turn Off (2h left)", true}}, // "2 hours" just chosen
        {true, 2 * 3600.0 - 0.5, {"Turn Off (2h left)", true}},
        {true, 80 * 60.0, {"Turn Off (1h 20m left)", true}},
        {true, 30.0, {"Turn Off (<1m left)", true}},
        {true, 0.0, {"Turn Off (Off)", true}}, // end time reached
        {false, -10.0, {"Turn Off (Off)", false}},
    };
    for (const auto& c : cases) {
        std::optional<Date> endsAt;
        if (c.endsIn) endsAt = now.adding(*c.endsIn);
        EXPECT_EQ(StatusMenu::turnOffItem(c.active, endsAt, now), c.item)
            << c.item.title.toStdString() << " " << c.active;
    }
}

TEST(StatusMenu, UpdateItemTitles) {
    // The first argument picks the title and the second the enabled flag; the four combinations
    // show that neither affects the other.
    EXPECT_EQ(StatusMenu::updateItem(false, false), (Item{"Check for Updates…", false}));
    EXPECT_EQ(StatusMenu::updateItem(false, true), (Item{"Check for Updates…", true}));
    EXPECT_EQ(StatusMenu::updateItem(true, true), (Item{"Update Available…", true}));
    EXPECT_EQ(StatusMenu::updateItem(true, false), (Item{"Update Available…", false}));
}

TEST(StatusMenu, ItemsInOrderWithTheirActions) {
    int opened = 0, settings = 0, quits = 0, shown = 0;
    AppUpdater updater;
    // The callbacks are matched by position, so reordering the fields of the struct would silently
    // cross them. The second one belongs to the opening of the menu, not to an item, and the last,
    // for clicks on the tray icon, is left empty.
    StatusMenu menu({[&] { ++opened; }, [&] { ++shown; }, [&] { ++settings; }, [&] { ++quits; }, {}},
                    updater);
    QStringList titles;
    for (QAction* a : menu.menu()->actions())
        titles << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(titles, (QStringList{"Open Quorvel", "Keep Awake", "-", "Settings…", "Check for Updates…", "-",
                                   "Quit Quorvel"}));
    EXPECT_EQ(menu.action("openSettings")->shortcut(), QKeySequence("Ctrl+,"));
    EXPECT_EQ(menu.action("quit")->shortcut(), QKeySequence("Ctrl+Q"));

    menu.action("openNotch")->trigger();
    menu.action("openSettings")->trigger();
    menu.action("quit")->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(quits, 1);

    // Emitting the signal directly stands for opening the menu, which would otherwise need a popup
    // on screen.
    Q_EMIT menu.menu()->aboutToShow();
    EXPECT_EQ(shown, 1);
}

TEST(StatusMenu, KeepAwakeItemsAreDimmedUntilTheServiceExists) {
    AppUpdater updater;
    // Empty callbacks are allowed as long as nothing needs them, and without setKeepAwake every
    // entry of the submenu stays disabled.
    StatusMenu menu({}, updater);
    auto* sub = menu.menu()->findChild<QMenu*>("keepAwakeMenu");
    ASSERT_TRUE(sub);
    QStringList titles;
    for (QAction* a : sub->actions()) {
        titles << (a->isSeparator() ? "-" : a->text());
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
    }
    EXPECT_EQ(titles, (QStringList{"30 minutes", "1 hour", "2 hours", "Until turned off", "-", "Turn Off"}));
    // Nothing on Linux can check for updates: the item stays dimmed.
    EXPECT_FALSE(menu.action("checkForUpdates")->isEnabled());
    EXPECT_EQ(menu.action("checkForUpdates")->text(), "Check for Updates…");
}

// Plays the keep-awake service with local variables. The menu asks for active and endsAt through
// the first two callbacks and changes them through the last two, so it has to query them again on
// each opening to show a fresh title.
TEST(StatusMenu, KeepAwakeTitlesAreRecomputedWhenTheMenuOpens) {
    auto clock = std::make_shared<VirtualClock>();
    Clock::install(clock);
    bool active = false;
    std::optional<Date> endsAt;
    std::vector<int> started;
    int stopped = 0;
    AppUpdater updater;
    StatusMenu menu({}, updater);
    menu.setKeepAwake({[&] { return active; }, [&] { return endsAt; },
                       [&](int option) {
                           started.push_back(option);
                           active = true;
                           // Options are numbered in menu order from 0. Number 3 has no end time
                           // and number 2 lasts 7200 seconds; the test triggers just these two.
                           endsAt = option == 3
                                        ? std::nullopt
                                        : std::optional(clock->now().adding(option == 2 ? 7200 : 1800));
                       },
                       [&] {
                           ++stopped;
                           active = false;
                           endsAt.reset();
                       }});
    auto* off = menu.action("keepAwakeOff");
    // Once the service is set, the durations can be chosen at once, but Turn Off waits for an
    // active session.
    EXPECT_FALSE(off->isEnabled());
    EXPECT_TRUE(menu.action("keepAwake2")->isEnabled());

    menu.action("keepAwake2")->trigger(); // "2 hours"
    EXPECT_EQ(started, std::vector<int>{2});
    // Nothing changes while the menu stays closed.
    EXPECT_EQ(off->text(), "Turn Off");
    Q_EMIT menu.menu()->aboutToShow();
    EXPECT_EQ(off->text(), "Turn Off (2h left)");
    EXPECT_TRUE(off->isEnabled());
    // Two hours less 40 minutes leaves 80 minutes, shown as 1h 20m.
    clock->advance(40 * 60);
    Q_EMIT menu.menu()->aboutToShow();
    EXPECT_EQ(off->text(), "Turn Off (1h 20m left)");

    // Chosen while the two-hour session still runs, this replaces its end time with none, so the
    // title loses its brackets but the item stays enabled.
    menu.action("keepAwake3")->trigger(); // "Until turned off"
    Q_EMIT menu.menu()->aboutToShow();
    EXPECT_EQ(off->text(), "Turn Off");
    EXPECT_TRUE(off->isEnabled());
    off->trigger();
    EXPECT_EQ(stopped, 1);
    // The stop callback has already run, but the item is dimmed only by this next opening.
    Q_EMIT menu.menu()->aboutToShow();
    EXPECT_FALSE(off->isEnabled());
    // The installed clock is global and would otherwise carry over into later tests.
    Clock::install(nullptr);
}

TEST(AppUpdater, CannotCheckAndNeverFindsAnUpdate) {
    AppUpdater updater;
    updater.start();
    // A second start is allowed and leaves the updater started.
    updater.start();
    EXPECT_TRUE(updater.started());
    EXPECT_FALSE(updater.canCheck());
    EXPECT_FALSE(updater.updateWaiting());
    updater.checkForUpdates(); // does nothing, changes nothing
    updater.setAutomaticallyChecks(true);
    // The setter accepts true without keeping it, so the getter still answers false.
    EXPECT_FALSE(updater.automaticallyChecks());
    EXPECT_FALSE(updater.updateWaiting());
}

TEST(StatusMenu, TrayItemHasItsSymbolAndName) {
    AppUpdater updater;
    StatusMenu menu({}, updater);
    menu.show();
    ASSERT_TRUE(menu.trayIcon());
    EXPECT_FALSE(menu.trayIcon()->icon().isNull());
    EXPECT_EQ(menu.trayIcon()->toolTip(), "Quorvel");
    // The icon shares the one menu object, so titles refreshed on opening are the ones the tray
    // shows.
    EXPECT_EQ(menu.trayIcon()->contextMenu(), menu.menu());
}

TEST(StatusMenu, OnlyThePrimaryClickOfTheTrayItemActs) {
    // Separate counters show that a primary click runs the clicked callback and does not also open
    // the notch.
    int clicks = 0, opened = 0;
    StatusMenu::Actions actions;
    actions.openNotch = [&] { ++opened; };
    actions.clicked = [&] { ++clicks; };
    AppUpdater updater;
    StatusMenu menu(actions, updater);
    menu.show();
    QSystemTrayIcon* tray = menu.trayIcon();
    ASSERT_TRUE(tray);
    // The menu's own reason, the second half of a double click and the
    // middle button do nothing of their own.
    for (auto reason : {QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick,
                        QSystemTrayIcon::Unknown})
        Q_EMIT tray->activated(reason);
    EXPECT_EQ(clicks, 0);
    Q_EMIT tray->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(opened, 0);
}
