#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/WidgetCard.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/PaintWatch.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

// A plain child that fills itself white and counts how often it is drawn.
class Swatch : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

// Paints a grey square of its `level` at `spot`, white elsewhere.
class Spotted : public QWidget {
public:
    using QWidget::QWidget;
    int level = 0;
    QRect spot{8, 8, 12, 12};
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.fillRect(spot, QColor(level, level, level));
    }
};

// A component that draws nothing itself: whatever shows is its child's.
class Holder : public Component {
public:
    using Component::Component;
    using Component::setGlow;

protected:
    void paint(QPainter&) override {}
};

// A black window to render frames of.
class Stage : public QWidget {
public:
    Stage() {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
        resize(160, 120);
    }
    QImage frame() { return grab().toImage(); }
};

int grey(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y));
}

// The owner of a leaving picture: paints it over black.
class LeavingOwner : public Stage {
public:
    LeavingPicture leaving{[this](const QRect& r) { update(r); }};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        leaving.paint(p);
    }
};

class GrabbedTransitionTest : public MotionFixture {};

} // namespace

TEST_F(GrabbedTransitionTest, EntranceFadesAndRaisesTheChildrenWithTheirParent) {
    Stage stage;
    auto* holder = new Holder(&stage);
    holder->setGeometry(20, 20, 100, 60);
    auto* swatch = new Swatch(holder);
    swatch->setGeometry(10, 10, 80, 40); // window: x 30…109, y 30…69
    holder->setAppearIndex(0);
    stage.show();

    // Hidden before the spring has moved: the child too.
    EXPECT_EQ(grey(stage.frame(), 60, 50), 0);

    frames_->run(0.06);
    const Entrance* entrance = holder->entrance();
    ASSERT_GT(entrance->opacity(), 0.05);
    ASSERT_LT(entrance->opacity(), 0.95);
    ASSERT_GT(entrance->offsetY(), 2);
    QImage mid = stage.frame();
    const int middle = grey(mid, 60, 50);
    EXPECT_GT(middle, 10) << "the child fades in with its parent";
    EXPECT_LT(middle, 245) << "not all there yet";
    EXPECT_EQ(grey(mid, 60, 30), 0) << "its top row is still lower down";
    const int lowered = 30 + int(std::ceil(entrance->offsetY())) + 1;
    EXPECT_NEAR(grey(mid, 60, lowered), middle, 2);

    frames_->run(2);
    EXPECT_FALSE(driver().isTicking()) << "nothing ticks once it is in place";
    EXPECT_FALSE(holder->graphicsEffect()->isEnabled()) << "at rest the child paints itself";
    const QImage settled = stage.frame();
    EXPECT_EQ(grey(settled, 60, 50), 255);
    EXPECT_EQ(grey(settled, 60, 30), 255);
    EXPECT_EQ(grey(settled, 60, 70), 0);
}

// Once an entrance looks settled (its last stretch and slight overshoot no
// longer show) nothing is redrawn for it, though its spring runs on a little.
TEST_F(GrabbedTransitionTest, AnEntranceThatLooksSettledIsNotRedrawn) {
    Stage stage;
    auto* holder = new Holder(&stage);
    holder->setGeometry(20, 20, 100, 60);
    (new Swatch(holder))->setGeometry(10, 10, 80, 40);
    stage.show();
    frames_->run(2);
    const QImage rest = stage.frame();
    holder->hide();
    holder->setAppearIndex(0);
    QuorvelTest::PaintWatch watch(&stage);
    holder->show();
    int frames = 0, redrawnAtRest = 0;
    bool looksSettled = false;
    while (driver().isTicking() && frames < 120) {
        watch.reset();
        frames_->advance(1.0 / 60);
        ++frames;
        if (looksSettled && !watch.painted().isEmpty()) ++redrawnAtRest;
        if (!looksSettled && stage.frame() == rest) looksSettled = true;
    }
    ASSERT_FALSE(driver().isTicking());
    EXPECT_TRUE(looksSettled);
    EXPECT_GT(frames, 10) << "the entrance is seen";
    EXPECT_EQ(redrawnAtRest, 0) << "of " << frames << " frames";
    EXPECT_EQ(stage.frame(), rest);
}

// While a card rises into place its picture's reach grows only by whole
// pixels: a new reach makes Qt repaint the card's whole parent (and drop
// every picture around it), which the last stretch of the rise, less than a
// pixel from rest, and its slight overshoot must not cost on every frame.
// Qt repaints the parent as the picture comes and goes; nothing more.
TEST_F(GrabbedTransitionTest, ARiseSettlingIntoPlaceRepaintsItsCardNotItsParent) {
    Stage stage;
    stage.resize(400, 300);
    auto* holder = new Holder(&stage);
    holder->setGeometry(20, 20, 100, 60);
    (new Swatch(holder))->setGeometry(10, 10, 80, 40);
    stage.show();
    frames_->run(2);
    holder->hide();
    holder->setAppearIndex(0);
    QuorvelTest::PaintWatch watch(&stage);
    holder->show();
    // The card, its rise of 8 points and a pixel of antialiasing.
    const QRect reach = holder->geometry().adjusted(-2, -2, 2, 10);
    int frames = 0, moving = 0, beyond = 0;
    while (driver().isTicking() && frames < 120) {
        watch.reset();
        frames_->advance(1.0 / 60);
        ++frames;
        const QRegion painted = watch.painted();
        if (painted.isEmpty()) continue;
        ++moving;
        if (!reach.contains(painted.boundingRect())) ++beyond;
    }
    EXPECT_GT(moving, 10) << "the rise is seen";
    EXPECT_LE(beyond, 2) << "of " << moving << " frames repainted more than the card's reach";
}

TEST_F(GrabbedTransitionTest, PictureIsDrawnAgainOnlyWhenSomethingInsideChanges) {
    Stage stage;
    auto* holder = new Holder(&stage);
    holder->setGeometry(20, 20, 100, 60);
    auto* swatch = new Swatch(holder);
    swatch->setGeometry(10, 10, 80, 40);
    holder->setAppearIndex(0);
    stage.show();
    frames_->run(0.03);
    stage.frame();
    auto* transition = GrabbedTransition::find(holder);
    ASSERT_NE(transition, nullptr);
    ASSERT_TRUE(transition->isMoving());
    const int grabs = transition->grabs();
    const int paints = swatch->paints;
    ASSERT_GE(grabs, 1);

    // Frames that only move the picture reuse it.
    for (int i = 0; i < 4; ++i) {
        frames_->advance(1.0 / 60);
        stage.frame();
    }
    EXPECT_EQ(transition->grabs(), grabs);
    EXPECT_EQ(swatch->paints, paints);

    // The child asks to be redrawn: the next frame shows it afresh.
    swatch->update();
    frames_->advance(1.0 / 60);
    stage.frame();
    EXPECT_EQ(transition->grabs(), grabs + 1);
    EXPECT_EQ(swatch->paints, paints + 1);
    frames_->run(2);
    EXPECT_FALSE(driver().isTicking());
}

// A child that announces the part it changed has only that part drawn
// afresh into the moving picture; the picture then shows exactly what a
// whole new one would, also inside a second moving picture. Any ordinary
// repaint inside still redraws all of it.
TEST_F(GrabbedTransitionTest, AnAnnouncedPartIsAllThatIsDrawnAgain) {
    Stage stage;
    auto* holder = new Holder(&stage);
    holder->setGeometry(20, 20, 100, 60);
    auto* spotted = new Spotted(holder);
    spotted->setGeometry(10, 10, 80, 40);
    auto* twin = new Swatch(holder); // elsewhere in the picture
    twin->setGeometry(92, 10, 6, 6);
    stage.show();
    // A clip keeps the subtree drawn as a picture without moving it.
    auto* transition = GrabbedTransition::of(holder);
    transition->setClip(QRectF(holder->rect()));
    ASSERT_TRUE(transition->isMoving());
    stage.frame();
    const int grabs = transition->grabs();

    const QPoint spot = spotted->mapTo(&stage, spotted->spot.center());
    for (int level : {40, 120, 200}) {
        spotted->level = level;
        GrabbedTransition::updatePart(spotted, spotted->spot);
        EXPECT_EQ(grey(stage.frame(), spot.x(), spot.y()), level);
    }
    EXPECT_EQ(transition->grabs(), grabs);
    EXPECT_EQ(transition->partRedraws(), 3);
    const int twinPaints = twin->paints;

    // The picture drawn in parts is the picture drawn whole.
    const QImage inParts = stage.frame();
    spotted->update();
    EXPECT_EQ(stage.frame(), inParts);
    EXPECT_EQ(transition->grabs(), grabs + 1);
    EXPECT_EQ(twin->paints, twinPaints + 1);

    // Inside a second moving picture, the part is drawn afresh in both,
    // and the inner picture's own moves are parts of the outer one.
    auto* inner = GrabbedTransition::of(spotted);
    inner->setFrame(this, {0.9, QPointF(2, 1), 1});
    const QImage before = stage.frame();
    const int outerGrabs = transition->grabs();
    const int outerParts = transition->partRedraws();
    inner->setFrame(this, {0.8, QPointF(2, 1), 1}); // within its reach so far
    spotted->level = 10;
    GrabbedTransition::updatePart(spotted, spotted->spot);
    const QImage twice = stage.frame();
    EXPECT_NE(twice, before);
    EXPECT_EQ(transition->grabs(), outerGrabs);
    EXPECT_EQ(transition->partRedraws(), outerParts + 1);
    EXPECT_EQ(inner->partRedraws(), 1);
    spotted->update();
    EXPECT_EQ(stage.frame(), twice);
    EXPECT_EQ(transition->grabs(), outerGrabs + 1);
    inner->setFrame(this, {});

    transition->setClip(std::nullopt);
    // At rest there is no picture: the announcement repaints the child.
    ASSERT_FALSE(transition->isMoving());
    QuorvelTest::PaintWatch watch(spotted);
    watch.reset();
    GrabbedTransition::updatePart(spotted, spotted->spot);
    EXPECT_EQ(watch.painted(), QRegion(spotted->spot));
}

// A card that starts rising inside a moving picture has no picture of its
// own yet. A part announced inside it in the same frame (a chart drawing in
// as its card starts to rise) has the card drawn whole, but only the card's
// place in the enclosing picture, which stays.
TEST_F(GrabbedTransitionTest, APartInsideAPictureNotYetDrawnKeepsTheEnclosingOne) {
    Stage stage;
    auto* holder = new Holder(&stage);
    holder->setGeometry(20, 20, 100, 60);
    auto* card = new Holder(holder);
    card->setGeometry(10, 10, 80, 40);
    auto* spotted = new Spotted(card);
    spotted->setGeometry(0, 0, 80, 40);
    stage.show();
    auto* outer = GrabbedTransition::of(holder);
    outer->setClip(QRectF(holder->rect()));
    // The card waits for its turn to rise, unseen, so it has no picture.
    auto* inner = GrabbedTransition::of(card);
    inner->setFrame(this, {0, QPointF(0, 8), 1});
    stage.frame();
    const int outerGrabs = outer->grabs();

    // Its first visible frame, and a part changed inside it before either
    // picture is drawn.
    inner->setFrame(this, {0.5, QPointF(0, 6), 1});
    spotted->level = 120;
    GrabbedTransition::updatePart(spotted, spotted->spot);
    const QImage inParts = stage.frame();
    EXPECT_EQ(outer->grabs(), outerGrabs);
    EXPECT_EQ(inner->grabs(), 1);
    const QPoint spot = spotted->mapTo(&stage, spotted->spot.center() + QPoint(0, 6));
    EXPECT_NEAR(grey(inParts, spot.x(), spot.y()), 60, 2);
    // The same as a whole new picture.
    spotted->update();
    EXPECT_EQ(stage.frame(), inParts);
    EXPECT_EQ(outer->grabs(), outerGrabs + 1);
}

TEST_F(GrabbedTransitionTest, PressShrinksTheCardWithItsContent) {
    Stage stage;
    stage.resize(240, 160);
    auto* swatch = new Swatch();
    auto* card = new WidgetCard(
        ToolID::home, QStringLiteral("Card"), std::nullopt, [] {}, swatch, &stage);
    card->setGeometry(20, 20, 200, 120);
    stage.show();
    const QRect content = swatch->geometry().translated(card->pos());
    const QPoint edge(content.left() + 1, content.center().y());
    EXPECT_EQ(grey(stage.frame(), edge.x(), edge.y()), 255);

    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(100, 60));
    frames_->run(1);
    EXPECT_NEAR(card->cardScale(), 0.95, 1e-3);
    auto* transition = GrabbedTransition::find(card);
    ASSERT_NE(transition, nullptr);
    EXPECT_NEAR(transition->frame().scale, card->cardScale(), 1e-9);
    EXPECT_LT(grey(stage.frame(), edge.x(), edge.y()), 128) << "the content's edge moved in with the card";

    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(100, 60));
    frames_->run(1);
    EXPECT_FALSE(driver().isTicking());
    EXPECT_FALSE(transition->isMoving());
    EXPECT_EQ(grey(stage.frame(), edge.x(), edge.y()), 255);
}

TEST_F(GrabbedTransitionTest, HoverGrowsTheCardAndItStaysGrownWhileHovered) {
    Stage stage;
    auto* card = new WidgetCard(
        ToolID::home, QStringLiteral("Card"), std::nullopt, [] {}, new Swatch(), &stage);
    card->setGeometry(20, 20, 120, 80);
    stage.show();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(card, &enter);
    frames_->run(1);
    EXPECT_FALSE(driver().isTicking());
    EXPECT_NEAR(GrabbedTransition::find(card)->frame().scale, WidgetCard::kHoverScale, 1e-4);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card, &leave);
    frames_->run(1);
    EXPECT_FALSE(GrabbedTransition::find(card)->isMoving());
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(GrabbedTransitionTest, MoversCombineAndARestFrameTakesAMoverAway) {
    Stage stage;
    auto* w = new QWidget(&stage);
    w->setGeometry(10, 10, 50, 50);
    stage.show();
    auto* t = GrabbedTransition::of(w);
    ASSERT_EQ(GrabbedTransition::of(w), t) << "one transition a widget";
    int a = 0, b = 0;
    t->setFrame(&a, {0.5, QPointF(0, 4), 1});
    t->setFrame(&b, {0.5, QPointF(2, 0), 0.9});
    EXPECT_DOUBLE_EQ(t->frame().opacity, 0.25);
    EXPECT_EQ(t->frame().offset, QPointF(2, 4));
    EXPECT_DOUBLE_EQ(t->frame().scale, 0.9);
    EXPECT_TRUE(t->isEnabled());
    t->setFrame(&a, {});
    EXPECT_DOUBLE_EQ(t->frame().opacity, 0.5);
    t->setFrame(&b, {});
    EXPECT_FALSE(t->isMoving());
    EXPECT_FALSE(t->isEnabled()) << "no buffer at rest";

    // A widget with an effect of its own keeps it.
    auto* other = new QWidget(&stage);
    auto* fade = new QGraphicsOpacityEffect(other);
    other->setGraphicsEffect(fade);
    EXPECT_EQ(GrabbedTransition::of(other), nullptr);
    EXPECT_EQ(other->graphicsEffect(), fade);
}

TEST_F(GrabbedTransitionTest, ReplacedEntranceLeavesNoFadeBehind) {
    Stage stage;
    auto* holder = new Holder(&stage);
    holder->setGeometry(20, 20, 100, 60);
    holder->setAppearIndex(5);
    holder->setStaggerIndex(20); // list items from 12 on show at once
    stage.show();
    EXPECT_FALSE(GrabbedTransition::find(holder)->isMoving());
    EXPECT_FALSE(driver().isTicking());
}

TEST_F(GrabbedTransitionTest, LeavingPictureFadesOutWhereTheViewStoodThenLetsGo) {
    LeavingOwner owner;
    auto* view = new Swatch(&owner);
    view->setGeometry(20, 20, 60, 40);
    owner.show();
    owner.leaving.take(view, 0.08);
    delete view; // the view goes at once; its picture stays a moment
    ASSERT_TRUE(owner.leaving.isShowing());
    EXPECT_EQ(owner.leaving.rect(), QRect(20, 20, 60, 40));

    frames_->run(0.04);
    const int mid = grey(owner.frame(), 50, 40);
    EXPECT_GT(mid, 10);
    EXPECT_LT(mid, 245);
    EXPECT_EQ(grey(owner.frame(), 10, 10), 0);

    frames_->run(0.1);
    EXPECT_FALSE(owner.leaving.isShowing());
    EXPECT_FALSE(driver().isTicking());
    EXPECT_EQ(grey(owner.frame(), 50, 40), 0);
}

TEST_F(GrabbedTransitionTest, LeavingPictureKeepsNothingUnderReduceMotionOrForAHiddenView) {
    LeavingOwner owner;
    auto* view = new Swatch(&owner);
    view->setGeometry(20, 20, 60, 40);
    owner.show();
    driver().setReduceMotion(true);
    owner.leaving.take(view, 0.08);
    EXPECT_FALSE(owner.leaving.isShowing());
    driver().setReduceMotion(false);
    view->hide();
    owner.leaving.take(view, 0.08);
    EXPECT_FALSE(owner.leaving.isShowing());
    EXPECT_FALSE(driver().isTicking());
}

// A component that carries a glow (the neon look's) has its transition for
// good. Outside neon the glow draws nothing: at rest the component paints
// itself, and a window rendered into an image shows it after its entrance.
TEST_F(GrabbedTransitionTest, AGlowThatDrawsNothingLeavesTheComponentPaintingItselfAtRest) {
    const ThemeStyle saved = Theme::current();
    Theme::setCurrent(ThemeStyle::minimal);
    Stage stage;
    auto* holder = new Holder(&stage);
    holder->setGeometry(20, 20, 100, 60);
    auto* swatch = new Swatch(holder);
    swatch->setGeometry(10, 10, 80, 40);
    holder->setGlow(6, [] { return QColor(Qt::red); });
    holder->setAppearIndex(3);
    stage.show();
    frames_->run(3);

    EXPECT_FALSE(holder->graphicsEffect()->isEnabled());
    QImage image(stage.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    stage.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(grey(image, 60, 50), 255) << "the settled component is drawn";
    Theme::setCurrent(saved);
}
