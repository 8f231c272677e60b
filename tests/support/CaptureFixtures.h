#pragma once
// Shared by the capture tools' tests: a temporary support folder, a
// virtual clock, and pictures of the tools written to build/tour/.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/Clock.h"
#include "tests/support/MotionFixture.h"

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
        for (int i = 0; i < int(seconds * 60); ++i) frames_->advance(1.0 / 60);
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    std::shared_ptr<Quorvel::VirtualClock> clock;
};

struct LookGuard {
    Quorvel::ThemeStyle saved = Quorvel::Theme::current();
    explicit LookGuard(Quorvel::ThemeStyle look) { Quorvel::Theme::setCurrent(look); }
    ~LookGuard() { Quorvel::Theme::setCurrent(saved); }
};

// The widget on the panel's black, written to build/tour/<folder>/<name>.png.
inline bool saveTour(QWidget& widget, const QString& folder, const QString& name) {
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

inline QString lookName(Quorvel::ThemeStyle look) {
    const auto raw = QuorvelKit::raw(look);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}
