// Emoji cells at rest, copied from their kept pictures, show in a real
// window exactly where and as the glyphs drawn directly do: the grid and
// the recents strip sit at an offset in the panel's window, which a grid
// painted alone into an image at the origin never shows.
#include "Quorvel/Platform/X11/X11Window.h"
#include "Quorvel/Tools/Emoji/EmojiCell.h"
#include "Quorvel/Tools/Emoji/EmojiTool.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/SessionPromise.h"
#include "tests/support/WindowPicture.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;

TEST(EmojiCellIntegration, CellsInAWindowLookAsGlyphsDrawnDirectly) {
    QUORVEL_NEEDS(X11::available(), "display");
    QWidget window;
    QWidget* container =
        QuorvelTest::blackWindowWithContainer(window, QRect(40, 60, 460, 300), QRect(29, 41, 420, 250));

    std::vector<QuorvelKit::EmojiItem> items;
    for (const char* emoji : {"😀", "😃", "😄", "😁", "😆", "🚀", "👍🏽", "🎉", "🌍", "🍎", "⚽", "💡"})
        items.push_back({emoji, "", QuorvelKit::EmojiCategory::smileys});
    auto* grid = new EmojiGridView(
        QColor(Qt::yellow), [](const QString&) {}, container);
    grid->setGeometry(7, 50, 400, 190);
    grid->setItems(items, std::nullopt);
    // A recents cell is a widget of its own.
    auto* recent = new EmojiCell(items[5], 34, QColor(Qt::yellow), {}, container);
    recent->move(13, 6);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const auto [kept, direct] = QuorvelTest::keptAndDirect(window);
    ASSERT_EQ(kept.size(), direct.size());
    EXPECT_LE(QuorvelTest::largestChannelDifference(kept, direct), 2)
        << "the copied glyphs are not where they are drawn";
    // The first cell's glyph shows within its cell.
    const QRect first = grid->cellRect(0).toAlignedRect().translated(grid->mapTo(&window, QPoint()));
    int ink = 0;
    for (int y = first.top(); y <= first.bottom(); ++y)
        for (int x = first.left(); x <= first.right(); ++x)
            ink += qGray(kept.pixel(x, y)) > 40;
    EXPECT_GT(ink, 100) << "the first cell's glyph is not drawn in it";
}
