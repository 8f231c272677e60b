#pragma once
// Pictures of the time tools for people to look at, written under
// build/tour/<folder>/: the widget on the panel's black at one pixel a point.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/Clock.h"
#include "tests/support/Tour.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace Quorvel::Testing {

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

inline bool saveTour(QWidget& widget, const QString& folder, const QString& name) {
    // Entrances wait out their stagger on the clock before their springs run.
    if (auto* virtualClock = dynamic_cast<Quorvel::VirtualClock*>(&Quorvel::Clock::shared()))
        virtualClock->advance(0.5);
    if (TourMotion::current()) TourMotion::current()->frames->run(3.0);
    bool saved = false;
    saveWidgetPicture(widget, folder, name, &saved);
    return saved;
}

} // namespace Quorvel::Testing
