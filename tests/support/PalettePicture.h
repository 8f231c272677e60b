#pragma once
// A picture of the kind Qt garbles when it decodes it at a scaled size, for
// the tests of every preview that makes pictures smaller.
#include <QBuffer>
#include <QImage>
#include <QSize>
#include <gtest/gtest.h>

// A PNG of one bit a pixel with a palette of two colours, 400 × 200 unless
// asked otherwise: the left half kPaletteLeft, the right half
// kPaletteRight. Decoded at a scaled size, Qt turns such a picture into
// noise once it is made a good deal smaller.
inline constexpr QRgb kPaletteLeft = 0xFFC80000;  // rgb(200, 0, 0)
inline constexpr QRgb kPaletteRight = 0xFF0000FF; // rgb(0, 0, 255)
inline QByteArray twoColourPalettePng(QSize size = QSize(400, 200)) {
    QImage mono(size, QImage::Format_Mono);
    mono.setColorTable({kPaletteLeft, kPaletteRight});
    mono.fill(0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            mono.setPixel(x, y, 1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(mono.save(&buffer, "PNG"));
    return bytes;
}
// Whether `image` is that picture made smaller: every sixth pixel of each
// half, clear of the edges and of the middle, in the half's own colour.
inline ::testing::AssertionResult showsTheTwoHalves(const QImage& image) {
    const int w = image.width(), h = image.height();
    for (int y = 2; y < h - 2; y += 6) {
        for (int x = 2; x < w / 2 - 4; x += 6)
            if ((image.pixel(x, y) & 0xFFFFFF) != (kPaletteLeft & 0xFFFFFF))
                return ::testing::AssertionFailure() << "not the left colour at " << x << "," << y;
        for (int x = w / 2 + 4; x < w - 2; x += 6)
            if ((image.pixel(x, y) & 0xFFFFFF) != (kPaletteRight & 0xFFFFFF))
                return ::testing::AssertionFailure() << "not the right colour at " << x << "," << y;
    }
    return ::testing::AssertionSuccess();
}
