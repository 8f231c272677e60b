// Pictures of the converter for people to look at, written to
// build/tour/converter/ under each look.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Converter/ConverterTool.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/Tour.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Quorvel;
using Quorvel::Testing::LookGuard;
using Quorvel::Testing::lookName;

namespace {
// Returns the saved picture so that the caller can also check single pixels.
QImage save(QWidget& tool, const QString& name) {
    return Testing::expectSavedPicture(tool, QStringLiteral("converter"), name);
}

} // namespace

class ConverterTour : public MotionFixture {};

TEST_F(ConverterTour, EveryLook) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        // Fresh settings for each look: the temperature pair chosen further down would otherwise
        // be the next look's starting state.
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        LiveStatus live;
        // The tool refers to the settings and status declared above it, and being declared last it
        // is destroyed first.
        ConverterTool tool(defaults, live, Theme::accent(ToolID::converter, look));
        tool.resize(640, 230);
        tool.show();
        QApplication::processEvents();
        frames_->run(1.5);
        const QImage first = save(tool, QStringLiteral("length-") + lookName(look));
        Testing::expectShows(tool, {"1 km = 0.6213712 mi", "Result: 0.6213712 Miles", "1 in = 2.54 cm"},
                             "length-" + lookName(look));
        // The swap button's centre is filled with the accent.
        const QPoint swap = tool.swapButton()->geometry().center();
        // Samples 12 pixels below the button's centre. Tool coordinates are used directly as
        // picture coordinates, which holds when one unit is one pixel.
        EXPECT_EQ(first.pixelColor(swap.x(), swap.y() + 12).rgb(),
                  Theme::accent(ToolID::converter, look).rgb());
        tool.setCategory(QuorvelKit::UnitCategory::temperature);
        tool.setInput(QStringLiteral("37"));
        tool.copyResult();
        frames_->run(1.5);
        save(tool, QStringLiteral("temperature-copied-") + lookName(look));
        // The mark is still there after 1.5 s of frames because it ends on the clock, which
        // running frames does not advance.
        EXPECT_TRUE(tool.copied());
        Testing::expectShows(tool, {"37 °C = 98.6 °F", "Result: 98.6 Fahrenheit", "0 K = -273.2 °C"},
                             "temperature-copied-" + lookName(look));
        // The narrow picture reuses the same tool, so it must keep the temperature result and the
        // swap button at 420 wide.
        tool.resize(420, 230);
        frames_->run(0.5);
        save(tool, QStringLiteral("narrow-") + lookName(look));
        Testing::expectShows(tool, {"Result: 98.6 Fahrenheit", "Swap units"}, "narrow-" + lookName(look));
    }
}
