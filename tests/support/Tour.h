#pragma once
// Pictures of views for people to look at, written under build/tour/: the
// widget on the panel's black at one pixel a point, with a margin around it.
#include "Quorvel/Design/Tokens/Theme.h"

#include "Quorvel/App/TestHook.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStringList>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace Quorvel::Testing {

// Switches the look for one scope.
struct LookGuard {
    ThemeStyle saved = Theme::current();
    explicit LookGuard(ThemeStyle look) { Theme::setCurrent(look); }
    ~LookGuard() { Theme::setCurrent(saved); }
};

inline QString lookName(ThemeStyle look) {
    const auto raw = QuorvelKit::raw(look);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

// The widget and everything inside it over `background`. The window
// background is part of the render, in `background`: without it Qt leaves
// out children that carry a graphics effect at rest (glowing buttons outside
// the neon look paint nothing).
inline QImage renderWidget(QWidget& widget, QColor background = Qt::black) {
    QImage content(widget.size(), QImage::Format_ARGB32_Premultiplied);
    content.fill(background);
    const bool ownPalette = widget.testAttribute(Qt::WA_SetPalette);
    const QPalette saved = widget.palette();
    QPalette painted = saved;
    painted.setColor(QPalette::Window, background);
    widget.setPalette(painted);
    widget.render(&content, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    if (ownPalette) {
        widget.setPalette(saved);
    } else {
        widget.setPalette(QPalette());
        widget.setAttribute(Qt::WA_SetPalette, false);
    }
    return content;
}

// Writes `content` with a 16-point black margin to
// build/tour/<folder>/<name>.png.
inline bool savePicture(const QImage& content, const QString& folder, const QString& name) {
    const QString dir = QStringLiteral(QUORVEL_TOUR_DIR "/") + folder;
    QDir().mkpath(dir);
    const int margin = 16;
    QImage image(content.size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        p.drawImage(QPoint(margin, margin), content);
    }
    return image.save(dir + "/" + name + ".png");
}

// The widget's picture, written as above; returns what was drawn.
inline QImage saveWidgetPicture(QWidget& widget, const QString& folder, const QString& name,
                                bool* saved = nullptr) {
    const QImage content = renderWidget(widget);
    const bool ok = savePicture(content, folder, name);
    if (saved) *saved = ok;
    return content;
}

// The widget's picture, written as above; a test failure when it cannot be.
inline QImage expectSavedPicture(QWidget& widget, const QString& folder, const QString& name) {
    bool saved = false;
    QImage content = saveWidgetPicture(widget, folder, name, &saved);
    EXPECT_TRUE(saved) << name.toStdString();
    return content;
}

// What `widget` tells a user in words: the lines of its visible widgets'
// accessible names and descriptions (what a screen reader says and the test
// hook lists), one string. A tour's picture goes with a check of this, so a
// screen that lost its content fails instead of saving a picture of it.
inline QString shownTexts(const QWidget& widget) {
    return Quorvel::TestHook::visibleTexts(&widget).join(QLatin1Char('\n'));
}

// A test failure for each of `texts` that `widget` does not tell its user
// (see shownTexts), naming the picture it goes with.
inline void expectShows(const QWidget& widget, const QStringList& texts, const QString& picture) {
    const QString shown = shownTexts(widget);
    for (const QString& text : texts)
        EXPECT_TRUE(shown.contains(text))
            << picture.toStdString() << " does not show \"" << text.toStdString() << "\"; it shows:\n"
            << shown.toStdString();
}

} // namespace Quorvel::Testing
