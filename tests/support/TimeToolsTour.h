#pragma once
// Pictures of the time tools for people to look at, written under
// build/tour/<folder>/: the widget on the panel's black at one pixel a point.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/Clock.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace Quorvel::Testing {

struct LookGuard {
    ThemeStyle saved = Theme::current();
    explicit LookGuard(ThemeStyle look) { Theme::setCurrent(look); }
    ~LookGuard() { Theme::setCurrent(saved); }
};

// Animations on hand-stepped time: entrances, rolls and springs are run to
// their end before each picture.
struct TourMotion {
    Quorvel::ManualFrameSource* frames;
    TourMotion() {
        auto source = std::make_unique<Quorvel::ManualFrameSource>();
        frames = source.get();
        current() = this;
        Quorvel::AnimationDriver::shared().installFrameSource(std::move(source));
    }
    ~TourMotion() {
        current() = nullptr;
        Quorvel::AnimationDriver::shared().installFrameSource(std::make_unique<Quorvel::ManualFrameSource>());
    }
    static TourMotion*& current() {
        static TourMotion* motion = nullptr;
        return motion;
    }
};

inline QString lookName(ThemeStyle look) {
    const auto raw = QuorvelKit::raw(look);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

inline bool saveTour(QWidget& widget, const QString& folder, const QString& name) {
    // Entrances wait out their stagger on the clock before their springs run.
    if (auto* virtualClock = dynamic_cast<Quorvel::VirtualClock*>(&Quorvel::Clock::shared()))
        virtualClock->advance(0.5);
    if (TourMotion::current()) TourMotion::current()->frames->run(3.0);
    const QString dir = QStringLiteral(QUORVEL_TOUR_DIR "/") + folder;
    QDir().mkpath(dir);
    const int margin = 16;
    QImage content(widget.size(), QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::black);
    widget.render(&content, QPoint(), QRegion(), QWidget::DrawChildren);
    QImage image(widget.size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        p.drawImage(QPoint(margin, margin), content);
    }
    return image.save(dir + "/" + name + ".png");
}

} // namespace Quorvel::Testing
