// Every page of the settings window, photographed in the light and the
// dark appearance for people to look at (build/tour/settings/).
#include "Quorvel/Features/SettingsWindow/SettingsPalette.h"
#include "Quorvel/Features/SettingsWindow/SettingsView.h"
#include "SettingsFixture.h"
#include "tests/support/Tour.h"

#include <QDir>
#include <cstdlib>
#include <QImage>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::SettingsTab;

using SettingsTourTest = SettingsFixture;

TEST_F(SettingsTourTest, EveryPageInLightAndDark) {
    const QString folder = QStringLiteral(QUORVEL_TOUR_DIR) + "/settings";
    QDir().mkpath(folder);
    for (bool dark : {false, true}) {
        SettingsAppearance::shared().setDark(dark);
        SettingsRouter router;
        QWidget window;
        window.setPalette(SettingsPalette::widgetPalette(dark));
        auto* view = new SettingsView(router, services(), &window);
        window.resize(860, 640);
        view->resize(860, 640);
        window.show();
        for (SettingsTab tab : QuorvelKit::kSettingsTabs) {
            router.setTab(tab);
            QCoreApplication::processEvents();
            const QImage shot = window.grab().toImage();
            const QString name = folder + "/" + QString::fromUtf8(QuorvelKit::raw(tab).data()) +
                                 (dark ? "-dark.png" : "-light.png");
            ASSERT_TRUE(shot.save(name)) << name.toStdString();
            // The window's background follows the appearance; the hero is dark in both.
            const QColor bg = shot.pixelColor(232 + 1 + 6, shot.height() - 6);
            EXPECT_EQ(bg.lightness() > 128, !dark) << name.toStdString();
            const QColor hero = shot.pixelColor(232 + 1 + 28 + 10, 30 + 120);
            EXPECT_LT(hero.lightness(), 140) << name.toStdString();
            // The page's hero names it (Halvo is never offered: its request
            // lands on General), and its entry in the list is the selected one.
            const SettingsTab shown = QuorvelKit::SettingsRouting::select(tab, true, tab).tab;
            const QString title = QString::fromUtf8(QuorvelKit::SettingsTabs::title(shown).data());
            Quorvel::Testing::expectShows(
                window,
                {"\n" + title + "\tselected\n",
                 "\n" + title + " " + QString::fromStdString(QuorvelKit::SettingsTabs::subtitle(shown)) +
                     "\t"},
                name);
        }
        router.setSearch("key");
        QCoreApplication::processEvents();
        ASSERT_TRUE(window.grab().save(folder + (dark ? "/search-key-dark.png" : "/search-key-light.png")));
        // Only the pages with a match for "key" stay in the list.
        Quorvel::Testing::expectShows(window, {"Clear search\t\nGeneral\t\nRevenue\t\nAbout\tselected\n"},
                                      "search-key");
        router.setSearch("zebra");
        QCoreApplication::processEvents();
        const QImage none = window.grab().toImage();
        ASSERT_TRUE(none.save(folder + (dark ? "/search-none-dark.png" : "/search-none-light.png")));
        // No page in the list, and the list says so: "No results for …" is
        // drawn under the search field.
        EXPECT_FALSE(Quorvel::Testing::shownTexts(window).contains("\nGeneral\t"));
        const QColor sidebar = none.pixelColor(5, 140);
        int ink = 0;
        for (int y = 140; y < 160; ++y)
            for (int x = 40; x < 190; ++x)
                if (std::abs(none.pixelColor(x, y).lightness() - sidebar.lightness()) > 40) ++ink;
        EXPECT_GT(ink, 40) << "no words where the list was";
    }
    SettingsAppearance::shared().setDark(false);
}
