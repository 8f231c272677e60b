#pragma once
// Writes pictures of the status tools and their Home cards under
// build/tour/<folder>/, on black with a margin, for people to look at.
#include "tests/support/Tour.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace QuorvelTest {

using Quorvel::Testing::expectShows;
using Quorvel::Testing::LookGuard;
using Quorvel::Testing::lookName;

// The picture of `widget`; also saved as <folder>/<name>-<look>.png.
inline QImage tourShot(QWidget& widget, const QString& folder, const QString& name) {
    QCoreApplication::processEvents(); // layouts and finished transitions settle first
    const QImage content = Quorvel::Testing::renderWidget(widget);
    const QString file = name + "-" + lookName(Quorvel::Theme::current());
    EXPECT_TRUE(Quorvel::Testing::savePicture(content, folder, file)) << file.toStdString();
    return content;
}

// Whether any pixel of `image` differs from black.
inline bool drewSomething(const QImage& image) {
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixelColor(x, y).rgb() != QColor(Qt::black).rgb()) return true;
    return false;
}

} // namespace QuorvelTest
