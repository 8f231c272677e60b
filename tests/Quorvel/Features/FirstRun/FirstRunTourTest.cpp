// Every step of the onboarding in the three looks, and What's New, for
// people to look at (build/tour/firstrun/).
#include "FirstRunFixture.h"

#include "Quorvel/Shell/AppIcon.h"
#include "tests/support/Tour.h"

#include <QDir>
#include <QImage>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::ThemeStyle;

namespace {

using FirstRunTourTest = FirstRunFixture;

// Each shot is saved before its text is checked, so a failed text check still leaves the picture
// to look at. Settings made at one stage carry on to the next: the shots after the loop keep the
// last look of kThemeStyles, and the hidden tools stay hidden.
TEST_F(FirstRunTourTest, EveryStepInEveryLookAndWhatsNew) {
    const QString folder = QStringLiteral(QUORVEL_TOUR_DIR) + "/firstrun";
    // QImage::save() and QPixmap::save() create no folders, so without this the first ASSERT_TRUE
    // on a save would end the test. mkpath() also succeeds when the folder is already there.
    QDir().mkpath(folder);
    auto& onboarding = onboardingController;
    hooks->claude = true;
    for (ThemeStyle style : QuorvelKit::kThemeStyles) {
        settings->setTheme(style);
        const auto steps = OnboardingStepViews::shown();
        for (int i = 0; i < int(steps.size()); ++i) {
            onboarding.show(i);
            // The step's parts come in one after another, so a picture taken right after show()
            // would catch them half faded.
            settle(2.5);
            const QImage shot = onboarding.window()->grab().toImage();
            const QString name =
                folder + "/" +
                QString::fromUtf8(QuorvelKit::OnboardingSteps::title(steps[std::size_t(i)]).data())
                    .toLower()
                    .replace(' ', '-') +
                "-" + QString::fromUtf8(QuorvelKit::raw(style).data()) + ".png";
            ASSERT_TRUE(shot.save(name)) << name.toStdString();
            // The index counts from 0 and the text from 1: i = 1 of three steps must read "Step 2
            // of 3: Tools".
            Testing::expectShows(*onboarding.window(),
                                 {QStringLiteral("Step %1 of %2: %3")
                                      .arg(i + 1)
                                      .arg(steps.size())
                                      .arg(QString::fromUtf8(
                                          QuorvelKit::OnboardingSteps::title(steps[std::size_t(i)]).data()))},
                                 name);
            // The canvas is near-black; the bottom bar's Back label is light.
            EXPECT_LT(shot.pixelColor(5, shot.height() - 5).lightness(), 30);
        }
    }
    // Some tools off, and the notch opening on a click.
    settings->setHidden(QuorvelKit::ToolPresets::essentialsHidden());
    settings->setOpenMode(QuorvelKit::OpenMode::click);
    hooks->codex = true;
    onboarding.show(1);
    settle(2.5);
    ASSERT_TRUE(onboarding.window()->grab().save(folder + "/tools-essentials.png"));
    Testing::expectShows(*onboarding.window(), {"9 of 19 on", "Essentials\tselected", "Revenue\tOff"},
                         "tools-essentials");
    onboarding.show(2);
    settle(2.5);
    ASSERT_TRUE(onboarding.window()->grab().save(folder + "/all-set-click.png"));
    Testing::expectShows(
        *onboarding.window(),
        {"Opens on\tClick", "Agent alerts\tClaude Code, Codex", "Click the notch at the top centre"},
        "all-set-click");
    auto& whatsNew = whatsNewController;
    whatsNew.present({QuorvelKit::ReleaseNotes::all().front()});
    settle(2);
    ASSERT_TRUE(whatsNew.window()->grab().save(folder + "/whats-new.png"));
    const auto& notes = QuorvelKit::ReleaseNotes::all();
    // Fatal on purpose, since notes[1] is read below and a list with one note would be read past
    // its end.
    ASSERT_GE(notes.size(), 2u);
    const auto version = [](const QuorvelKit::ReleaseNote& note) {
        return "Version " + QString::fromStdString(note.version);
    };
    Testing::expectShows(*whatsNew.window(), {"QUORVEL WAS UPDATED", version(notes[0]), "New"}, "whats-new");
    // Only the newest note was handed over, so the second version must be absent here. The next
    // present() passes the whole list to the same controller, and then both versions must show.
    EXPECT_FALSE(Testing::shownTexts(*whatsNew.window()).contains(version(notes[1])));
    whatsNew.present(QuorvelKit::ReleaseNotes::all());
    settle(2);
    ASSERT_TRUE(whatsNew.window()->grab().save(folder + "/whats-new-two-notes.png"));
    Testing::expectShows(*whatsNew.window(), {version(notes[0]), version(notes[1])}, "whats-new-two-notes");
    ASSERT_TRUE(AppIcon::image(256).save(folder + "/app-icon.png"));
}

} // namespace
