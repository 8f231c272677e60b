// The design system's two buttons in a look of their own: the styles the
// first run uses, driven on virtual time.
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Design/Widgets/PanelMenu.h"
#include "Quorvel/Design/Widgets/PlainButton.h"
#include "tests/support/HoverEvents.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelTest::hover;

namespace {

// A white capsule with a halo that grows under the pointer, its symbol
// after the title.
AccentButtonStyle haloStyle() {
    AccentButtonStyle style;
    style.titleSize = 13;
    style.symbolSpacing = 7;
    style.symbolAfterTitle = true;
    style.padding = 18;
    style.height = 32;
    style.fill = 0.92;
    style.hoverFill = 1;
    style.halo = AccentButtonStyle::Halo{0.10, 0.22, 8, 14};
    style.disabledOpacity = 0.4;
    style.press = PressStyle{0.96, Motion::kPress, 0};
    return style;
}

class ButtonStyles : public MotionFixture {};

} // namespace

TEST_F(ButtonStyles, AHaloButtonKeepsRoomForItsHaloAndGrowsItUnderThePointer) {
    Testing::LookGuard neon(ThemeStyle::neon);
    AccentButton plain("Continue", Symbol("arrow.right"), Qt::white, [] {});
    AccentButton halo(
        "Continue", Symbol("arrow.right"), Qt::white, [] {}, nullptr, haloStyle());
    halo.resize(halo.sizeHint());
    // 14 points of room on every side, a 32-point capsule inside.
    EXPECT_EQ(halo.sizeHint().height(), 32 + 2 * 14);
    EXPECT_EQ(halo.capsuleRect(), QRectF(halo.rect()).adjusted(14, 14, -14, -14));
    EXPECT_DOUBLE_EQ(halo.titleRect().left(), 14 + 18);
    EXPECT_NEAR(halo.symbolRect().left() - halo.titleRect().right(), 7, 1e-9)
        << "the symbol follows the title";
    EXPECT_EQ(plain.titleRect().left(), plain.symbolRect().right() + 5) << "the panel's symbol leads";
    // The halo replaces the neon glow: nothing is drawn outside the widget.
    EXPECT_EQ(GrabbedTransition::find(&halo), nullptr);
    EXPECT_NE(GrabbedTransition::find(&plain), nullptr);

    EXPECT_DOUBLE_EQ(halo.haloRadius(), 8);
    EXPECT_DOUBLE_EQ(halo.haloOpacity(), 0.10);
    hover(&halo, true);
    frames_->run(0.05);
    EXPECT_GT(halo.haloRadius(), 8);
    EXPECT_LT(halo.haloRadius(), 14);
    frames_->run(1);
    EXPECT_NEAR(halo.haloRadius(), 14, 0.01);
    EXPECT_NEAR(halo.haloOpacity(), 0.22, 0.001);
    // Disabled: the reach still follows the pointer, the light does not.
    halo.setEnabled(false);
    EXPECT_NEAR(halo.haloRadius(), 14, 0.01);
    EXPECT_DOUBLE_EQ(halo.haloOpacity(), 0.10);
    hover(&halo, false);
    frames_->run(1);
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(ButtonStyles, AHaloButtonDrawsItsCapsuleItsLightAndItsDisabledFace) {
    AccentButton halo(
        "Go", std::nullopt, Qt::white, [] {}, nullptr, haloStyle());
    halo.resize(halo.sizeHint());
    halo.show();
    const auto sample = [&](QPointF at) { return Testing::renderWidget(halo).pixelColor(at.toPoint()); };
    const QRectF c = halo.capsuleRect();
    const QPointF inside(c.left() + 4, c.center().y());
    const QPointF halfway(c.center().x(), c.top() - 4);
    const QPointF beyond(c.center().x(), 1);
    // The capsule at 92 % white over the halo's first ring.
    const int lit = sample(inside).red();
    EXPECT_NEAR(lit, 0.92 * 255, 3);
    EXPECT_GT(sample(halfway).red(), 0) << "the halo lies around the capsule";
    EXPECT_EQ(sample(beyond).red(), 0) << "and fades before the edge of its room";
    halo.setEnabled(false);
    EXPECT_NEAR(sample(inside).red(), 0.4 * lit, 4) << "every layer at 40 %";
    // Clicks reach a disabled button's action no more.
    int clicks = 0;
    AccentButton counted(
        "Go", std::nullopt, Qt::white, [&] { ++clicks; }, nullptr, haloStyle());
    counted.resize(counted.sizeHint());
    counted.show();
    QuorvelTest::UserInput::click(&counted, counted.rect().center());
    FocusVisible::setOn(true); // Tab brought the keyboard here: its ring shows
    QTest::keyClick(&counted, Qt::Key_Space); // the keyboard's press, once focused by Tab
    EXPECT_EQ(clicks, 2);
    counted.setEnabled(false);
    QuorvelTest::UserInput::click(&counted);
    FocusVisible::setOn(true);
    QTest::keyClick(&counted, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonStyles, APlainButtonWithSymbolsHoverAndPress) {
    PlainButtonStyle style;
    style.color = Palette::tertiary();
    style.pressedColor = Palette::tertiary();
    style.hoverColor = Palette::text();
    style.hoverFill = 0.07;
    style.padding = 10;
    style.height = 30;
    style.pressScale = 0.96;
    PlainButton bare("Back", style);
    style.symbol = Symbol("chevron.left");
    PlainButton leading("Back", style);
    style.trailing = Symbol("arrow.up.right");
    PlainButton both("Back", style);
    EXPECT_EQ(bare.sizeHint().height(), 30);
    EXPECT_NEAR(leading.sizeHint().width() - bare.sizeHint().width(), 11 * 1.2 + 4, 1);
    EXPECT_NEAR(both.sizeHint().width() - leading.sizeHint().width(), 10 * 1.2 + 4, 1);

    // Under the pointer: a brighter label at once, the capsule on the press spring.
    EXPECT_EQ(bare.labelColor(), Palette::tertiary());
    hover(&bare, true);
    EXPECT_EQ(bare.labelColor(), Palette::text());
    EXPECT_DOUBLE_EQ(bare.hoverAmount(), 0);
    frames_->run(0.05);
    EXPECT_GT(bare.hoverAmount(), 0);
    EXPECT_LT(bare.hoverAmount(), 1);
    frames_->run(1);
    bare.resize(bare.sizeHint());
    const QImage lit = Testing::renderWidget(bare);
    EXPECT_GT(lit.pixelColor(3, 15).red(), 0) << "the faint capsule";

    // Pressed: it shrinks to 0.96 and springs back.
    bare.show();
    QTest::mousePress(&bare, Qt::LeftButton, {}, bare.rect().center());
    frames_->run(1);
    EXPECT_NEAR(bare.pressScale(), 0.96, 0.001);
    QTest::mouseRelease(&bare, Qt::LeftButton, {}, bare.rect().center());
    frames_->run(1);
    EXPECT_NEAR(bare.pressScale(), 1, 0.001);
    hover(&bare, false);
    frames_->run(1);
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(ButtonStyles, TheDefaultPlainButtonIsUnchanged) {
    PlainButton cancel("Cancel");
    EXPECT_EQ(cancel.labelColor(), Palette::secondary());
    hover(&cancel, true);
    EXPECT_EQ(cancel.labelColor(), Palette::secondary()) << "no hover look";
    frames_->run(0.05);
    EXPECT_FALSE(driver().isTicking()) << "nothing to animate";
    cancel.show();
    QTest::mousePress(&cancel, Qt::LeftButton, {}, cancel.rect().center());
    EXPECT_EQ(cancel.labelColor(), Palette::tertiary()) << "fainter while held";
    EXPECT_FALSE(driver().isTicking());
    QTest::mouseRelease(&cancel, Qt::LeftButton, {}, cancel.rect().center());
}

// A menu opened inside the panel is dark like it: the white check mark a
// unit menu puts on the current unit shows on a plain row and on the row
// under the pointer, where a light menu drew white on white.
TEST_F(ButtonStyles, PanelMenuIsDarkAndItsCheckMarkShowsOnEveryRow) {
    QWidget anchor;
    anchor.resize(200, 40);
    anchor.show();
    QMenu menu(&anchor);
    PanelMenu::style(menu);
    QAction* checked =
        menu.addAction(Icons::icon(Symbol("checkmark"), 14, Palette::text()), "Kilometres (km)");
    menu.addAction("Miles (mi)");
    menu.popup(anchor.mapToGlobal(QPoint(0, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    for (const bool selected : {false, true}) {
        menu.setActiveAction(selected ? checked : nullptr);
        QApplication::processEvents();
        const QImage picture = menu.grab().toImage();
        Testing::savePicture(picture, "design", selected ? "panel-menu-selected" : "panel-menu");
        const QRect row = menu.actionGeometry(checked);
        // The row's darkest and lightest pixels: a dark ground, a white mark.
        int darkest = 255, lightest = 0;
        for (int y = row.top() + 2; y < row.bottom() - 2; ++y)
            for (int x = row.left() + 2; x < row.left() + 30; ++x) {
                const int g = qGray(picture.pixel(x, y));
                darkest = std::min(darkest, g);
                lightest = std::max(lightest, g);
            }
        EXPECT_LT(darkest, 90) << (selected ? "selected" : "plain") << " row is not dark";
        EXPECT_GT(lightest - darkest, 120)
            << (selected ? "selected" : "plain") << " row hides its check mark";
    }
    menu.close();
}
