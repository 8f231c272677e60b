// Pictures read at a smaller size keep their shape: a picture whose own
// orientation turns it a quarter comes out at the size asked for, turned.
#include "Quorvel/Foundation/PictureReader.h"

#include <QBuffer>
#include <QImageWriter>
#include <gtest/gtest.h>

using namespace Quorvel;

TEST(PictureReader, AQuarterTurnFromThePicturesOwnOrientationComesAfterTheSize) {
    // 400 × 200, left half red, right half blue, stored with the note that
    // it is to be shown turned a quarter clockwise.
    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(QColor(200, 0, 0));
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            wide.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "tiff");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(wide)) << writer.errorString().toStdString();

    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    reader.setAutoTransform(true);
    const QImage image = readPictureAt(reader, QSize(100, 50));
    ASSERT_EQ(image.size(), QSize(50, 100));
    // Turned clockwise, the red half is on top.
    EXPECT_EQ(image.pixel(25, 10) & 0xFFFFFF, qRgb(200, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(image.pixel(25, 90) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);
}
