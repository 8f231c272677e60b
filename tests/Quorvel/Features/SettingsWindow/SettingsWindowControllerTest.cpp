/*
 * Shows the shared settings window at one page after another, closes it in between, and checks the
 * title label the page carries.
 */
#include "Quorvel/Features/SettingsWindow/SettingsWindowController.h"
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Quorvel;

// The shared controller outlives the test, so the window is closed at the end and not destroyed.
TEST(SettingsWindowController, OneWindowSwitchedToTheAskedPage) {
    auto& controller = SettingsWindowController::shared();
    controller.show(SettingsTab::tools);
    QWidget* window = controller.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->findChild<QLabel*>("SettingsPageTitle")->text(), "Tools");

    window->close(); // closing hides; the next show brings the same window back
    controller.show(SettingsTab::general);
    EXPECT_EQ(controller.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(controller.currentTab(), SettingsTab::general);
    EXPECT_EQ(window->findChild<QLabel*>("SettingsPageTitle")->text(), "General");
    window->close();
}

// Ties each page's raw name to its title in page order. Halvo is in this table although the window
// does not offer it.
TEST(SettingsWindowController, PageNamesAndTitles) {
    QStringList titles;
    // The length is passed along, so the conversion does not depend on a terminating zero.
    for (auto tab : kSettingsTabs)
        titles << QString::fromUtf8(raw(tab).data(), int(raw(tab).size())) + "=" + title(tab);
    EXPECT_EQ(titles, (QStringList{"general=General", "notch=Notch", "appearance=Appearance", "tools=Tools",
                                   "agents=Agents", "halvo=Halvo", "revenue=Revenue", "about=About"}));
}
