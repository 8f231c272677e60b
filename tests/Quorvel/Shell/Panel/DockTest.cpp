/*
 * Drives the Dock widget the way the panel does and checks its geometry, signals, selection
 * circle, colours and painting. A test gives the dock its tools, places it at its preferred size,
 * then changes the selection, the look or the pointer and reads the result back through accessors
 * or rendered pixels. Time moves only when a test runs the fixture's frames, so a glide can be
 * stopped halfway. The look is a global setting shared by all tests, which the fixture sets before
 * and after each one. The last two tests compare the dock's kept pictures with the same shapes
 * painted directly.
 */
#include "Quorvel/Shell/Panel/Dock.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/PaintWatch.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/UserInput.h"
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::ToolID;

namespace {

// Builds a new vector on each call, so indexing the result reads from a temporary: copy the ToolID
// out, do not hold a reference to it. The first test needs this order to hold 19 tools.
std::vector<ToolID> allOffered() {
    return {QuorvelKit::kDefaultToolOrder.begin(), QuorvelKit::kDefaultToolOrder.end()};
}

class DockTest : public MotionFixture {
protected:
    // The base class goes first here and last in TearDown, so the theme changes happen while the
    // motion fixture is set up.
    void SetUp() override {
        MotionFixture::SetUp();
        Theme::setCurrent(QuorvelKit::ThemeStyle::neon);
    }
    void TearDown() override {
        // The current look outlives the test, and several tests leave another one set. Without
        // this the next test would start in that look.
        Theme::setCurrent(QuorvelKit::ThemeStyle::neon);
        MotionFixture::TearDown();
    }
    // Lays the dock out at its preferred size.
    static void place(Dock& dock) {
        // The preferred width depends on the tools, so place() has to come after setTools(), and
        // again after each later change of tools.
        dock.resize(dock.sizeHint());
        dock.show();
    }
};

} // namespace

TEST_F(DockTest, WidthFollowsTheDockedTools) {
    // Each tool takes 26 for its button and 2 for spacing. The fixed rest is 49: a 9 wide
    // separator slot, the 26 wide plus button, one more spacing of 2 and 6 of padding at each end.
    // So 19 tools give 19 * 28 + 49 = 581, and one gives 77.
    EXPECT_EQ(Dock::capsuleSize(19), QSizeF(581, 34));
    EXPECT_EQ(Dock::capsuleSize(1), QSizeF(77, 34)); // Home, separator, plus
    Dock dock;
    dock.setTools(allOffered());
    place(dock);
    EXPECT_EQ(dock.capsuleRect().size(), QSizeF(581, 34));
    // Buttons sit in the given order, 28 points apart, then the plus button.
    const QRectF capsule = dock.capsuleRect();
    double x = capsule.left() + 6;
    for (ToolID tool : allOffered()) {
        DockIcon* icon = dock.iconFor(tool);
        ASSERT_TRUE(icon);
        // Widget positions are whole numbers while the capsule's edge may fall on a fraction,
        // hence the half point of slack.
        EXPECT_NEAR(icon->x(), x, 0.5) << QuorvelKit::raw(tool);
        EXPECT_EQ(icon->size(), QSize(26, 26));
        x += 28;
    }
    EXPECT_NEAR(dock.plusButton()->x(), capsule.right() - 6 - 26, 0.5);
    EXPECT_EQ(dock.plusButton()->toolTip(), "Pick tools");
    EXPECT_EQ(dock.iconFor(ToolID::sales)->toolTip(), "Revenue");

    dock.setTools({ToolID::home, ToolID::timers});
    place(dock);
    EXPECT_EQ(dock.capsuleRect().width(), 26 * 2 + 9 + 26 + 2 * 3 + 12);
    // A tool taken out of the list loses its button, and iconFor() answers null for it.
    EXPECT_FALSE(dock.iconFor(ToolID::sales));
}

TEST_F(DockTest, ClickingAButtonAsksForItsTool) {
    Dock dock;
    dock.setTools({ToolID::home, ToolID::timers, ToolID::weather});
    place(dock);
    QSignalSpy tools(&dock, &Dock::toolClicked);
    QSignalSpy plus(&dock, &Dock::plusClicked);
    QuorvelTest::UserInput::click(dock.iconFor(ToolID::weather));
    QuorvelTest::UserInput::click(dock.iconFor(ToolID::home)); // the selected one, too
    QuorvelTest::UserInput::click(dock.plusButton());
    // Three clicks but two tool signals: the plus button reports through its own signal only, and
    // a click on the button already selected is still reported.
    ASSERT_EQ(tools.size(), 2);
    EXPECT_EQ(tools[0][0].value<ToolID>(), ToolID::weather);
    EXPECT_EQ(tools[1][0].value<ToolID>(), ToolID::home);
    EXPECT_EQ(plus.size(), 1);
}

TEST_F(DockTest, TheCircleGlidesToTheNewButtonAndJumpsWhenNotAnimated) {
    Dock dock;
    dock.setTools({ToolID::home, ToolID::sales, ToolID::timers});
    place(dock);
    const auto centreOf = [&](ToolID t) { return QRectF(dock.iconFor(t)->geometry()).center(); };
    ASSERT_TRUE(dock.selectionCentre());
    EXPECT_NEAR(dock.selectionCentre()->x(), centreOf(ToolID::home).x(), 0.5);
    // Nothing has called setSelected() yet, so this also fixes home as the selection a new dock
    // starts with.
    EXPECT_TRUE(dock.iconFor(ToolID::home)->isSelected());

    dock.setSelected(ToolID::timers, true);
    // The buttons' selected state flips at once, before any frame has run; only the circle takes
    // time.
    EXPECT_TRUE(dock.iconFor(ToolID::timers)->isSelected());
    EXPECT_FALSE(dock.iconFor(ToolID::home)->isSelected());
    frames_->run(0.08);
    // Home and timers are two steps of 28 apart, so the circle has 56 points to cover. After 0.08
    // seconds it must have left one end and not yet reached the other, by more than a point each.
    const double midway = dock.selectionCentre()->x();
    EXPECT_GT(midway, centreOf(ToolID::home).x() + 1);
    EXPECT_LT(midway, centreOf(ToolID::timers).x() - 1);
    frames_->run(2);
    EXPECT_NEAR(dock.selectionCentre()->x(), centreOf(ToolID::timers).x(), 0.1);
    EXPECT_FALSE(driver().isTicking()) << "the driver stops once the circle rests";

    // A change made elsewhere (a Home card) moves it without a glide.
    dock.setSelected(ToolID::sales, false);
    // No frame has run since the call, so the circle must already be in place.
    EXPECT_NEAR(dock.selectionCentre()->x(), centreOf(ToolID::sales).x(), 0.1);
    EXPECT_FALSE(driver().isTicking());
}

// Each frame of the glide repaints where the circle was and where it is,
// not the whole row: the buttons far from the way are left alone.
TEST_F(DockTest, TheGlideRepaintsOnlyAroundTheCircle) {
    Dock dock;
    dock.setTools(allOffered());
    place(dock);
    QuorvelTest::PaintWatch watch(&dock);
    watch.reset();
    dock.setSelected(allOffered()[2], true);
    watch.reset(); // the selection itself repaints the row once
    for (int i = 0; i < 20; ++i) {
        frames_->advance(1.0 / 60);
        // Paint requests wait in the event queue. Handling them after every step lets each frame
        // paint by itself instead of merging with the next.
        QCoreApplication::processEvents();
    }
    const QRegion painted = watch.painted();
    EXPECT_GT(watch.paints(), 5) << "the glide is drawn";
    // The way from button 0 to button 2 is 2 * 28 + 26 = 82 points wide. Button 8 starts 8 * 28 =
    // 224 points from the first, well clear of it.
    const QRect way =
        dock.iconFor(allOffered()[0])->geometry().united(dock.iconFor(allOffered()[2])->geometry());
    EXPECT_TRUE(painted.boundingRect().intersects(way));
    EXPECT_FALSE(painted.intersects(dock.iconFor(allOffered()[8])->geometry()));
    EXPECT_FALSE(painted.intersects(dock.plusButton()->geometry()));
    frames_->run(2);
    EXPECT_NEAR(dock.selectionCentre()->x(), QRectF(dock.iconFor(allOffered()[2])->geometry()).center().x(),
                0.1);
}

TEST_F(DockTest, AToolWithoutAButtonShowsNoCircle) {
    Dock dock;
    dock.setTools({ToolID::home, ToolID::timers});
    place(dock);
    dock.setSelected(ToolID::weather, true);
    EXPECT_FALSE(dock.selectionCentre());
    EXPECT_FALSE(dock.iconFor(ToolID::home)->isSelected());
    EXPECT_FALSE(dock.iconFor(ToolID::timers)->isSelected());
    dock.setSelected(ToolID::timers, true);
    ASSERT_TRUE(dock.selectionCentre());
    // Again no frame has run, although the change was asked to animate: with no circle on show
    // there is nowhere to glide from, so it appears directly on the button.
    EXPECT_NEAR(dock.selectionCentre()->x(), QRectF(dock.iconFor(ToolID::timers)->geometry()).center().x(),
                0.1);
}

TEST_F(DockTest, GlyphColoursByStateAndLook) {
    Dock dock;
    dock.setTools({ToolID::home, ToolID::timers});
    place(dock);
    // These pointers are used across the theme changes below, so a new look must recolour the
    // existing buttons and not replace them.
    DockIcon* selected = dock.iconFor(ToolID::home);
    DockIcon* other = dock.iconFor(ToolID::timers);

    Theme::setCurrent(QuorvelKit::ThemeStyle::minimal);
    EXPECT_EQ(selected->iconColor(), QColor(Qt::black));
    EXPECT_EQ(other->iconColor(), Palette::secondary());

    Theme::setCurrent(QuorvelKit::ThemeStyle::playful);
    EXPECT_NEAR(selected->iconColor().alphaF(), 0.85, 0.01);
    EXPECT_EQ(selected->iconColor().rgb() & 0xFFFFFF, 0u);
    const QColor tint = Theme::tint(ToolID::timers);
    // rgb() leaves the alpha out and reports the colour as opaque, so the tint is compared here
    // and its strength on the next line.
    EXPECT_EQ(other->iconColor().rgb(), tint.rgb());
    EXPECT_NEAR(other->iconColor().alphaF(), 0.85, 0.01);

    // Hover springs the glyph to full colour, lifts and grows it.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent() delivers the event before it returns, and no real pointer is needed. The hover
    // itself is a spring and needs the frames that follow.
    QCoreApplication::sendEvent(other, &enter);
    frames_->run(1);
    EXPECT_NEAR(other->hoverProgress(), 1, 0.01);
    EXPECT_NEAR(other->iconColor().alphaF(), 1, 0.01);
    // The selected one never lifts; its colour ignores the pointer.
    QCoreApplication::sendEvent(selected, &enter);
    frames_->run(1);
    EXPECT_NEAR(selected->iconColor().alphaF(), 0.85, 0.01);
}

TEST_F(DockTest, SelectionCircleColourByLook) {
    Dock dock;
    dock.setTools({ToolID::home, ToolID::timers});
    dock.setSelected(ToolID::timers, false);
    place(dock);
    const QPoint centre = dock.selectionCentre()->toPoint();
    // Sample a point of the disc away from the glyph.
    const QPoint probe = centre + QPoint(0, 10);
    const auto sample = [&] {
        QImage image(dock.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. On black, a probe that missed the disc could not
        // pass for the white of the minimal look.
        image.fill(Qt::black);
        dock.render(&image);
        return image.pixelColor(probe);
    };
    Theme::setCurrent(QuorvelKit::ThemeStyle::minimal);
    EXPECT_EQ(sample(), QColor(Qt::white));
    Theme::setCurrent(QuorvelKit::ThemeStyle::playful);
    EXPECT_EQ(sample().rgb(), Theme::accent(ToolID::timers).rgb());
}

// The panel around the dock repaints whole while the glow glides; a glyph at
// rest is then copied from its kept picture, not laid down again, and looks
// as the glyph drawn directly does, in every look and state.
TEST_F(DockTest, AGlyphAtRestIsKeptAndLooksAsTheGlyphDrawnDirectly) {
    Dock dock;
    dock.setTools({ToolID::home, ToolID::timers});
    dock.setSelected(ToolID::home, false);
    place(dock);
    for (const auto look :
         {QuorvelKit::ThemeStyle::neon, QuorvelKit::ThemeStyle::playful, QuorvelKit::ThemeStyle::minimal}) {
        Theme::setCurrent(look);
        for (DockIcon* icon : {dock.iconFor(ToolID::home), dock.iconFor(ToolID::timers)}) {
            for (const auto& [ratio, format] : {std::pair{1.0, QImage::Format_ARGB32_Premultiplied},
                                                std::pair{2.0, QImage::Format_ARGB32_Premultiplied},
                                                std::pair{1.0, QImage::Format_RGB32}}) {
                auto draw = [&](bool direct) {
                    QImage image(icon->size() * ratio, format);
                    image.setDevicePixelRatio(ratio);
                    image.fill(QColor(20, 30, 40));
                    if (direct) {
                        QPainter p(&image);
                        p.setRenderHint(QPainter::Antialiasing);
                        // Only the glyph is painted here, for the selected button too, so the
                        // button's own paint must not include the circle.
                        Icons::draw(p, Symbol::namedOrFallback(QuorvelKit::symbol(icon->tool())),
                                    QRectF(0, 0, DockIcon::kSide, DockIcon::kSide), DockIcon::kGlyphSize,
                                    icon->iconColor());
                    } else {
                        // Leaving out DrawWindowBackground keeps the image's fill under the glyph,
                        // as in the direct drawing.
                        icon->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                    }
                    return image;
                };
                const QImage direct = draw(true);
                const int before = icon->glyphDraws();
                const QImage first = draw(false), second = draw(false);
                if (ratio == 1) {
                    // The count may be 0 when a picture kept from an earlier round still fits, or
                    // 1 when the first paint makes a new one. A count of 2 would mean the second
                    // paint drew it again.
                    EXPECT_LE(icon->glyphDraws() - before, 1) << "the second paint copies the kept glyph";
                }
                // Blending through an intermediate picture may round differently from painting
                // straight onto the ground, so two levels per channel are allowed. The two paints
                // of the button itself must match exactly.
                EXPECT_LE(QuorvelTest::largestChannelDifference(direct, second), 2)
                    << int(look) << " " << ratio;
                EXPECT_EQ(first, second);
            }
        }
    }
}

// The capsule, its border and the separator stand still while the circle
// and the panel's glow glide under and over them: they are drawn once and
// copied, and the copy looks as the capsule drawn directly.
TEST_F(DockTest, TheCapsuleIsDrawnOnceAndLooksAsDrawnDirectly) {
    Dock dock;
    dock.setTools({ToolID::home, ToolID::sales, ToolID::timers});
    dock.setSelected(ToolID::weather, false); // no circle over the capsule
    place(dock);
    for (const auto look : QuorvelKit::kThemeStyles) {
        Theme::setCurrent(look);
        for (const auto& [ratio, format] :
             {std::pair{1.0, QImage::Format_ARGB32_Premultiplied},
              std::pair{2.0, QImage::Format_ARGB32_Premultiplied}, std::pair{1.0, QImage::Format_RGB32}}) {
            auto draw = [&](bool direct) {
                QImage image(dock.size() * ratio, format);
                image.setDevicePixelRatio(ratio);
                image.fill(QColor(20, 30, 40));
                if (direct) {
                    // The capsule as the dock drew it on every frame before.
                    QPainter p(&image);
                    p.setRenderHint(QPainter::Antialiasing);
                    const QRectF capsule = dock.capsuleRect();
                    const double radius = capsule.height() / 2;
                    QPainterPath shape;
                    shape.addRoundedRect(capsule, radius, radius);
                    p.fillPath(shape, Theme::white(0.06));
                    p.setPen(QPen(Theme::white(0.06), 1));
                    // A pen 1 wide straddles its path. Moving the path in by 0.5, and the radius
                    // from 17 to 16.5, keeps the whole border inside the capsule.
                    p.drawRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
                    // The separator comes after three buttons of 28 each and the padding of 6,
                    // then 4 into its 9 wide slot: left + 6 + 84 + 4 = left + 94. That leaves 4 on
                    // either side of the 1 wide line.
                    const double sepX =
                        capsule.left() + Dock::kPaddingX + 3 * (DockIcon::kSide + Dock::kSpacing) + 4;
                    p.fillRect(QRectF(sepX, capsule.center().y() - 8, 1, 16), Palette::divider());
                } else {
                    // Empty flags leave out the child widgets as well as the background, so the
                    // buttons' glyphs stay out of the comparison and only the dock's own painting
                    // is seen.
                    dock.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
                }
                return image;
            };
            const QImage direct = draw(true);
            const int before = dock.capsuleDraws();
            const QImage first = draw(false);
            const QImage second = draw(false);
            const QImage third = draw(false);
            // The limit covers all three paints together, so at most the first may draw the
            // capsule.
            EXPECT_LE(dock.capsuleDraws() - before, 1) << "later paints copy the kept capsule";
            EXPECT_LE(QuorvelTest::largestChannelDifference(direct, second), 2) << int(look) << " " << ratio;
            EXPECT_EQ(first, third);
        }
    }
}
