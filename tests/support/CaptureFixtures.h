#pragma once
// Shared by the capture tools' tests: a temporary support folder, a
// virtual clock, and pictures of the tools written to build/tour/.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/Clock.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/Tour.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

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

using Quorvel::Testing::expectShows;
using Quorvel::Testing::LookGuard;
using Quorvel::Testing::lookName;

// The widget on the panel's black, written to build/tour/<folder>/<name>.png.
inline bool saveTour(QWidget& widget, const QString& folder, const QString& name) {
    bool saved = false;
    Quorvel::Testing::saveWidgetPicture(widget, folder, name, &saved);
    return saved;
}
