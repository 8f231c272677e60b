// Every onboarding step in each look and What's New, as their windows show
// on the X display, checked against the reviewed pictures in
// tests/references/ (see tests/support/ReferencePicture.h).
#include "FirstRunFixture.h"
#include "Quorvel/Platform/X11/X11Window.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/SessionPromise.h"
#include "tests/support/WindowPicture.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;
using namespace Quorvel::Testing;

namespace {

using FirstRunPicturesIntegration = FirstRunFixture;

// The window as the screen shows it, once the window manager has mapped it.
QImage shown(QWidget& window) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.windowHandle(), 15000));
    return QuorvelTest::windowOnScreen(window);
}

void expectReference(const QImage& picture, const QString& name) {
    const std::string failure = QuorvelTest::compareWithReference(picture, name);
    EXPECT_TRUE(failure.empty()) << name.toStdString() << ": " << failure;
}

TEST_F(FirstRunPicturesIntegration, EveryStepInEachLookAndWhatsNew) {
    QUORVEL_NEEDS(X11::available(), "display");
    const QuorvelTest::StillCaret stillCaret;
    hooks->claude = true;
    for (ThemeStyle style : QuorvelKit::kThemeStyles) {
        settings->setTheme(style);
        const auto steps = OnboardingStepViews::shown();
        for (int i = 0; i < int(steps.size()); ++i) {
            onboardingController.show(i);
            settle(2.5);
            const QString step =
                QString::fromUtf8(QuorvelKit::OnboardingSteps::title(steps[std::size_t(i)]).data())
                    .toLower()
                    .replace(' ', '-');
            expectReference(shown(*onboardingController.window()),
                            QString::fromUtf8(QuorvelKit::raw(style).data()) + "/onboarding-" + step);
        }
    }
    onboardingController.destroyWindow();
    whatsNewController.present({QuorvelKit::ReleaseNotes::all().front()});
    settle(2);
    expectReference(shown(*whatsNewController.window()),
                    QString::fromUtf8(QuorvelKit::raw(settings->theme()).data()) + "/whats-new");
}

} // namespace
