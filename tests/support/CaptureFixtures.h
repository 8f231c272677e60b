#pragma once
// Shared by the capture tools' tests: a temporary support folder, a
// virtual clock, and pictures of the tools written to build/tour/.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/Clock.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/Tour.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

class CaptureFixture : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        clock = std::make_shared<Quorvel::VirtualClock>(QuorvelKit::Date::fromUnix(1'800'000'000));
        Quorvel::Clock::install(clock);
    }
    void TearDown() override {
        Quorvel::Clock::install(nullptr);
        MotionFixture::TearDown();
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Lets animations settle and queued events run.
    void settle(double seconds = 1.5) {
        for (int i = 0; i < int(seconds * 60); ++i)
            frames_->advance(1.0 / 60);
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    std::shared_ptr<Quorvel::VirtualClock> clock;
};

using Quorvel::Testing::LookGuard;
using Quorvel::Testing::lookName;

// The widget on the panel's black, written to build/tour/<folder>/<name>.png.
inline bool saveTour(QWidget& widget, const QString& folder, const QString& name) {
    bool saved = false;
    Quorvel::Testing::saveWidgetPicture(widget, folder, name, &saved);
    return saved;
}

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
