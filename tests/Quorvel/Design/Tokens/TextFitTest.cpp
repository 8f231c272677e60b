// A line that has to fit shrinks before it is cut: across sizes and widths
// where plain scaling lands a hair too wide, the text must stay whole as
// long as the smallest allowed size fits.
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/TextFit.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace Quorvel;

TEST(TextFit, ShrinksRatherThanCutsWhileTheSmallestSizeFits) {
    const QString figure = QStringLiteral("$7,130.00");
    for (bool tabular : {false, true}) {
        const QFont font = Fonts::system(30, Fonts::Weight::bold, Fonts::Design::rounded);
        const double natural =
            tabular ? Fonts::tabularWidth(font, figure) : QFontMetricsF(font).horizontalAdvance(figure);
        for (double share = 0.6; share < 1.0; share += 0.01) {
            const TextFit::Line line = TextFit::line(font, figure, natural * share, 0.5, tabular);
            EXPECT_EQ(line.text, figure) << share << (tabular ? " tabular" : "");
            EXPECT_LT(line.font.pointSizeF(), 30);
        }
        // Below the smallest size it is cut.
        EXPECT_TRUE(
            TextFit::line(font, figure, natural * 0.3, 0.5, tabular).text.endsWith(QStringLiteral("…")));
    }
}
