// A card copied from its kept picture shows in a real window exactly where
// and as the card drawn directly does. The cards sit inside containers at
// an offset in the window, as every card of the panel does: a card painted
// alone into an image at the origin cannot show a misplaced copy.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Platform/X11/X11Window.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/SessionPromise.h"
#include "tests/support/Tour.h"
#include "tests/support/WindowPicture.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

// A view that paints its cards itself, as Home's grid and the charts do,
// at places within a pixel.
class PaintedCards : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        CardBackground::paint(p, QRectF(6.5, 4.25, 150, 70), QColor(0xFF, 0x9F, 0x0A), 0);
        CardBackground::paint(p, QRectF(170, 8, 120.5, 66), std::nullopt, 1);
    }
};

} // namespace

TEST(KeptCardIntegration, CardsInAWindowLookAsCardsDrawnDirectly) {
    QUORVEL_NEEDS(X11::available(), "display");
    QWidget window;
    QWidget* container =
        QuorvelTest::blackWindowWithContainer(window, QRect(40, 60, 420, 300), QRect(37, 23, 360, 260));
    auto* card = new CardBackground(QColor(0x30, 0xD1, 0x58), false, container);
    card->setGeometry(11, 13, 200, 90);
    auto* painted = new PaintedCards(container);
    painted->setGeometry(5, 120, 320, 90);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    for (ThemeStyle look : {ThemeStyle::minimal, ThemeStyle::playful, ThemeStyle::neon}) {
        Testing::LookGuard guard(look);
        const auto [kept, direct] = QuorvelTest::keptAndDirect(window);
        ASSERT_EQ(kept.size(), direct.size());
        EXPECT_LE(QuorvelTest::largestChannelDifference(kept, direct), 2)
            << Testing::lookName(look).toStdString() << ": the copied cards are not where they are drawn";
        // The cards show at all: their fill lifts the black behind them.
        const QPoint widgetCard = card->mapTo(&window, card->rect().center());
        const QPoint paintedCard = painted->mapTo(&window, QPoint(80, 40));
        for (QPoint at : {widgetCard, paintedCard})
            EXPECT_GT(qGray(kept.pixel(at)), 8) << Testing::lookName(look).toStdString();
    }
}
