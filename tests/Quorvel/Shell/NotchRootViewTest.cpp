// The notch root view offscreen: the body it draws, its springs, the open
// panel's content, the flash pill, taps and the look change.
#include "tests/support/FakeNotchPlatform.h"
#include "tests/support/NotchTestStores.h"
#include "tests/support/MotionFixture.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/NotchRootView.h"
#include "Quorvel/Shell/ThemedRoot.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Shell/NotchState.h"
#include "Quorvel/Shell/Panel/ToolContent.h"
#include "tests/support/UserInput.h"
#include "tests/support/PaintWatch.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace Quorvel;
using QuorvelKit::ClosedStyle;
using QuorvelKit::OpenMode;

namespace {

class NotchRootViewTest : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        notchStores.settings.setClosedStyle(ClosedStyle::plain);
        notchStores.settings.setOpenMode(OpenMode::hover);
        Clock::install(clock);
        auto fake = std::make_unique<FakePlatform>();
        platform = fake.get();
        controller = std::make_unique<NotchController>(std::move(fake), notchStores());
        controller->layout(); // 190 × 30 closed, 690 × 375 panel, window 750 × 405
        view = std::make_unique<NotchRootView>(*controller);
        view->resize(750, 405);
        settle();
    }
    void TearDown() override {
        view.reset();
        controller.reset();
        Clock::install(nullptr);
        MotionFixture::TearDown();
    }
    void settle() { frames_->run(2.0); }
    QImage render() {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    FakePlatform* platform = nullptr;
    NotchTestStores notchStores;
    std::unique_ptr<NotchController> controller;
    std::unique_ptr<NotchRootView> view;
};

TEST_F(NotchRootViewTest, ClosedNotchIsABlackBodyAtTheTopCentre) {
    EXPECT_FALSE(controller->shown());
    EXPECT_EQ(view->bodyRect(), QRectF(280, 0, 190, 30));
    EXPECT_EQ(view->shape(), (NotchShape{6, 12}));
    const QImage image = render();
    EXPECT_TRUE(controller->shown()) << "the first frame tells the controller";
    EXPECT_EQ(image.pixelColor(375, 15), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(375, 40).alpha(), 0); // below the notch: nothing
    EXPECT_EQ(image.pixelColor(200, 5).alpha(), 0);  // beside it: nothing
    EXPECT_EQ(view->content(), nullptr);
    // The visible region is the body and nothing else (the flares' thin
    // tips, less than half a pixel, are left out).
    const QRect visible = view->visibleRegion().boundingRect();
    EXPECT_TRUE(QRect(280, 0, 190, 30).contains(visible));
    EXPECT_GE(visible.width(), 184);
    EXPECT_EQ(visible.height(), 30);
    EXPECT_FALSE(driver().isTicking()); // idle: no frames
}

TEST_F(NotchRootViewTest, OpeningGrowsTheBodyWithItsSpringAndFadesThePanelIn) {
    controller->setOpen(true);
    frames_->run(0.05);
    const QRectF early = view->bodyRect();
    EXPECT_GT(early.width(), 190);
    EXPECT_LT(early.width(), 690); // passes through the sizes between
    EXPECT_GT(view->shape().topRadius, 6);
    EXPECT_LT(view->shape().bottomRadius, 28);
    ASSERT_NE(view->content(), nullptr);
    auto* host = qobject_cast<ToolContentHost*>(view->content());
    ASSERT_NE(host, nullptr);

    settle();
    EXPECT_EQ(view->bodyRect(), QRectF(30, 0, 690, 375));
    EXPECT_EQ(view->shape(), (NotchShape{14, 28}));
    EXPECT_EQ(view->content()->geometry(), QRect(30, 0, 690, 375));
    EXPECT_FALSE(driver().isTicking());
    // Grown, the panel paints itself again: no picture of it is kept and
    // drawn anew for every change inside it.
    const GrabbedTransition* picture = GrabbedTransition::find(view->content());
    EXPECT_TRUE(!picture || !picture->isMoving());
    const QImage image = render();
    // The glow rises from the bottom middle; the top stays black.
    const QColor bottom = image.pixelColor(375, 370);
    EXPECT_GT(bottom.red(), 0);
    EXPECT_LT(image.pixelColor(375, 3).red(), 8);
    // The hairline edge shows while open.
    const QColor edge = image.pixelColor(45, 200);
    EXPECT_GT(edge.red(), 0);
    EXPECT_LT(edge.red(), 40);

    controller->setOpen(false);
    settle();
    EXPECT_EQ(view->bodyRect(), QRectF(280, 0, 190, 30));
    EXPECT_EQ(view->content(), nullptr);
}

// Frames of the open panel mostly repaint a part inside the body (a tool's
// entrance, a gauge). Such a part is painted without the outline and comes
// out exactly as in a whole repaint; a part that reaches the edge keeps it.
TEST_F(NotchRootViewTest, APartOfThePanelRepaintsAsTheWholePanelDoes) {
    controller->setOpen(true);
    settle();
    render(); // the tool's entrances start with its first frame
    settle();
    const QImage whole = render();
    auto repaint = [&](const QRegion& part) {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->render(&image, part.boundingRect().topLeft(), part, QWidget::DrawChildren);
        return image;
    };
    const struct {
        const char* what;
        QRegion part;
    } cases[] = {
        {"inside", QRegion(100, 60, 300, 200)},
        {"inside, two pieces", QRegion(100, 60, 50, 50) + QRegion(500, 300, 80, 60)},
        // Inside the body's bounds, across its outline (the sides stand in
        // by the top radius, the bottom corners are rounded).
        {"across the left side", QRegion(31, 100, 30, 40)},
        {"across a bottom corner", QRegion(45, 340, 40, 35)},
        {"along the bottom edge", QRegion(200, 360, 200, 15)},
    };
    for (const auto& c : cases) {
        const QImage part = repaint(c.part);
        for (const QRect& r : c.part) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ASSERT_EQ(part.pixel(x, y), whole.pixel(x, y)) << c.what << " at " << x << "," << y;
        }
    }
}

// A tool switch glides the glow to the new tool's colour over a third of a
// second, repainting the whole panel each frame; the body's antialiased
// outline is not traced again for each of those frames, and the glide still
// passes through the colours between with the edge in place.
TEST_F(NotchRootViewTest, TheGlowGlidesToTheNewToolWithoutTracingTheOutlineEachFrame) {
    controller->setOpen(true);
    settle();
    render();
    settle();
    const QImage before = render();
    const QPoint glow(375, 370), edge(45, 200);
    const QuorvelKit::ToolID from = controller->state().tool();
    const QuorvelKit::ToolID to =
        from == QuorvelKit::ToolID::weather ? QuorvelKit::ToolID::clipboard : QuorvelKit::ToolID::weather;
    ASSERT_NE(Theme::accent(from), Theme::accent(to));
    controller->state().setTool(to);

    const int traces = view->outlineTraces();
    std::vector<QImage> glide;
    for (int i = 0; i < 12; ++i) {
        frames_->run(1.0 / 60);
        glide.push_back(render());
    }
    EXPECT_LE(view->outlineTraces() - traces, 1) << "12 frames of the glide";
    {
        // Mid-glide, a part inside the body repaints (black, then the glow
        // blended over it) exactly as the whole frame drew it (the glow over
        // black copied).
        const QImage whole = render();
        const QRect part(100, 60, 300, 300);
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->render(&image, part.topLeft(), QRegion(part), QWidget::DrawChildren);
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                ASSERT_EQ(image.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
    }
    settle();
    const QImage after = render();
    ASSERT_NE(before.pixel(glow), after.pixel(glow));

    // Some frame of the glide shows a colour strictly between the two.
    auto between = [](int a, int x, int b) { return (a < x && x < b) || (b < x && x < a); };
    bool passedBetween = false;
    for (const QImage& frame : glide) {
        const QColor a = before.pixelColor(glow), x = frame.pixelColor(glow), b = after.pixelColor(glow);
        passedBetween |= between(a.red(), x.red(), b.red()) || between(a.green(), x.green(), b.green()) ||
                         between(a.blue(), x.blue(), b.blue());
        // Where the glow does not reach, the colours stay to a level or two
        // (the hairline edge, the top); the body's rounded rim keeps its
        // coverage.
        for (const QPoint at : {edge, QPoint(375, 3)}) {
            const QColor f = frame.pixelColor(at), r = after.pixelColor(at);
            EXPECT_LE(std::abs(f.red() - r.red()) + std::abs(f.green() - r.green()) +
                          std::abs(f.blue() - r.blue()),
                      3)
                << at.x() << "," << at.y();
        }
        for (const QPoint at : {QPoint(700, 372), QPoint(30, 200), QPoint(719, 100)})
            EXPECT_EQ(qAlpha(frame.pixel(at)), qAlpha(after.pixel(at))) << at.x() << "," << at.y();
    }
    EXPECT_TRUE(passedBetween);
}

// The glide of the glow's colour repaints only where the glow lies (the
// body's top corners, where it has faded out, are left alone) and only on
// frames whose colour changes as stored: between two tools of one colour
// (every tool is white in the minimal look) it repaints nothing until it
// settles, and then repaints the glow's reach as at rest.
TEST_F(NotchRootViewTest, TheGlideRepaintsOnlyWhereAndWhenTheGlowChanges) {
    for (const auto look : {QuorvelKit::ThemeStyle::neon, QuorvelKit::ThemeStyle::minimal}) {
        Theme::setCurrent(look);
        view = std::make_unique<NotchRootView>(*controller);
        view->resize(750, 405);
        view->show();
        controller->setOpen(true);
        settle();
        QuorvelTest::PaintWatch watch(view.get());
        const QuorvelKit::ToolID from = controller->state().tool();
        const QuorvelKit::ToolID to =
            from == QuorvelKit::ToolID::weather ? QuorvelKit::ToolID::clipboard : QuorvelKit::ToolID::weather;
        controller->state().setTool(to);
        // The switch's own first frame may repaint more (Qt merges the
        // updates queued while the tool changed); the glide's frames follow.
        frames_->run(1.0 / 60);
        watch.reset();
        for (int i = 0; i < 11; ++i) {
            frames_->run(1.0 / 60);
            QCoreApplication::processEvents();
        }
        const QRegion painted = watch.painted();
        const QRectF body = view->bodyRect();
        if (look == QuorvelKit::ThemeStyle::minimal) {
            EXPECT_EQ(watch.paints(), 0) << "white to white changes no pixel";
        } else {
            EXPECT_GE(watch.paints(), 5) << "the glide is drawn";
            for (const QRect corner :
                 {QRect(int(body.left()) + 2, 2, 24, 12), QRect(int(body.right()) - 26, 2, 24, 12)})
                EXPECT_FALSE(painted.intersects(corner)) << corner.x();
            EXPECT_TRUE(painted.contains(QPoint(int(body.center().x()), int(body.bottom()) - 3)));
        }
        // Settled, the glow's reach is drawn as at rest once more.
        watch.reset();
        settle();
        EXPECT_TRUE(watch.painted().contains(QPoint(int(body.center().x()), int(body.bottom()) - 3)));
        view->hide();
        controller->setOpen(false);
        settle();
    }
    Theme::setCurrent(QuorvelKit::ThemeStyle::neon);
}

// A frame of the glide that repaints a part tints only that part of the
// glow for its colour; a later repaint of more, in the same colour, shows
// the rest in that colour too, as a view that drew the frame whole.
TEST_F(NotchRootViewTest, AGlideFrameDrawnInPartsLooksAsDrawnWhole) {
    controller->setOpen(true);
    settle();
    NotchRootView twin(*controller);
    twin.resize(view->size());
    settle();
    const QuorvelKit::ToolID from = controller->state().tool();
    controller->state().setTool(from == QuorvelKit::ToolID::weather ? QuorvelKit::ToolID::clipboard
                                                                    : QuorvelKit::ToolID::weather);
    const auto renderOf = [](QWidget& w, const QRegion& region) {
        QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        w.render(&image, QPoint(), region, QWidget::DrawChildren);
        return image;
    };
    for (int i = 0; i < 6; ++i) {
        frames_->run(1.0 / 60);
        // Parts across the body's edge (as the glide's own repaints are);
        // parts inside it are drawn as at rest.
        (void)renderOf(*view, QRegion(300, 250, 150, 140));
        (void)renderOf(*view, QRegion(10, 60, 200, 300));
        EXPECT_EQ(renderOf(*view, QRegion()), renderOf(twin, QRegion())) << "frame " << i;
    }
}

TEST_F(NotchRootViewTest, HoverGrowsTheNotchOnlyInClickMode) {
    controller->state().setHovering(true);
    settle();
    EXPECT_EQ(view->bodyRect().size(), QSizeF(190, 30));
    notchStores.settings.setOpenMode(OpenMode::click);
    settle();
    EXPECT_EQ(view->bodyRect().size(), QSizeF(200, 33));
    controller->state().setHovering(false);
}

TEST_F(NotchRootViewTest, CardsDropOutAndEachNewCardGetsItsOwnView) {
    FakeCards alerts;
    controller->setAlertSource(&alerts);
    alerts.show({{500, 114}, NotchCardSource::Shape::card, "sale|1"});
    settle();
    EXPECT_EQ(view->bodyRect(), QRectF(125, 0, 500, 114));
    EXPECT_EQ(view->shape(), (NotchShape{14, 24}));
    ASSERT_NE(view->content(), nullptr);
    EXPECT_EQ(view->content()->objectName(), "sale|1");
    // A deleted first view's address may be reused by the next one: follow
    // the object itself, not its address.
    QPointer<QWidget> first = view->content();
    alerts.show({{500, 114}, NotchCardSource::Shape::card, "sale|2"});
    settle();
    EXPECT_TRUE(first.isNull() || view->content() != first.data());
    EXPECT_EQ(view->content()->objectName(), "sale|2");

    // A tap while a card hangs does not open the panel.
    view->show();
    QuorvelTest::UserInput::click(view.get(), QPoint(375, 20));
    EXPECT_FALSE(controller->state().open());

    // Opening while the card shows: the panel wins, the card gave way.
    controller->setOpen(true);
    settle();
    EXPECT_EQ(view->appearance().content, NotchAppearance::Content::panel);
    EXPECT_EQ(alerts.opened, 1);
    controller->setAlertSource(nullptr);
}

TEST_F(NotchRootViewTest, AClickOnTheNotchOpensItButALongPressDoesNothing) {
    view->show();
    QuorvelTest::UserInput::click(view.get(), QPoint(200, 10)); // beside the notch
    EXPECT_FALSE(controller->state().open());

    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(375, 10));
    QTest::qWait(400);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(375, 10));
    EXPECT_FALSE(controller->state().open());

    QuorvelTest::UserInput::click(view.get(), QPoint(375, 10));
    EXPECT_TRUE(controller->state().open());
}

TEST_F(NotchRootViewTest, FlashShowsAsAPillBelowTheClosedNotchOnly) {
    notchStores.live.showFlash("Copied");
    settle();
    const std::optional<QRectF> pill = view->pillRect();
    ASSERT_TRUE(pill.has_value());
    EXPECT_DOUBLE_EQ(pill->top(), 34); // 4 points below the notch
    EXPECT_NEAR(pill->center().x(), 375, 0.5);
    EXPECT_TRUE(view->visibleRegion().contains(pill->center().toPoint()));
    const QImage image = render();
    EXPECT_EQ(image.pixelColor(int(pill->left()) + 4, int(pill->center().y())), QColor(Qt::black));

    controller->setOpen(true);
    settle();
    EXPECT_FALSE(view->pillRect().has_value()); // the header shows it while open
    controller->setOpen(false);
    settle();
    EXPECT_TRUE(view->pillRect().has_value());
    clock->advance(1.4); // the live status clears it
    settle();
    EXPECT_FALSE(view->pillRect().has_value());
}

TEST_F(NotchRootViewTest, LookChangeRebuildsTheViewsButKeepsThePanelOpen) {
    ThemedRoot root(*controller);
    root.resize(750, 405);
    controller->setOpen(true);
    settle();
    QPointer<NotchRootView> before = root.rootView();
    notchStores.settings.setTheme(QuorvelKit::ThemeStyle::minimal);
    EXPECT_TRUE(before.isNull());
    ASSERT_NE(root.rootView(), nullptr);
    EXPECT_TRUE(controller->state().open());
    EXPECT_EQ(root.rootView()->appearance().content, NotchAppearance::Content::panel);
}

} // namespace

namespace {

class Fill : public QWidget {
public:
    Fill(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

// Cards whose whole look is a child filling them in the card's colour, so
// a pixel shows whether the child moves with its card.
class ColouredCards : public FakeCards {
public:
    QWidget* makeView(QWidget* parent) override {
        auto* view = FakeCards::makeView(parent);
        auto* fill = new Fill(current && current->key == "b" ? Qt::red : Qt::white, view);
        fill->setGeometry(0, 0, 500, 114);
        return view;
    }
};

} // namespace

TEST_F(NotchRootViewTest, ANewCardCrossFadesOverThePictureOfTheOld) {
    view->show();
    ColouredCards alerts;
    controller->setAlertSource(&alerts);
    alerts.show({{500, 114}, NotchCardSource::Shape::card, "a"});
    frames_->run(0.05);
    ASSERT_NE(view->content(), nullptr);
    const auto* fading = GrabbedTransition::find(view->content());
    ASSERT_NE(fading, nullptr) << "the card fades in as one picture";
    EXPECT_GT(fading->frame().opacity, 0);
    EXPECT_LT(fading->frame().opacity, 1);
    settle();
    EXPECT_EQ(render().pixelColor(375, 60), QColor(Qt::white));

    alerts.show({{500, 114}, NotchCardSource::Shape::card, "b"});
    frames_->run(0.08);
    ASSERT_TRUE(view->leavingContent().isShowing());
    const QColor mixed = render().pixelColor(375, 60);
    EXPECT_GT(mixed.green(), 10) << "the old card is still there, fading";
    EXPECT_GT(mixed.red(), mixed.green() + 50) << "the new card is coming in over it";
    EXPECT_LT(mixed.red(), 250);
    settle();
    EXPECT_FALSE(view->leavingContent().isShowing());
    EXPECT_EQ(render().pixelColor(375, 60), QColor(Qt::red));
    EXPECT_FALSE(driver().isTicking());
    controller->setAlertSource(nullptr);
}

TEST_F(NotchRootViewTest, ClosingFadesThePanelOutInAFewHundredthsOfASecond) {
    view->show();
    controller->setOpen(true);
    settle();
    controller->setOpen(false);
    EXPECT_EQ(view->content(), nullptr) << "the panel itself goes at once";
    ASSERT_TRUE(view->leavingContent().isShowing());
    frames_->run(0.04);
    EXPECT_GT(view->leavingContent().opacity(), 0);
    EXPECT_LT(view->leavingContent().opacity(), 1);
    frames_->run(0.05);
    EXPECT_FALSE(view->leavingContent().isShowing()) << "gone after 0.08 s";
    settle();
    EXPECT_FALSE(driver().isTicking());
}

// A card that arrives while the body is still growing shows inside the
// body from its first frames, fading in, and never outside it.
TEST_F(NotchRootViewTest, ACardArrivingWhileTheBodyGrowsShowsInsideIt) {
    view->show();
    ColouredCards alerts;
    controller->setAlertSource(&alerts);
    alerts.show({{500, 114}, NotchCardSource::Shape::card, "a"});
    double lastGrey = 0;
    for (int frame = 1; frame <= 12; ++frame) {
        frames_->run(1.0 / 60);
        const QRectF body = view->bodyRect();
        ASSERT_LT(body.height(), 114) << "still growing at frame " << frame;
        const QImage image = render();
        // Inside the body, under the top edge, the white card shows through
        // the black body as it fades in.
        const QColor inside = image.pixelColor(375, int(std::min(body.height(), 60.0)) - 3);
        EXPECT_GT(inside.red(), 0) << "frame " << frame;
        EXPECT_GE(inside.red(), lastGrey - 1) << "frame " << frame;
        lastGrey = inside.red();
        // Below the body nothing is drawn, card or not.
        if (body.bottom() + 4 < 114) {
            EXPECT_EQ(image.pixelColor(375, int(body.bottom()) + 3).alpha(), 0) << frame;
        }
    }
    EXPECT_GT(lastGrey, 100) << "well on its way in after 0.2 s";
    // The body's edge clips one picture: nothing inside the card repainted,
    // so it was drawn once, not once a frame.
    const auto* picture = GrabbedTransition::find(view->content());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->grabs(), 1);
    settle();
    EXPECT_EQ(render().pixelColor(375, 60), QColor(Qt::white));
    controller->setAlertSource(nullptr);
}
