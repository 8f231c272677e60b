#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "tests/support/Tour.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {
QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

// A clear picture of `size` with `glow` painted in the neon green around
// the shape in `bounds` (radius `radius`, key `key`), which is the
// rectangle `filled` in black.
QImage glowPicture(NeonGlow& glow, QSize size, const QRectF& bounds, double radius, std::vector<double> key,
                   const QRectF& filled) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    glow.paint(p, bounds, QColor(0x39, 0xFF, 0x88), radius, std::move(key),
               [&](QPainter& gp) { gp.fillRect(filled, Qt::black); });
    return img;
}
} // namespace

TEST(Theme, StartsNeon) {
    // Nothing in the test binary sets the look before this runs.
    EXPECT_EQ(Theme::current(), ThemeStyle::neon);
}

TEST(Theme, ToolColoursPerLook) {
    Testing::LookGuard guard(Theme::current());
    struct Case {
        ToolID tool;
        ThemeStyle look;
        QColor accent, tint;
    };
    const QColor white(Qt::white);
    const Case cases[] = {
        {ToolID::timers, ThemeStyle::minimal, white, rgb(0xFF, 0x6B, 0x3D)},
        {ToolID::timers, ThemeStyle::playful, rgb(0xFF, 0x6B, 0x3D), rgb(0xFF, 0x6B, 0x3D)},
        {ToolID::timers, ThemeStyle::neon, rgb(0xFF, 0x5A, 0x1F), rgb(0xFF, 0x5A, 0x1F)},
        {ToolID::home, ThemeStyle::playful, rgb(0xF2, 0xF2, 0xF7), rgb(0xF2, 0xF2, 0xF7)},
        {ToolID::home, ThemeStyle::neon, white, white},
        {ToolID::sales, ThemeStyle::minimal, white, rgb(0x30, 0xD1, 0x58)},
        {ToolID::shortcuts, ThemeStyle::neon, rgb(0xFF, 0x4F, 0xA3), rgb(0xFF, 0x4F, 0xA3)},
    };
    for (const Case& c : cases) {
        Theme::setCurrent(c.look);
        EXPECT_EQ(Theme::accent(c.tool), c.accent) << QuorvelKit::raw(c.tool) << " " << int(c.look);
        EXPECT_EQ(Theme::tint(c.tool), c.tint) << QuorvelKit::raw(c.tool) << " " << int(c.look);
        EXPECT_EQ(Theme::accent(c.tool).alphaF(), 1.0);
    }
    // Every tool is plain white through accent under minimal, never through tint.
    Theme::setCurrent(ThemeStyle::minimal);
    for (ToolID tool : QuorvelKit::kAllTools) {
        EXPECT_EQ(Theme::accent(tool), white);
        EXPECT_EQ(Theme::tint(tool), Theme::accent(tool, ThemeStyle::playful));
    }
    // Switching back and forth changes every colour at the next read.
    Theme::setCurrent(ThemeStyle::neon);
    const QColor neon = Theme::accent(ToolID::calendar);
    Theme::setCurrent(ThemeStyle::playful);
    EXPECT_NE(Theme::accent(ToolID::calendar), neon);
    Theme::setCurrent(ThemeStyle::neon);
    EXPECT_EQ(Theme::accent(ToolID::calendar), neon);
}

TEST(Theme, Tokens) {
    EXPECT_EQ(Palette::text(), QColor(255, 255, 255));
    EXPECT_NEAR(Palette::secondary().alphaF(), 0.6, 1e-4);
    EXPECT_NEAR(Palette::tertiary().alphaF(), 0.36, 1e-4);
    EXPECT_NEAR(Palette::divider().alphaF(), 0.08, 1e-4);
    EXPECT_NEAR(Palette::track().alphaF(), 0.09, 1e-4);
    EXPECT_EQ(Palette::up(), QColor(50, 215, 75));
    EXPECT_EQ(Palette::down(), QColor(255, 69, 58));
    EXPECT_EQ(Motion::kAppear, (QuorvelKit::Spring{0.36, 0.82, 0}));
    EXPECT_EQ(Motion::kPress, (QuorvelKit::Spring{0.26, 0.86, 0}));
    EXPECT_EQ(Theme::fromHex(0x635BFF), QColor(0x63, 0x5B, 0xFF));
}

TEST(Theme, MixRunsFromOneColourToTheOther) {
    const QColor a = Theme::fromHex(0x32D74B), b = Theme::withOpacity(Theme::fromHex(0xFF453A), 0.5);
    struct Case {
        double t;
        QRgb expected;
    };
    const Case cases[] = {
        {0, a.rgba()}, {-1, a.rgba()}, {1, b.rgba()}, {INFINITY, b.rgba()}, {NAN, a.rgba()}};
    for (const Case& c : cases)
        EXPECT_EQ(Theme::mix(a, b, c.t).rgba(), c.expected) << c.t;
    const QColor half = Theme::mix(a, b, 0.5);
    EXPECT_NEAR(half.redF(), (a.redF() + b.redF()) / 2, 1e-4);
    EXPECT_NEAR(half.greenF(), (a.greenF() + b.greenF()) / 2, 1e-4);
    EXPECT_NEAR(half.alphaF(), 0.75, 1e-3) << "opacity too";
}

TEST(NeonGlow, TwoShadowsUnderNeonOnly) {
    const QColor c(0x39, 0xFF, 0x88);
    EXPECT_TRUE(NeonGlow::shadows(c, 8, ThemeStyle::minimal).empty());
    EXPECT_TRUE(NeonGlow::shadows(c, 8, ThemeStyle::playful).empty());
    const auto s = NeonGlow::shadows(c, 8, ThemeStyle::neon);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_DOUBLE_EQ(s[0].radius, 4);
    EXPECT_NEAR(s[0].color.alphaF(), 0.75, 1e-4);
    EXPECT_DOUBLE_EQ(s[1].radius, 8);
    EXPECT_NEAR(s[1].color.alphaF(), 0.35, 1e-4);
    EXPECT_EQ(s[1].color.rgb(), c.rgb());
}

TEST(NeonGlow, PaintsAroundTheShapeAndCachesIt) {
    Testing::LookGuard guard(Theme::current());
    auto render = [](NeonGlow& glow, std::vector<double> key, double size) {
        return glowPicture(glow, QSize(60, 60), QRectF(20, 20, 20, 20), 8, std::move(key),
                           QRectF(30 - size / 2, 30 - size / 2, size, size));
    };
    Theme::setCurrent(ThemeStyle::playful);
    NeonGlow glow;
    QImage img = render(glow, {10}, 10);
    EXPECT_EQ(glow.renders(), 0);
    EXPECT_EQ(qAlpha(img.pixel(30, 30)), 0) << "nothing at all under playful";
    EXPECT_EQ(qAlpha(img.pixel(22, 30)), 0);

    Theme::setCurrent(ThemeStyle::neon);
    img = render(glow, {10}, 10);
    EXPECT_EQ(glow.renders(), 1);
    const QColor inside = img.pixelColor(30, 30), near = img.pixelColor(22, 30), far = img.pixelColor(2, 30);
    EXPECT_GT(inside.alphaF(), 0.6);
    EXPECT_GT(near.alphaF(), 0.02) << "the glow reaches past the shape";
    EXPECT_LT(near.alphaF(), inside.alphaF());
    EXPECT_LT(far.alphaF(), near.alphaF());
    EXPECT_GT(inside.green(), inside.red()) << "in the glow's colour";

    // Same shape, nothing recomputed; a changed shape renders again.
    render(glow, {10}, 10);
    render(glow, {10}, 10);
    EXPECT_EQ(glow.renders(), 1);
    render(glow, {14}, 14);
    EXPECT_EQ(glow.renders(), 2);
}

// A glowing shape that only moves (a badge settling, a selection gliding)
// keeps its blur: the glow is placed anew, pixel for pixel the glow a fresh
// blur would give there.
TEST(NeonGlow, AMovedShapeKeepsItsBlur) {
    Testing::LookGuard guard(Theme::current());
    Theme::setCurrent(ThemeStyle::neon);
    auto render = [](NeonGlow& glow, QPointF at) {
        const QRectF bounds(at, QSizeF(20, 20));
        return glowPicture(glow, QSize(90, 90), bounds, 8, {}, bounds.adjusted(4, 4, -4, -4));
    };
    NeonGlow moving;
    render(moving, {20, 20});
    const QImage moved = render(moving, {37, 29});
    EXPECT_EQ(moving.renders(), 1) << "moved, not blurred again";
    NeonGlow fresh;
    EXPECT_EQ(moved, render(fresh, {37, 29}));
    render(moving, {37, 29.5});
    EXPECT_EQ(moving.renders(), 1);
}

// Each tool switch makes its view, and the view's glows, anew: a shape
// blurred before, by any glow, is not blurred again, and its glow is pixel
// for pixel the same. Two shapes that only share the caller's key and
// bounds still get each its own blur.
TEST(NeonGlow, AViewMadeAgainFindsItsShapeBlurred) {
    Testing::LookGuard guard(Theme::current());
    Theme::setCurrent(ThemeStyle::neon);
    auto render = [](NeonGlow& glow, double inset) {
        const QRectF bounds(13, 11, 37, 23);
        return glowPicture(glow, QSize(70, 50), bounds, 7, {1, 2, 3}, bounds.adjusted(inset, 3, -inset, -3));
    };
    const int before = NeonGlow::blurs();
    NeonGlow first;
    const QImage drawn = render(first, 5);
    EXPECT_EQ(NeonGlow::blurs(), before + 1);

    NeonGlow again;
    EXPECT_EQ(render(again, 5), drawn);
    EXPECT_EQ(again.renders(), 1) << "coloured for this glow";
    EXPECT_EQ(NeonGlow::blurs(), before + 1) << "the blur was kept";

    NeonGlow other; // same key and bounds, another shape
    const QImage otherDrawn = render(other, 9);
    EXPECT_EQ(NeonGlow::blurs(), before + 2);
    EXPECT_NE(otherDrawn, drawn);
    EXPECT_EQ(render(first, 5), drawn);
}

// A component at rest is drawn from the same picture however often what is
// around it repaints: its glow is drawn as kept, without reading the
// picture's pixels again. A new picture is read (and blurred only if its
// pixels changed).
TEST(NeonPictureGlow, TheSamePictureIsNotReadAgain) {
    Testing::LookGuard guard(Theme::current());
    Theme::setCurrent(ThemeStyle::neon);
    QPixmap picture(40, 20);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.fillRect(QRect(5, 5, 30, 10), Qt::white);
    }
    NeonPictureGlow glow(8);
    const QColor green(0x39, 0xFF, 0x88);
    auto draw = [&](const QPixmap& pm, const QColor& colour) {
        QImage img(80, 60, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        glow.paint(p, pm, QPointF(20, 20), colour);
        return img;
    };
    const QImage first = draw(picture, green);
    EXPECT_EQ(draw(picture, green), first);
    EXPECT_EQ(draw(picture, green), first);
    EXPECT_EQ(glow.fingerprints(), 1);
    EXPECT_EQ(glow.renders(), 1);
    QPixmap same = picture.copy(); // new picture, same pixels: read, not blurred
    EXPECT_EQ(draw(same, green), first);
    EXPECT_EQ(glow.fingerprints(), 2);
    EXPECT_EQ(glow.renders(), 1);
    EXPECT_NE(draw(same, QColor(0xFF, 0x2D, 0x95)), first) << "a new colour is a new glow";
}

// A fade or a colour glide changes only the glow's colour: the cached blur
// is coloured again, and the picture is the one a fresh glow of that colour
// paints, never the old colour's.
TEST(NeonGlow, ANewColourAloneGivesTheFreshGlowOfThatColour) {
    Testing::LookGuard guard(Theme::current());
    Theme::setCurrent(ThemeStyle::neon);
    auto render = [](NeonGlow& glow, const QColor& colour) {
        QImage img(60, 60, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        glow.paint(p, QRectF(20, 20, 20, 20), colour, 8, {},
                   [](QPainter& gp) { gp.fillRect(QRectF(24, 24, 12, 12), Qt::black); });
        return img;
    };
    const QColor green(0x39, 0xFF, 0x88), pink(0xFF, 0x2D, 0x95);
    NeonGlow reused;
    render(reused, green);
    const QImage recoloured = render(reused, pink);
    EXPECT_EQ(reused.renders(), 2) << "a new picture for the new colour";
    NeonGlow fresh;
    EXPECT_EQ(recoloured, render(fresh, pink));
    EXPECT_NE(recoloured, render(fresh, green));
    // Back to the first colour.
    EXPECT_EQ(render(reused, green), render(fresh, green));
}
