// Every page of the settings window, photographed in the light and the
// dark appearance for people to look at (build/tour/settings/).
#include "Quorvel/Features/SettingsWindow/SettingsPalette.h"
#include "Quorvel/Features/SettingsWindow/SettingsView.h"
#include "SettingsFixture.h"

#include <QDir>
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
        }
        router.setSearch("key");
        QCoreApplication::processEvents();
        window.grab().save(folder + (dark ? "/search-key-dark.png" : "/search-key-light.png"));
        router.setSearch("zebra");
        QCoreApplication::processEvents();
        window.grab().save(folder + (dark ? "/search-none-dark.png" : "/search-none-light.png"));
    }
    SettingsAppearance::shared().setDark(false);
}
