// Every onboarding step in the three looks, with the welcome in both its
// forms, for people to look at (build/tour/first-run/).
#include "FirstRunFixture.h"

#include "Quorvel/Features/FirstRun/HalvoStep.h"
#include "Quorvel/Features/FirstRun/SetupSteps.h"
#include "Quorvel/Features/Voice/VoiceSettings.h"
#include "Quorvel/Features/FirstRun/WelcomeFilm.h"
#include "Quorvel/Features/FirstRun/WelcomeStep.h"

#include "tests/support/Tour.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::ThemeStyle;

namespace {

// Uses the first-run fixture directly, with the steps installed and driven through the onboarding
// window, and so repeats the data folder setup and has a coarser clock of its own.
class SetupStepsTour : public FirstRunFixture {
protected:
    void SetUp() override {
        FirstRunFixture::SetUp();
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        qputenv("XDG_DATA_DIRS", dir.filePath("nowhere").toUtf8());
        // Comes after the two variables are set, so that the next search for a film uses the
        // test's folders and not an earlier result.
        WelcomeFilm::resetLookup();
        WelcomeStep::resetProcessFlags();
        installSetupSteps();
    }
    void TearDown() override {
        // The step views are registered outside this object and would outlast it, so the slots
        // listed here are emptied before the base fixture goes.
        for (auto step : {QuorvelKit::OnboardingStep::welcome, QuorvelKit::OnboardingStep::mac,
                          QuorvelKit::OnboardingStep::agents, QuorvelKit::OnboardingStep::permissions})
            OnboardingStepViews::install(step, {});
        WelcomeFilm::resetLookup();
        FirstRunFixture::TearDown();
    }
    // Moves time in frames of 1/60 s, dropping any part of a frame: 2.5 s is 150 frames. The clock
    // goes first so that each frame finds the new time, and the event loop runs once, after the
    // last frame.
    void run(double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            clock->advance(1.0 / 60);
            frames_->advance(1.0 / 60);
        }
        QCoreApplication::processEvents();
    }
};

TEST_F(SetupStepsTour, EveryStepInEveryLook) {
    const QString folder = QStringLiteral(QUORVEL_TOUR_DIR) + "/first-run";
    QDir().mkpath(folder);
    auto& onboarding = onboardingController;
    // Gives the agents page one row on and one off, so the pictures show both.
    hooks->claude = true;
    for (ThemeStyle style : QuorvelKit::kThemeStyles) {
        settings->setTheme(style);
        const auto steps = OnboardingStepViews::shown();
        // The count is also part of the texts and file names below, such as "Step 2 of 7" and the
        // 8 that numbers the extra page.
        ASSERT_EQ(steps.size(), 7u);
        for (int i = 0; i < int(steps.size()); ++i) {
            onboarding.show(i);
            // 180 frames, enough for the opening animations to come to rest before the picture is
            // taken.
            run(3);
            const QImage shot = onboarding.window()->grab().toImage();
            // Number, title and look in lower-case file form: index 1 with the title "Your
            // computer" gives 2-your-computer- and then the look's name. Only data() is handed to
            // fromUtf8, so title and raw must return text that ends in a zero.
            const QString name =
                folder + "/" + QString::number(i + 1) + "-" +
                QString::fromUtf8(QuorvelKit::OnboardingSteps::title(steps[std::size_t(i)]).data())
                    .toLower()
                    .replace(' ', '-') +
                "-" + QString::fromUtf8(QuorvelKit::raw(style).data()) + ".png";
            ASSERT_TRUE(shot.save(name)) << name.toStdString();
            // The welcome has no step line; every later step names itself.
            Testing::expectShows(
                *onboarding.window(),
                {i == 0 ? QStringLiteral("Welcome to Quorvel\t\nTwenty tools, right in your notch.")
                        : QStringLiteral("Step %1 of %2: %3")
                              .arg(i + 1)
                              .arg(steps.size())
                              .arg(QString::fromUtf8(
                                  QuorvelKit::OnboardingSteps::title(steps[std::size_t(i)]).data()))},
                name);
        }
    }
    // The assistant's page is not offered by the flow; it is shown here on
    // the onboarding's canvas.
    VoiceSettings voice(*defaults);
    for (ThemeStyle style : QuorvelKit::kThemeStyles) {
        settings->setTheme(style);
        QWidget canvas;
        // The size of the onboarding window without its bar, which is the room a page has there.
        canvas.setFixedSize(OnboardingView::kWidth, OnboardingView::kHeight - OnboardingView::kBarHeight);
        QPalette dark = canvas.palette();
        dark.setColor(QPalette::Window, OB::background());
        canvas.setPalette(dark);
        // A plain widget does not paint its own background unless told to; without this the
        // palette colour set above would have no effect.
        canvas.setAutoFillBackground(true);
        // The canvas owns the page and deletes it at the end of each round, while the voice
        // settings are declared outside the loop and outlive every page. The function given here
        // always reports a microphone.
        auto* page = new HalvoStep(
            voice, [] { return true; }, &canvas);
        page->setGeometry(canvas.rect());
        canvas.show();
        run(2.5);
        ASSERT_TRUE(canvas.grab().save(folder + "/8-halvo-" +
                                       QString::fromUtf8(QuorvelKit::raw(style).data()) + ".png"));
        Testing::expectShows(canvas, {"Meet Halvo", "Microphone", "Speak answers"}, "8-halvo");
    }
    // Your computer in click mode, caught mid-sequence with the ripple.
    settings->setOpenMode(QuorvelKit::OpenMode::click);
    // Index 1 is the second step. The look is still the last one from the loop above, so this
    // picture exists in that look only.
    onboarding.show(1);
    // 72 frames instead of the 180 above: the sequence must not have finished when the picture is
    // taken.
    run(1.2);
    ASSERT_TRUE(onboarding.window()->grab().save(folder + "/your-computer-click-ripple.png"));
    Testing::expectShows(*onboarding.window(), {"Step 2 of 7: Your computer", "Click: Click the notch."},
                         "your-computer-click-ripple");
}

} // namespace
