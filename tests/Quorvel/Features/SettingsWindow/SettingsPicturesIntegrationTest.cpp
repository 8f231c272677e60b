// Every page of the settings window, light and dark, as its window shows
// on the X display, checked against the reviewed pictures in
// tests/references/ (see tests/support/ReferencePicture.h).
#include "Quorvel/Features/SettingsWindow/SettingsPalette.h"
#include "Quorvel/Features/SettingsWindow/SettingsView.h"
#include "Quorvel/Platform/X11/X11Window.h"
#include "SettingsFixture.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/SessionPromise.h"
#include "tests/support/WindowPicture.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::SettingsTab;

namespace {

using SettingsPicturesIntegration = SettingsFixture;

// The router, the window and the view are built anew for each appearance, while the setting itself
// is shared and so has to be set before the view is made.
TEST_F(SettingsPicturesIntegration, EveryPageInLightAndDark) {
    QUORVEL_NEEDS(X11::available(), "display");
    const QuorvelTest::StillCaret stillCaret;
    for (bool dark : {false, true}) {
        SettingsAppearance::shared().setDark(dark);
        SettingsRouter router;
        QWidget window;
        // Without a frame the window manager adds no title bar or border to the window.
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setPalette(SettingsPalette::widgetPalette(dark));
        auto* view = new SettingsView(router, services(), &window);
        window.setGeometry(40, 40, 860, 640);
        view->resize(860, 640);
        window.show();
        // The picture comes from the display, so the window must really be on it first; after 15
        // seconds without that the test ends.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 15000));
        for (SettingsTab tab : QuorvelKit::kSettingsTabs) {
            router.setTab(tab);
            // Lets the repaint that the page change queued happen before the picture is taken.
            QCoreApplication::processEvents();
            const QString name = QStringLiteral("settings/") +
                                 QString::fromUtf8(QuorvelKit::raw(tab).data()) + (dark ? "-dark" : "-light");
            const std::string failure =
                QuorvelTest::compareWithReference(QuorvelTest::windowOnScreen(window), name);
            // An empty string means the pictures agree. A mismatch is noted and the loop goes on,
            // so one run reports all differing pages.
            EXPECT_TRUE(failure.empty()) << name.toStdString() << ": " << failure;
        }
    }
}

} // namespace
