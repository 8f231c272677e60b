// Pictures of the teleprompter for people to look at, written to
// build/tour/teleprompter/ under each look: the empty editor, a script in
// the editor, and the stage paused part-way.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStage.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterTool.h"
#include "tests/Quorvel/Tools/Teleprompter/TeleprompterFixture.h"
#include "tests/support/Tour.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace Quorvel;
using Quorvel::Testing::LookGuard;
using Quorvel::Testing::lookName;

namespace {
// Fixes the picture folder for this file. The image comes back so that a caller can also check
// single pixels of it.
QImage save(QWidget& tool, const QString& name) {
    return Testing::expectSavedPicture(tool, QStringLiteral("teleprompter"), name);
}

// Encoded as UTF-8 and converted with fromUtf8 where it is used. The blank lines give the pictures
// paragraph gaps as well as wrapped lines.
const char* kScript =
    "Good morning, everyone. Thanks for joining the quarterly review.\n\n"
    "This quarter we shipped the new notch tools: a unit converter, an emoji picker and this teleprompter, "
    "which scrolls your words right under the camera so your eyes stay on the lens.\n\n"
    "Revenue grew eleven percent, churn fell, and support tickets are at their lowest in a year. "
    "Next, a few words on what comes after.";
} // namespace

class TeleprompterTour : public TeleprompterFixture {};

TEST_F(TeleprompterTour, EveryLook) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        // The look before left its script in the defaults, since setScript writes through.
        // Clearing it before makeStore reads them makes each look begin in the empty editor.
        defaults->set(TeleprompterStore::kScriptKey, QString());
        auto& s = makeStore();
        const QColor accent = Theme::accent(ToolID::teleprompter, look);
        {
            // The tool refers to the store, and the next look's makeStore destroys that store. The
            // block makes sure the tool is gone by then.
            TeleprompterTool tool(s, accent);
            tool.resize(640, 230);
            tool.show();
            QApplication::processEvents();
            frames_->run(1.5);
            save(tool, QStringLiteral("editor-empty-") + lookName(look));
            Testing::expectShows(tool, {"Type or paste what you want to say.", "Speed\t1×", "Present"},
                                 "editor-empty-" + lookName(look));
            s.setScript(QString::fromUtf8(kScript));
            frames_->run(1);
            save(tool, QStringLiteral("editor-script-") + lookName(look));
            Testing::expectShows(tool, {"Clear", "Script", "Present"}, "editor-script-" + lookName(look));
            EXPECT_FALSE(Testing::shownTexts(tool).contains("Type or paste what you want to say."))
                << "the placeholder shows over the script";
            s.play();
            frames_->run(1.5);
            // Four seconds at the default pace of 26 points a second add 104 points, so the stage
            // is paused part-way and not at the top.
            clock->advance(4);
            s.pause();
            frames_->run(1.5);
            const QImage stage = save(tool, QStringLiteral("stage-paused-") + lookName(look));
            // The lines below dereference the stage, so the test stops here if there is none.
            ASSERT_NE(tool.stage(), nullptr);
            // The progress fill is drawn in the accent, left of the track's centre.
            const auto* script = tool.stage()->scriptView();
            // The picture is of the whole tool, so the point is mapped from the stage to the tool
            // before its pixel is read. For a script view 600 points wide, x is int(210) + 1 = 211
            // points from the stage's left edge. This counts on the picture having one pixel per
            // point.
            const int y = tool.stage()->mapTo(&tool, QPoint(0, 5)).y();
            const int x = tool.stage()->mapTo(&tool, QPoint(int(0.35 * script->width()) + 1, 0)).x();
            EXPECT_EQ(stage.pixelColor(x, y).rgb(), accent.rgb());
            s.play();
            frames_->run(1);
            save(tool, QStringLiteral("stage-playing-") + lookName(look));
            Testing::expectShows(tool, {"Script\tScrolling", "Pause", "Edit script"},
                                 "stage-playing-" + lookName(look));
            s.pause();
        }
    }
}

// Mid-motion frames, written to build/tour/motion2/: the editor giving way
// to the stage and back, each face fading out under the one rising or
// growing in; and the empty editor's spaced placeholder.
TEST_F(TeleprompterTour, MotionFramesInEveryLook) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        defaults->set(TeleprompterStore::kScriptKey, QString());
        auto& s = makeStore();
        // Declared after the store's reference and inside the loop, so each look's tool is
        // destroyed before the next makeStore replaces the store.
        TeleprompterTool tool(s, Theme::accent(ToolID::teleprompter, look));
        // As in the notch window, whose palette is black: a leaving
        // picture keeps the window colour under its face.
        QPalette black = tool.palette();
        black.setColor(QPalette::Window, Qt::black);
        tool.setPalette(black);
        tool.resize(640, 230);
        tool.show();
        QApplication::processEvents();
        frames_->run(1.5);
        Testing::saveWidgetPicture(tool, QStringLiteral("motion2"),
                                   QStringLiteral("teleprompter-placeholder-") + lookName(look));
        s.setScript(QString::fromUtf8(kScript));
        frames_->run(1);
        // Play leaves editing, which is what brings the stage in. The pause right after it keeps
        // the script at the top, so the picture shows the switch alone.
        s.play();
        s.pause();
        QApplication::processEvents();
        // Far enough in for both faces to be visible, and well before the switch has settled.
        frames_->run(0.07);
        Testing::saveWidgetPicture(tool, QStringLiteral("motion2"),
                                   QStringLiteral("teleprompter-to-stage-") + lookName(look));
        // The first switch has to finish before the way back starts, or the next picture would mix
        // the two.
        frames_->run(1.5);
        EXPECT_NE(tool.stage(), nullptr) << "playing shows the stage";
        s.editScript();
        QApplication::processEvents();
        frames_->run(0.07);
        Testing::saveWidgetPicture(tool, QStringLiteral("motion2"),
                                   QStringLiteral("teleprompter-to-editor-") + lookName(look));
        frames_->run(1.5);
        EXPECT_NE(tool.editor(), nullptr) << "editing shows the editor again";
    }
}
