#pragma once
// Writes pictures of the status tools and their Home cards under
// build/tour/<folder>/, on black with a margin, for people to look at.
#include "Quorvel/Design/Tokens/Theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QGraphicsEffect>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace QuorvelTest {

struct LookGuard {
    Quorvel::ThemeStyle saved = Quorvel::Theme::current();
    explicit LookGuard(Quorvel::ThemeStyle look) { Quorvel::Theme::setCurrent(look); }
    ~LookGuard() { Quorvel::Theme::setCurrent(saved); }
};

inline QString lookName(Quorvel::ThemeStyle look) {
    const auto raw = QuorvelKit::raw(look);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

// The picture of `widget`; also saved as <folder>/<name>-<look>.png.
inline QImage tourShot(QWidget& widget, const QString& folder, const QString& name) {
    const QString dir = QStringLiteral(QUORVEL_TOUR_DIR "/") + folder;
    QDir().mkpath(dir);
    QCoreApplication::processEvents(); // layouts and finished transitions settle first
    QImage content(widget.size(), QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::black);
    // QWidget::render leaves out children drawn through a graphics effect
    // (the design's transitions) under the offscreen platform; once the
    // entrances have settled the effects change nothing, so they step aside
    // for the picture.
    std::vector<QGraphicsEffect*> paused;
    for (auto* child : widget.findChildren<QWidget*>())
        if (auto* effect = child->graphicsEffect(); effect && effect->isEnabled()) {
            effect->setEnabled(false);
            paused.push_back(effect);
        }
    widget.render(&content, QPoint(), QRegion(), QWidget::DrawChildren);
    for (auto* effect : paused) effect->setEnabled(true);
    QImage image(widget.size() + QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        p.drawImage(QPoint(16, 16), content);
    }
    const QString file = dir + "/" + name + "-" + lookName(Quorvel::Theme::current()) + ".png";
    EXPECT_TRUE(image.save(file)) << file.toStdString();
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
