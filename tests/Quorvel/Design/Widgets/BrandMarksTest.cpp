/*
 * Checks how brand marks and file icons come out as values, paths and pixels. A mark's outline is
 * parsed into segments once, then replayed at a scale and origin to fit the rectangle it is drawn
 * in, and a logo sets that path on a tile whose geometry and fill come from static functions that
 * need no widget. The parse and lookup counters are shared by the whole process, so the tests
 * compare them with an earlier reading or an upper bound.
 */
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "Quorvel/Design/Tokens/FileIcon.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Quorvel;

// The lookup is exact: a different capital gives an empty result, just as an unknown name does, so
// a caller has to handle the missing brand.
TEST(BrandMarks, RawValuesColoursAndNames) {
    EXPECT_EQ(brandFromRaw("dodo"), Brand::dodo);
    EXPECT_FALSE(brandFromRaw("Dodo"));
    EXPECT_FALSE(brandFromRaw("paypal"));
    for (Brand b : kAllBrands)
        EXPECT_EQ(brandFromRaw(raw(b)), b);
    EXPECT_EQ(brandColor(Brand::stripe), QColor(0x63, 0x5B, 0xFF));
    EXPECT_EQ(brandColor(Brand::dodo), QColor(0xC6, 0xFE, 0x1E));
    EXPECT_EQ(brandColor(Brand::claude), QColor(0xD9, 0x77, 0x57));
    EXPECT_EQ(brandColor(Brand::codex), QColor(0x7A, 0x9D, 0xFF));
    EXPECT_EQ(BrandLogo(Brand::dodo, 40, BrandLogo::Style::tile).accessibleName(), "Dodo Payments");
    EXPECT_EQ(GoogleGLogo(20).accessibleName(), "Google");
}

TEST(BrandMarks, ShapeIsScaledToTheShorterSideAndCentred) {
    const QPainterPath inWide = BrandShape::path(Brand::stripe, QRectF(0, 0, 48, 24));
    // The shorter side sets the scale: 24 points give scale 1, and the spare width is halved, (48
    // - 24) / 2 = 12, so the mark spans x 12 to 36.
    const QPainterPath unit = BrandShape::replay(BrandShape::segments(Brand::stripe), 1, QPointF(12, 0));
    ASSERT_FALSE(inWide.isEmpty());
    EXPECT_EQ(inWide.boundingRect(), unit.boundingRect()) << "scale 1, origin x 12";
    const QRectF box = inWide.boundingRect();
    EXPECT_GE(box.left(), 12 - 0.01);
    EXPECT_LE(box.right(), 36 + 0.01);
    EXPECT_EQ(BrandShape::path(Brand::codex, QRectF(0, 0, 24, 24)).fillRule(), Qt::OddEvenFill);
    EXPECT_EQ(BrandShape::path(Brand::claude, QRectF(0, 0, 24, 24)).fillRule(), Qt::WindingFill);
}

TEST(BrandMarks, EachTextIsParsedOnce) {
    for (Brand b : kAllBrands)
        BrandShape::segments(b);
    // The loop above has already parsed what was left to parse, so the 50 rounds of drawing below
    // must leave this count as it is.
    const int parsed = BrandShape::parseCount();
    EXPECT_LE(parsed, 4);
    for (int i = 0; i < 50; ++i)
        for (Brand b : kAllBrands)
            BrandShape::path(b, QRectF(0, 0, 40, 40));
    EXPECT_EQ(BrandShape::parseCount(), parsed);
    for (Brand b : kAllBrands)
        EXPECT_GT(BrandShape::segments(b).size(), 4u) << raw(b);
    ASSERT_EQ(GoogleGLogo::pieces().size(), 4u);
    EXPECT_EQ(GoogleGLogo::pieces()[0].color, QColor(0xEA, 0x43, 0x35));
    for (const auto& piece : GoogleGLogo::pieces())
        EXPECT_FALSE(piece.path.isEmpty());
}

TEST(BrandMarks, TileGeometry) {
    // The mark is centred by halving what it leaves free: 0.6 of 40 is 24, with 8 on either side.
    // Further down, 0.64 of 50 gives 32 with 9 beside it, and 0.72 of 50 gives 36 with 7.
    const auto stripe = BrandLogo::tileGeometry(Brand::stripe, 40);
    EXPECT_EQ(stripe.mark, QRectF(8, 8, 24, 24));
    EXPECT_NEAR(stripe.cornerRadius, 10.4, 1e-9);
    EXPECT_TRUE(stripe.tile);
    const auto dodo = BrandLogo::tileGeometry(Brand::dodo, 50);
    EXPECT_FALSE(dodo.tile) << "no rounded tile";
    ASSERT_TRUE(dodo.disc);
    EXPECT_NEAR(dodo.disc->width(), 0.88 * 50, 1e-9);
    EXPECT_EQ(dodo.mark, QRectF(0, 0, 50, 50));
    EXPECT_EQ(BrandLogo::tileGeometry(Brand::claude, 50).mark, QRectF(9, 9, 32, 32));
    EXPECT_EQ(BrandLogo::tileGeometry(Brand::codex, 50).mark, QRectF(7, 7, 36, 36));
}

TEST(BrandMarks, GlyphFillByLook) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        // An empty colour stands for the gradient, so it is a valid answer and not a failure.
        EXPECT_FALSE(BrandLogo::glyphColor(Brand::codex, false, look)) << "the gradient under every look";
        EXPECT_EQ(BrandLogo::glyphColor(Brand::stripe, false, look), QColor(0x63, 0x5B, 0xFF));
    }
    EXPECT_EQ(BrandLogo::glyphColor(Brand::codex, true, ThemeStyle::minimal), QColor(Qt::white));
    EXPECT_FALSE(BrandLogo::glyphColor(Brand::codex, true, ThemeStyle::playful));
    EXPECT_EQ(BrandLogo::glyphColor(Brand::stripe, true, ThemeStyle::minimal), QColor(Qt::white));
    EXPECT_EQ(BrandLogo::glyphColor(Brand::stripe, true, ThemeStyle::neon), QColor(0x63, 0x5B, 0xFF));
}

TEST(BrandMarks, StripeTileDrawsAWhiteMarkOnItsColour) {
    BrandLogo logo(Brand::stripe, 40, BrandLogo::Style::tile);
    const QImage img = logo.grab().toImage();
    // The mark starts at x 8, so x 3 at mid-height shows bare tile, clear of the rounded corners.
    EXPECT_EQ(img.pixelColor(3, 20).rgb(), QColor(0x63, 0x5B, 0xFF).rgb()) << "tile";
    int white = 0;
    for (int y = 8; y < 32; ++y)
        for (int x = 8; x < 32; ++x)
            white += img.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, 100) << "the S";
}

TEST(FileIcon, LooksUpEachPathOnceWithinABound) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath("notes.txt"), b = dir.filePath("picture.png");
    QFile(a).open(QIODevice::WriteOnly);
    QFile(b).open(QIODevice::WriteOnly);
    QFile::link(a, dir.filePath("link.txt"));
    FileIconCache::clear();
    const int before = FileIconCache::lookups();
    EXPECT_FALSE(fileIcon(a).isNull());
    EXPECT_FALSE(fileIcon(a).isNull());
    EXPECT_EQ(FileIconCache::lookups() - before, 1);
    fileIcon(dir.filePath("link.txt"));
    EXPECT_EQ(FileIconCache::lookups() - before, 2) << "another path to the same file is its own entry";
    EXPECT_FALSE(fileIcon(dir.filePath("missing.pdf")).isNull()) << "never a null icon";
    EXPECT_FALSE(fileIcon(dir.path()).isNull());

    FileIconCache::setCapacity(2);
    EXPECT_EQ(FileIconCache::size(), 2);
    fileIcon(b);
    fileIcon(a);
    // From here the order of use decides: b is read again, which leaves a as the oldest, so
    // other.txt pushes a out and both count as lookups. Dropping by age of entry would push b out
    // instead and give n + 1.
    const int n = FileIconCache::lookups();
    fileIcon(b); // still cached: the two most recent
    EXPECT_EQ(FileIconCache::lookups(), n);
    fileIcon(dir.filePath("other.txt"));
    fileIcon(a); // pushed out by the bound
    EXPECT_EQ(FileIconCache::lookups(), n + 2);
    // The cache outlives this test, and a bound of 2 would carry over to later ones.
    FileIconCache::setCapacity(512);
    FileIconCache::clear();
}
