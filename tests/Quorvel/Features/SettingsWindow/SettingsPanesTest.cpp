/*
 * Presses the settings pages' own switches, pickers, chips and rows, and checks that the page, the
 * live store and the stored values agree afterwards. A test usually sets the store, builds one
 * page from services(), shows it, acts on it and then compares settings or alerts with what the
 * page says. Changes run both ways: a press writes the store, and a change made in the store has
 * to show on a page that is already open. Where a value must outlast the run, reread() or open()
 * loads it again, because the live store would agree with itself even if nothing had been written.
 */
#include "Quorvel/Features/SettingsWindow/SettingsPanes.h"
#include "Quorvel/Features/SettingsWindow/ToolsPane.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/AppUpdater.h"
#include "SettingsFixture.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::ClosedStyle;
using QuorvelKit::HomeWidget;
using QuorvelKit::LimitAlertKind;
using QuorvelKit::OpenMode;
using QuorvelKit::PanelSize;
using QuorvelKit::ThemeStyle;
using QuorvelKit::ToolID;

using SettingsPanesTest = SettingsFixture;

// The login switch reports what autostart holds, not what was last asked for, so it goes through
// on, off and a failed on. The hero chip has to tell the same story at each stage checked.
TEST_F(SettingsPanesTest, GeneralSwitchesWriteTheStoreAndSurviveARestart) {
    GeneralPane pane(services());
    showOnScreen(pane);
    EXPECT_EQ(pane.hero()->chip()->text, "Opens when you start it");
    EXPECT_FALSE(pane.hero()->chip()->live);

    press(pane.hotkeySwitch());
    EXPECT_FALSE(settings->hotkeyOn());
    EXPECT_FALSE(reread()->hotkeyOn());

    press(pane.loginSwitch());
    EXPECT_TRUE(autostart->isEnabled());
    EXPECT_TRUE(pane.loginSwitch()->isChecked());
    EXPECT_EQ(pane.hero()->chip()->text, "Opens at login");
    EXPECT_TRUE(pane.hero()->chip()->live);

    // A login item that cannot be written: the switch shows the real state.
    press(pane.loginSwitch());
    // The press before this turned the login item off, so the next one tries to turn it on. A
    // folder cannot be made where a plain file of that name stands, so the write has to fail.
    QDir(dir.filePath("autostart")).removeRecursively();
    QFile blocker(dir.filePath("autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    press(pane.loginSwitch());
    EXPECT_FALSE(pane.loginSwitch()->isChecked());
    EXPECT_EQ(pane.hero()->chip()->text, "Opens when you start it");
}

// The values set here all differ from the defaults expected at the end, such as 15 seconds against
// 7 and minimal against neon, so a setting the reset skipped would show. They are spread over two
// stores, settings and alerts, and the reset has to reach both.
TEST_F(SettingsPanesTest, GeneralResetAsksFirstAndResetsCardSettingsToo) {
    settings->setTheme(ThemeStyle::minimal);
    settings->setHotkeyOn(false);
    alerts->setSound(false);
    alerts->setSeconds(15);
    alerts->setLimitAlerts(false);
    alerts->setLimitSteps({});
    alerts->saveLimitSteps();
    GeneralPane pane(services());
    showOnScreen(pane);

    press(pane.resetButton());
    ASSERT_TRUE(pane.confirmation());
    EXPECT_EQ(pane.confirmation()->text(), "Your tools, theme and notch settings go back to their defaults.");
    // The button is found by its label and stays null if no label matches, so the assertion stops
    // the test before a null button is pressed.
    QAbstractButton* cancel = nullptr;
    for (auto* b : pane.confirmation()->buttons())
        if (b->text() == "Cancel") cancel = b;
    ASSERT_TRUE(cancel);
    press(cancel);
    // One value from each store is enough to show that Cancel left both alone.
    EXPECT_EQ(settings->theme(), ThemeStyle::minimal);
    EXPECT_EQ(alerts->seconds(), 15);

    // The confirmation is asked for afresh, and its buttons are looked up again, because the
    // earlier pointers belong to the box that Cancel closed.
    press(pane.resetButton());
    ASSERT_TRUE(pane.confirmation());
    QAbstractButton* reset = nullptr;
    for (auto* b : pane.confirmation()->buttons())
        if (b->text() == "Reset All Settings") reset = b;
    ASSERT_TRUE(reset);
    press(reset);
    EXPECT_EQ(settings->theme(), ThemeStyle::neon);
    EXPECT_TRUE(settings->hotkeyOn());
    // The page was built while the hotkey was off, so this switch is right only if the open page
    // follows the reset.
    EXPECT_TRUE(pane.hotkeySwitch()->isChecked());
    open(); // a restart reads what was stored
    EXPECT_TRUE(alerts->sound());
    EXPECT_EQ(alerts->seconds(), 7);
    EXPECT_TRUE(alerts->limitAlerts());
    // The stored steps are compared as a list, so their order counts too: it is alphabetical, with
    // reset after reached.
    EXPECT_EQ(defaults->stringListValue("limitAlertSteps"),
              (QStringList{"critical", "reached", "reset", "warning"}));
}

// Return and Escape in the confirmation keep every setting: a reset only
// comes from pressing its own button.
TEST_F(SettingsPanesTest, GeneralResetConfirmationKeepsEverythingOnReturnAndEscape) {
    namespace Input = QuorvelTest::UserInput;
    settings->setTheme(ThemeStyle::minimal);
    settings->setHotkeyOn(false);
    alerts->setSeconds(15);
    // The file's bytes are taken after the three changes and before the page exists, so a write
    // caused by merely building or showing the page would be caught as well. An unreadable file
    // gives an empty array here.
    const QByteArray before = [&] {
        QFile f(defaultsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    GeneralPane pane(services());
    pane.resize(760, 2000);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(QTest::toString(key));
        // The page scrolls, so the button is brought into view first; otherwise the click could
        // miss it.
        pane.ensureWidgetVisible(pane.resetButton());
        Input::click(pane.resetButton());
        // The box may be deleted once it closes. QPointer turns null then, which lets the wait
        // below accept either a hidden box or a deleted one.
        QPointer<QMessageBox> box = pane.confirmation();
        ASSERT_TRUE(box);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        QAbstractButton* cancel = nullptr;
        for (auto* b : box->buttons())
            if (b->text() == "Cancel") cancel = b;
        // In a QMessageBox the default button answers Return and Enter, and the escape button
        // answers Escape. With Cancel in both roles none of the three keys can reach the reset
        // button.
        EXPECT_EQ(box->defaultButton(), cancel);
        EXPECT_EQ(box->escapeButton(), cancel);
        Input::key(box, key);
        QTRY_VERIFY(!box || !box->isVisible());
        EXPECT_EQ(settings->theme(), ThemeStyle::minimal);
        EXPECT_FALSE(settings->hotkeyOn());
        EXPECT_EQ(alerts->seconds(), 15);
        QFile f(defaultsPath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Comparing inside EXPECT_TRUE keeps a failure to one short message; EXPECT_EQ would print
        // the bytes of both files.
        EXPECT_TRUE(f.readAll() == before) << "the defaults file changed";
        // The page has to let go of this box before the next key is tried, or the next round could
        // pick up the old one.
        QTRY_VERIFY(!pane.confirmation());
    }
}

TEST_F(SettingsPanesTest, NotchControlsWriteTheStoreAndShowWhatTheyWrote) {
    NotchSettingsPane pane(services());
    showOnScreen(pane);
    EXPECT_EQ(pane.hero()->chip()->text, QString::fromUtf8("Hover \u00B7 150 ms"));
    EXPECT_EQ(pane.hoverText(), "150 ms");
    EXPECT_FALSE(pane.hoverRow()->isHidden());

    // On this two-part picker x = 120 falls on Click and x = 20 on Hover. The row is expected to
    // be hidden straight after the press, with no frames run, so this holds only while the row
    // leaves without its fade.
    press(pane.openMode(), QPoint(120, 10));
    EXPECT_EQ(settings->openMode(), OpenMode::click);
    EXPECT_TRUE(pane.hoverRow()->isHidden());
    EXPECT_EQ(pane.hero()->chip()->text, "Click to open");
    press(pane.openMode(), QPoint(20, 10));
    EXPECT_FALSE(pane.hoverRow()->isHidden());

    // The slider counts in milliseconds and the store in seconds, so 800 is stored as 0.8 while
    // the label and the chip both read 800 ms.
    pane.hoverSlider()->setValue(800);
    EXPECT_DOUBLE_EQ(settings->hoverDelay(), 0.8);
    EXPECT_EQ(pane.hoverText(), "800 ms");
    EXPECT_EQ(pane.hero()->chip()->text, QString::fromUtf8("Hover \u00B7 800 ms"));
    pane.hoverSlider()->setValue(5); // below the range: clamped by the slider
    // The slider starts at 50, so the 5 asked for becomes 50 and is stored as 0.05.
    EXPECT_DOUBLE_EQ(settings->hoverDelay(), 0.05);

    // QComboBox sends activated when a user picks an entry, not when code changes the index, so
    // emitting it stands in for a pick without opening the list. The number is the entry's place
    // counted from 0.
    Q_EMIT pane.panelSize()->activated(3);
    EXPECT_EQ(settings->panelSize(), PanelSize::large);
    Q_EMIT pane.display()->activated(2);
    EXPECT_EQ(settings->display(), QuorvelKit::DisplayChoice::mouse);

    EXPECT_FALSE(pane.agentRows()->isHidden());
    // Entry 2 takes the agent rows away and entry 1 brings them back. Entry 1 is picked last, so
    // agentLimit is the style the reread below must find.
    Q_EMIT pane.closedStyle()->activated(2);
    EXPECT_EQ(settings->closedStyle(), ClosedStyle::liveActivity);
    EXPECT_TRUE(pane.agentRows()->isHidden());
    Q_EMIT pane.closedStyle()->activated(1);
    EXPECT_FALSE(pane.agentRows()->isHidden());

    // The emoji with a variation selector is stored whole.
    press(pane.emojiButtons()[4]);
    // This emoji takes three UTF-16 units, a surrogate pair and then the selector, so code that
    // kept only the first character or two would fail here.
    EXPECT_EQ(settings->agentEmoji(), QString::fromUtf8("🕵️"));
    EXPECT_TRUE(pane.emojiButtons()[4]->isChecked());

    auto again = reread();
    EXPECT_EQ(again->panelSize(), PanelSize::large);
    EXPECT_EQ(again->closedStyle(), ClosedStyle::agentLimit);
    EXPECT_DOUBLE_EQ(again->hoverDelay(), 0.05);
    EXPECT_EQ(again->agentEmoji(), QString::fromUtf8("🕵️"));
}

// "Open the notch on" from the keyboard: Tab reaches it, the arrows pick
// Hover or Click and store the choice at once; the ends hold.
TEST_F(SettingsPanesTest, NotchOpeningPickerTakesTabAndArrows) {
    NotchSettingsPane pane(services());
    showOnScreen(pane);
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // window must be active before Tab is tried.
    pane.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    pane.setFocus();
    // The picker's exact place in the tab order is left open: up to ten Tabs may be needed, and
    // the loop stops as soon as the picker has the focus.
    for (int i = 0; i < 10 && QApplication::focusWidget() != pane.openMode(); ++i)
        QuorvelTest::UserInput::key(&pane, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), pane.openMode()) << "Tab never reached Open the notch on";
    EXPECT_EQ(pane.openMode()->accessibleDescription(), "Hover");

    struct Step {
        Qt::Key key;
        OpenMode mode;
    };
    // Right and Left are each sent twice: the second press must stay where it is, which shows that
    // the choice does not wrap round. End and Home then jump to the last and first choice.
    for (const Step& step : {Step{Qt::Key_Right, OpenMode::click}, Step{Qt::Key_Right, OpenMode::click},
                             Step{Qt::Key_Left, OpenMode::hover}, Step{Qt::Key_Left, OpenMode::hover},
                             Step{Qt::Key_End, OpenMode::click}, Step{Qt::Key_Home, OpenMode::hover}}) {
        QuorvelTest::UserInput::key(&pane, step.key);
        EXPECT_EQ(settings->openMode(), step.mode) << int(step.key);
        EXPECT_EQ(pane.hoverRow()->isHidden(), step.mode == OpenMode::click);
    }
    QuorvelTest::UserInput::key(&pane, Qt::Key_Right);
    EXPECT_EQ(pane.openMode()->accessibleDescription(), "Click");
    savePicture(pane.openMode()->grab().toImage(), "settings", "open-mode-keyboard");
    EXPECT_EQ(reread()->openMode(), OpenMode::click);
}

// The stored 3 seconds lie past the slider's top of 800 ms, so the page shows 800 ms. Setting the
// slider while the page loads must not be written back, or just opening the page would cut the
// user's delay to 0.8.
TEST_F(SettingsPanesTest, NotchPageClampsAStoredDelayOutsideTheSlider) {
    settings->setHoverDelay(3.0);
    NotchSettingsPane pane(services());
    EXPECT_EQ(pane.hoverText(), "800 ms");
    EXPECT_DOUBLE_EQ(settings->hoverDelay(), 3.0) << "showing does not write";
    // An emoji that none of the buttons offers must leave them all unchecked, and the page already
    // exists, so it has to follow the store.
    settings->setAgentEmoji("🦄");
    for (auto* b : pane.emojiButtons())
        EXPECT_FALSE(b->isChecked());
}

TEST_F(SettingsPanesTest, AppearanceCardsChooseTheLook) {
    bool opened = false;
    auto s = services();
    // The callback is replaced before the page is built from s, and it only records that the
    // button asked for the notch.
    s.openNotch = [&] { opened = true; };
    AppearancePane pane(s);
    showOnScreen(pane);
    // This has to stop the test when it fails, because the lines below index cards 0 and 2. Card 0
    // is minimal and card 2 is neon, the theme the test starts with.
    ASSERT_EQ(pane.cards().size(), 3);
    EXPECT_TRUE(pane.cards()[2]->isChecked());
    EXPECT_EQ(pane.hero()->chip()->text, "Neon theme");
    press(pane.cards()[0]);
    EXPECT_EQ(settings->theme(), ThemeStyle::minimal);
    EXPECT_TRUE(pane.cards()[0]->isChecked());
    EXPECT_FALSE(pane.cards()[2]->isChecked());
    EXPECT_EQ(pane.hero()->chip()->text, "Minimal theme");
    EXPECT_EQ(reread()->theme(), ThemeStyle::minimal);
    press(pane.openNotchButton());
    EXPECT_TRUE(opened);
}

TEST_F(SettingsPanesTest, ToolsHomeCardsKeepTheSixCardLimitAndTheLastCard) {
    ToolsPane pane(services());
    showOnScreen(pane);
    auto chip = [&](HomeWidget w) {
        for (auto* c : pane.chips())
            if (c->widget() == w) return c;
        // The cast gives both returns the same pointer type, which a lambda with a deduced return
        // type needs.
        return static_cast<SettingsWidgetChip*>(nullptr);
    };
    // The default cards already fill the six places and stocks is not among them, so its chip
    // starts out blocked.
    EXPECT_TRUE(chip(HomeWidget::stocks)->blocked());
    EXPECT_EQ(chip(HomeWidget::stocks)->toolTip(), "Home holds 6 cards. Remove one first.");
    EXPECT_FALSE(pane.useDefaultsButton()->isEnabled());
    // A press on a blocked chip is not lost: the list stays at six and the chip counts one
    // refusal.
    press(chip(HomeWidget::stocks));
    EXPECT_EQ(settings->homeWidgets().size(), 6u);
    EXPECT_EQ(chip(HomeWidget::stocks)->refusals(), 1);

    // Taking off the second card moves system from place 3 to 2 and frees a place. Stocks then
    // joins at the end, as number 6, rather than in the gap.
    press(chip(HomeWidget::aiUsage)); // second of six
    EXPECT_EQ(chip(HomeWidget::system)->position(), 2);
    EXPECT_FALSE(chip(HomeWidget::stocks)->blocked());
    press(chip(HomeWidget::stocks));
    EXPECT_EQ(chip(HomeWidget::stocks)->position(), 6);
    EXPECT_TRUE(pane.useDefaultsButton()->isEnabled());
    EXPECT_EQ(reread()->homeWidgets().back(), HomeWidget::stocks);

    press(pane.useDefaultsButton());
    EXPECT_EQ(settings->homeWidgets(), AppSettings::defaultHomeWidgets());

    // Home may not become empty, so pressing its only card leaves the list as it was.
    settings->setHomeWidgets({HomeWidget::weather});
    press(chip(HomeWidget::weather));
    EXPECT_EQ(settings->homeWidgets(), std::vector<HomeWidget>{HomeWidget::weather});
}

// A card list edited by hand that names cards twice: the footer counts the
// cards the chips show, and taking a card off takes it off Home.
TEST_F(SettingsPanesTest, ToolsCountsAHandRepeatedHomeCardOnce) {
    // The old store is let go before the file is replaced, and open() builds a new one from the
    // new contents. The block below closes the file, so its bytes are written out before open()
    // reads them.
    settings.reset();
    {
        QFile file(defaultsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Eight names with revenue and system given twice make six cards. The first mention sets
        // the place, so the second revenue takes none and nowPlaying, fifth in the file, becomes
        // card 4.
        file.write(R"({"homeWidgets": {"type": "array", "value": ["revenue", "aiUsage", "system", "revenue",
                      "nowPlaying", "today", "weather", "system"]}})");
    }
    open();
    ToolsPane pane(services());
    showOnScreen(pane);
    auto footer = [&] {
        for (auto* label : pane.findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral(" chosen."))) return label->text();
        return QString();
    };
    // Collects the chips that have a place on Home and sorts them by it, since the order of the
    // chips on the page need not be the order of the cards.
    auto lit = [&] {
        std::vector<std::pair<HomeWidget, int>> shown;
        for (auto* chip : pane.chips())
            if (chip->position()) shown.emplace_back(chip->widget(), *chip->position());
        std::sort(shown.begin(), shown.end(), [](auto a, auto b) { return a.second < b.second; });
        return shown;
    };
    EXPECT_TRUE(footer().endsWith(QStringLiteral(" 6 of 6 chosen.")));
    EXPECT_EQ(lit(), (std::vector<std::pair<HomeWidget, int>>{{HomeWidget::revenue, 1},
                                                              {HomeWidget::aiUsage, 2},
                                                              {HomeWidget::system, 3},
                                                              {HomeWidget::nowPlaying, 4},
                                                              {HomeWidget::today, 5},
                                                              {HomeWidget::weather, 6}}));
    // With six of six chosen, a chip is blocked exactly when it has no place of its own.
    for (auto* chip : pane.chips())
        EXPECT_EQ(chip->blocked(), !chip->position()) << QuorvelKit::raw(chip->widget());

    SettingsWidgetChip* revenue = nullptr;
    for (auto* chip : pane.chips())
        if (chip->widget() == HomeWidget::revenue) revenue = chip;
    ASSERT_TRUE(revenue);
    press(revenue);
    EXPECT_FALSE(revenue->position());
    EXPECT_TRUE(footer().endsWith(QStringLiteral(" 5 of 6 chosen.")));
    EXPECT_EQ(std::count(settings->homeWidgets().begin(), settings->homeWidgets().end(), HomeWidget::revenue),
              0);
    // Removing both mentions of revenue from the eight names would leave six. Five shows that the
    // second system is gone from the stored list too.
    EXPECT_EQ(reread()->homeWidgets().size(), 5u);
}

TEST_F(SettingsPanesTest, ToolsDockOrderHidingAndReset) {
    ToolsPane pane(services());
    showOnScreen(pane);
    EXPECT_EQ(pane.hero()->chip()->text, "19 of 19 on");
    EXPECT_FALSE(pane.resetOrderButton()->isEnabled());
    // This is a copy, so it still holds the starting order after the moves below.
    const auto order = settings->order();

    // Dragging the fifth row over the second.
    pane.setDragging(order[4]);
    // Entering a row moves the dragged one there at once, before the drag ends: the fifth row
    // takes index 1 and the row that was there slips to index 2.
    pane.dragEntered(order[1]);
    EXPECT_EQ(settings->order()[1], order[4]);
    EXPECT_EQ(settings->order()[2], order[1]);
    pane.setDragging(std::nullopt);
    EXPECT_EQ(reread()->order()[1], order[4]);

    // The menu of the first row: up and to the top are disabled.
    auto* first = pane.rows().front();
    EXPECT_FALSE(first->menuActions()[0]->isEnabled());
    EXPECT_TRUE(first->menuActions()[1]->isEnabled());
    first->menuActions()[4]->trigger(); // to the bottom
    EXPECT_EQ(settings->order().back(), ToolID::home);
    // The number acts as a place, not a distance: Home is last of 19, and five steps up would
    // leave it far from the front. A place below 0 counts as 0.
    pane.move(ToolID::home, -5);
    EXPECT_EQ(settings->order().front(), ToolID::home);

    // Hiding two tools; Home cannot be hidden.
    for (auto* row : pane.rows()) {
        if (row->tool() == ToolID::home) {
            EXPECT_FALSE(row->showSwitch()->isEnabled());
        }
        if (row->tool() == ToolID::mirror || row->tool() == ToolID::stocks) press(row->showSwitch());
    }
    EXPECT_EQ(settings->hidden(), (std::set<ToolID>{ToolID::mirror, ToolID::stocks}));
    // Hidden tools still count in the total, so hiding two turns 19 of 19 into 17 of 19.
    EXPECT_EQ(pane.hero()->chip()->text, "17 of 19 on");

    // This button brings back the hidden tools as well as the default order, and turns itself off
    // once there is nothing left to reset.
    press(pane.resetOrderButton());
    EXPECT_EQ(settings->order(), AppSettings::defaultOrder());
    EXPECT_TRUE(settings->hidden().empty());
    EXPECT_FALSE(pane.resetOrderButton()->isEnabled());
    auto again = reread();
    EXPECT_EQ(again->order(), AppSettings::defaultOrder());
    EXPECT_TRUE(again->hidden().empty());
}

// The dock order from the keyboard alone: Tab reaches a row, Alt+Up and
// Alt+Down move it a place (nothing past the ends), Alt+Home and Alt+End
// to the ends; the row keeps the keyboard as it moves.
TEST_F(SettingsPanesTest, ToolsDockRowsMoveByKeyboard) {
    ToolsPane pane(services());
    showOnScreen(pane);
    pane.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    const auto order = settings->order();
    SettingsToolOrderRow* first = pane.rows()[0];
    // The same row object is expected to hold the focus after each move, so a page that rebuilt
    // its rows on a change of order would fail here.
    SettingsToolOrderRow* second = pane.rows()[1];
    const ToolID tool = second->tool();
    first->setFocus(Qt::TabFocusReason);
    QuorvelTest::UserInput::key(&pane, Qt::Key_Tab); // Home's switch is off limits
    ASSERT_EQ(QApplication::focusWidget(), second);

    struct Step {
        Qt::Key key;
        int place;
    };
    const int last = int(order.size()) - 1;
    // The row starts at place 1. Up takes it to 0 and a second Up holds it there, Down returns it
    // to 1, End sends it to the last place where Down does nothing, and Home brings it to 0.
    for (const Step& step : {Step{Qt::Key_Up, 0}, Step{Qt::Key_Up, 0}, Step{Qt::Key_Down, 1},
                             Step{Qt::Key_End, last}, Step{Qt::Key_Down, last}, Step{Qt::Key_Home, 0}}) {
        QuorvelTest::UserInput::key(&pane, step.key, Qt::AltModifier);
        const auto& now = settings->order();
        ASSERT_EQ(now.size(), order.size());
        EXPECT_EQ(std::find(now.begin(), now.end(), tool) - now.begin(), step.place) << int(step.key);
        EXPECT_EQ(QApplication::focusWidget(), second);
    }
    EXPECT_EQ(reread()->order().front(), tool);
    savePicture(pane.rows()[0]->grab().toImage(), "settings", "dock-row-keyboard");
    // A bare arrow moves nothing.
    QuorvelTest::UserInput::key(&pane, Qt::Key_Down);
    EXPECT_EQ(settings->order().front(), tool);
}

// Three swings over a progress of 0 to 1 take a third each. The first peak comes a quarter of the
// way into the first swing, at 1/3 × 1/4 = 1/12, where the offset is 5; both ends are at rest.
TEST_F(SettingsPanesTest, ChipShakeSwingsThreeTimesAndRests) {
    EXPECT_NEAR(SettingsWidgetChip::shakeOffset(0), 0, 1e-9);
    EXPECT_NEAR(SettingsWidgetChip::shakeOffset(1), 0, 1e-9);
    EXPECT_NEAR(SettingsWidgetChip::shakeOffset(1.0 / 12), 5, 1e-9);
}

TEST_F(SettingsPanesTest, AboutSaysThisBuildDoesNotUpdateItself) {
    // The application's updater and none at all read the same.
    AppUpdater updater;
    for (AppUpdater* given : {&updater, static_cast<AppUpdater*>(nullptr)}) {
        SCOPED_TRACE(given ? "updater" : "none");
        auto s = services();
        s.version = "";
        s.updater = given;
        QUrl opened;
        // The link is caught in a variable, so the test can compare it without opening a browser.
        s.openUrl = [&](const QUrl& u) { opened = u; };
        AboutPane pane(s);
        showOnScreen(pane);
        EXPECT_EQ(pane.hero()->chip()->text, QString::fromUtf8("Version \u2013"));
        EXPECT_FALSE(pane.checkButton()->isEnabled());
        EXPECT_EQ(pane.checkButton()->text(), QString::fromUtf8("Check Now\u2026"));
        // The switch is enabled by force so that the press can reach it. Even then it must not
        // stay checked, nor turn on automatic checks in the updater.
        pane.automaticSwitch()->setEnabled(true);
        press(pane.automaticSwitch());
        EXPECT_FALSE(pane.automaticSwitch()->isChecked());
        EXPECT_FALSE(updater.automaticallyChecks());
        for (auto* b : pane.findChildren<QPushButton*>())
            if (b->text() == "Open") press(b);
        EXPECT_EQ(opened, QUrl("https://quorvel.app"));
    }
}

TEST_F(SettingsPanesTest, HalvoReadsTheKeyAwayFromTheMainThread) {
    auto s = services();
    // The loader may run on another thread, so it captures nothing and returns a fixed key.
    s.loadVoiceKey = [] { return std::optional<QString>("key"); };
    s.hasMicrophone = [] { return true; };
    HalvoPane pane(s);
    EXPECT_TRUE(pane.microphone());
    // The key arrives some time after the page is built. qWaitFor keeps the event loop running
    // while it waits, up to 2 seconds, so a result handed back to the main thread can be
    // delivered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane.hasKey(); }, 2000));
    // Having both a key and a microphone is not enough to make the chip live.
    EXPECT_FALSE(pane.hero()->chip()->live);
}
