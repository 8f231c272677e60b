#include "Quorvel/Shell/NotchShape.h"

#include <gtest/gtest.h>

using Quorvel::NotchShape;

namespace {

// The on-curve points of the outline in order: the start, the end of every
// line and the end of every curve (control points skipped).
std::vector<QPointF> corners(const QPainterPath& path) {
    std::vector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const bool curveEnd =
            e.type == QPainterPath::CurveToDataElement &&
            (i + 1 == path.elementCount() || path.elementAt(i + 1).type != QPainterPath::CurveToDataElement);
        if (e.type == QPainterPath::MoveToElement || e.type == QPainterPath::LineToElement || curveEnd)
            points.emplace_back(e.x, e.y);
    }
    return points;
}

TEST(NotchShape, OutlineIsOneClosedPathOfFourCurvesAndThreeLines) {
    const QRectF frame(10, 0, 200, 40);
    const QPainterPath path = NotchShape{6, 12}.path(frame);
    int moves = 0, curves = 0, lines = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        switch (path.elementAt(i).type) {
        case QPainterPath::MoveToElement:
            ++moves;
            break;
        case QPainterPath::CurveToElement:
            ++curves;
            break;
        case QPainterPath::LineToElement:
            ++lines;
            break;
        default:
            break;
        }
    }
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(curves, 4);
    EXPECT_EQ(lines, 4); // three sides and the closing edge along the top
    const std::vector<QPointF> expected = {
        {10, 0},   {16, 6},   // left top flare
        {16, 28},  {28, 40},  // left side, left bottom corner
        {192, 40}, {204, 28}, // bottom, right bottom corner
        {204, 6},  {210, 0},  // right side, right top flare
        {10, 0},              // closed back at the top-left corner
    };
    EXPECT_EQ(corners(path), expected);
}

TEST(NotchShape, RadiiAreClampedOnlyAtTheBottom) {
    struct Case {
        double top, bottom;
        QRectF frame;
        double usedBottom;
    } cases[] = {
        {14, 24, {0, 0, 200, 30}, 15},  // 30 high: half the height
        {14, 24, {0, 0, 200, 114}, 24}, // tall enough: as given
        {6, 12, {0, 0, 10, 8}, 4},      // top flare keeps its 6 on a tiny frame
    };
    for (const Case& c : cases) {
        const std::vector<QPointF> pts = corners(NotchShape{c.top, c.bottom}.path(c.frame));
        EXPECT_EQ(pts[1], QPointF(c.top, c.top));
        EXPECT_EQ(pts[2], QPointF(c.top, c.frame.height() - c.usedBottom)) << c.frame.height();
        EXPECT_EQ(pts[3], QPointF(c.top + c.usedBottom, c.frame.height()));
    }
}

TEST(NotchShape, ZeroRadiiFillThePlainRectangle) {
    const QRectF frame(0, 0, 100, 30);
    const QPainterPath path = NotchShape{0, 0}.path(frame);
    EXPECT_EQ(path.boundingRect(), frame);
    for (QPointF p : {QPointF(0.5, 0.5), QPointF(99.5, 0.5), QPointF(0.5, 29.5), QPointF(99.5, 29.5)})
        EXPECT_TRUE(path.contains(p)) << p.x() << "," << p.y();
}

TEST(NotchShape, FlaresWidenTheTopAndRoundedCornersCutTheBottom) {
    const QRectF frame(0, 0, 200, 40);
    const QPainterPath path = NotchShape{14, 28}.path(frame);
    EXPECT_TRUE(path.contains(QPointF(5, 0.3))); // the flare reaches the frame's edge at the top
    EXPECT_FALSE(path.contains(QPointF(3, 20))); // below it the body is inset by 14
    EXPECT_TRUE(path.contains(QPointF(15, 20)));
    EXPECT_FALSE(path.contains(QPointF(16, 39))); // rounded bottom-left corner
    EXPECT_TRUE(path.contains(QPointF(100, 39.5)));
}

TEST(NotchShape, AnimatableDataIsTheRadiusPair) {
    NotchShape shape{6, 10};
    EXPECT_EQ(shape.animatableData(), std::make_pair(6.0, 10.0));
    shape.setAnimatableData({14, 28});
    EXPECT_EQ(shape, (NotchShape{14, 28}));
}

} // namespace
