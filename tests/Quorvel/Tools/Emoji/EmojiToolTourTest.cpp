// Pictures of the emoji picker for people to look at, written to
// build/tour/emoji/ under each look.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Emoji/EmojiTool.h"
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
QImage save(QWidget& tool, const QString& name) {
    return Testing::expectSavedPicture(tool, QStringLiteral("emoji"), name);
}

// Pixels of strong colour: the colour emoji are drawn in colour.
int colourfulPixels(const QImage& image, const QRect& area) {
    int count = 0;
    // Every second pixel in both directions is read, a quarter of the area, so a count of 500
    // stands for about 2000 pixels.
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            // Both limits are on a scale of 0 to 255. White and grey text fails on saturation and
            // dark pixels fail on value, so glyphs drawn in one neutral colour count for nothing.
            if (c.saturation() > 120 && c.value() > 120) ++count;
        }
    return count;
}
} // namespace

class EmojiTour : public MotionFixture {};

TEST_F(EmojiTour, EveryLook) {
    const QuorvelKit::EmojiCatalogue catalogue = QuorvelKit::EmojiCatalogue::build();
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        // Each look gets its own folder and defaults, so nothing carries over between looks. The
        // tool is declared after all it refers to and is therefore destroyed first.
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        QStringList recents;
        for (std::uint32_t cp : {0x1F680u, 0x2615u, 0x1F431u, 0x1F44Du, 0x1F389u})
            recents << QString::fromStdString(QuorvelKit::EmojiText::fromCodePoint(cp));
        defaults.set(EmojiTool::kRecentsKey, recents);
        LiveStatus live;
        EmojiTool tool(defaults, catalogue, live, Theme::accent(ToolID::emoji, look));
        tool.resize(640, 250);
        tool.show();
        QApplication::processEvents();
        // Lets the opening animations play out, so that the picture shows the picker settled.
        frames_->run(1.5);
        const QImage grid = save(tool, QStringLiteral("smileys-") + lookName(look));
        Testing::expectShows(tool, {"RECENT", "rocket\tCopies the emoji", "party popper"},
                             "smileys-" + lookName(look));
        // The area covers rows 80 to 239, or 320 × 80 = 25600 samples, of which more than 500 must
        // be strongly coloured.
        EXPECT_GT(colourfulPixels(grid, QRect(0, 80, 640, 160)), 500);
        tool.setQuery(QStringLiteral("cat"));
        frames_->run(1);
        const QImage cats = save(tool, QStringLiteral("search-cat-") + lookName(look));
        Testing::expectShows(tool, {"RESULTS 12", "Emoji\t12 emoji"}, "search-cat-" + lookName(look));
        // A search fills less of the grid, so a band only 60 high is read and the threshold is
        // lower.
        EXPECT_GT(colourfulPixels(cats, QRect(0, 50, 640, 60)), 150) << "the cats are drawn in colour";
        tool.setQuery(QStringLiteral("xyzzy"));
        frames_->run(1.5);
        save(tool, QStringLiteral("no-results-") + lookName(look));
        Testing::expectShows(tool, {"No emoji found"}, "no-results-" + lookName(look));
    }
}
