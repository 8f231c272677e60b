// Pictures of Mirror for people to look at, written to build/tour/mirror/
// under each look: every camera state and the running stage with and
// without the ring light.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Mirror/MirrorTool.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/Tour.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstdlib>
#include <gtest/gtest.h>
#include <tuple>

using namespace Quorvel;
using Quorvel::Testing::LookGuard;
using Quorvel::Testing::lookName;

namespace {

// Returns the picture as well as saving it, so a caller can go on to count pixels in it.
QImage save(QWidget& tool, const QString& name) {
    QApplication::processEvents(); // pending layouts
    return Testing::expectSavedPicture(tool, QStringLiteral("mirror"), name);
}

// Pixels of the stand-in scene's light block (see scene()): the camera's
// picture is on screen.
int scenePixels(const QImage& image) {
    // A pixel counts when each channel is within 15 of the block's colour, so red must be 215 to
    // 245. The gradient behind the block reaches at most red 200, so it adds nothing to the count.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - 230) < 16 && std::abs(c.green() - 200) < 16 &&
                std::abs(c.blue() - 170) < 16)
                ++count;
        }
    return count;
}

// A camera that behaves as the test says, standing in for real hardware.
class TourCamera : public CameraBackend {
public:
    explicit TourCamera(MirrorCamera::Phase phase) : phase_(phase) {}
    // The list is empty for noCamera alone; the other phases offer one device and are told apart
    // by access() and attach().
    std::vector<CameraDevice> devices() const override {
        if (phase_ == MirrorCamera::Phase::noCamera) return {};
        return {{"/dev/video0", QStringLiteral("Integrated Camera"), true, true}};
    }
    // failed and running both fall to the default: access is granted, and attach() then decides
    // between them.
    Access access(const CameraDevice&) const override {
        switch (phase_) {
        case MirrorCamera::Phase::checking:
            return Access::notDetermined;
        case MirrorCamera::Phase::denied:
            return Access::denied;
        default:
            return Access::authorized;
        }
    }
    // The callback is dropped unanswered, so access stays undetermined and the checking state can
    // hold still for its picture.
    void requestAccess(std::function<void(bool)>) override {}
    bool attach(const CameraDevice&) override { return phase_ != MirrorCamera::Phase::failed; }
    bool hasInput() const override { return phase_ == MirrorCamera::Phase::running; }
    bool isRunning() const override { return running_; }
    void start() override { running_ = true; }
    void stop() override { running_ = false; }
    void setVideoSink(QVideoSink* sink) override { sink_ = sink; }
    // Public so that the test can push a frame into it; null until setVideoSink() is called.
    QVideoSink* sink_ = nullptr;

private:
    MirrorCamera::Phase phase_;
    bool running_ = false;
};

// A stand-in picture: a warm gradient with a lighter block on its left.
QVideoFrame scene() {
    QImage image(320, 180, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 320, 180);
    g.setColorAt(0, QColor(70, 60, 90));
    g.setColorAt(1, QColor(200, 140, 100));
    p.fillRect(image.rect(), g);
    p.fillRect(QRect(40, 50, 80, 90), QColor(230, 200, 170));
    // Painting has to be finished before the image's rows are read below.
    p.end();
    // Format_ARGB32 keeps each pixel as one 32-bit word, which on a little-endian machine lies in
    // memory as B, G, R, A. That is the BGRA8888 order, so rows can be copied without conversion.
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRA8888));
    frame.map(QVideoFrame::WriteOnly);
    // Copied row by row because the frame may pad its rows: the image's take 320 * 4 = 1280 bytes,
    // while bytesPerLine(0) can be larger.
    for (int y = 0; y < image.height(); ++y)
        memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), size_t(image.width()) * 4);
    frame.unmap();
    return frame;
}

} // namespace

class MirrorTour : public MotionFixture {};

TEST_F(MirrorTour, EveryStateInEveryLook) {
    using Phase = MirrorCamera::Phase;
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        const QString suffix = QStringLiteral("-") + lookName(look);
        for (auto [phase, name, says] : {std::tuple{Phase::checking, "checking", "Starting the camera…"},
                                         std::tuple{Phase::denied, "denied", "Camera access is off"},
                                         std::tuple{Phase::noCamera, "no-camera", "No camera connected"},
                                         std::tuple{Phase::failed, "failed", "Couldn't start the camera"}}) {
            // A new folder for each state keeps stored defaults from carrying over. Declared
            // before defaults and tool, it is removed only after both are destroyed.
            QTemporaryDir dir;
            UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
            MirrorTool tool(std::make_unique<TourCamera>(phase), defaults,
                            Theme::accent(ToolID::mirror, look));
            tool.resize(640, 250);
            tool.show();
            frames_->run(1.5);
            // The tool was never told the phase; it has to arrive at it from the backend's
            // answers.
            EXPECT_EQ(tool.camera().phase(), phase);
            save(tool, QString::fromLatin1(name) + suffix);
            Testing::expectShows(tool, {QString::fromUtf8(says)}, QString::fromLatin1(name) + suffix);
        }
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        auto camera = std::make_unique<TourCamera>(Phase::running);
        // Taken before the move below, which leaves camera null.
        TourCamera* backend = camera.get();
        MirrorTool tool(std::move(camera), defaults, Theme::accent(ToolID::mirror, look));
        tool.resize(640, 250);
        tool.show();
        // A null sink would crash the next line, so this ends the whole test, remaining looks
        // included.
        ASSERT_TRUE(backend->sink_);
        backend->sink_->setVideoFrame(scene());
        // A short run first, to picture the stage soon after its first frame; the longer run below
        // comes before the final picture.
        frames_->run(0.45);
        save(tool, QStringLiteral("running-drawing") + suffix);
        frames_->run(1.5);
        const QImage running = save(tool, QStringLiteral("running") + suffix);
        Testing::expectShows(tool, {"Camera preview, mirrored", "Ring light\tOff"}, "running" + suffix);
        // The block covers 80 * 90 = 7200 pixels of the 320 by 180 scene, and mirroring moves them
        // without changing their number.
        EXPECT_GT(scenePixels(running), 1000) << "the camera's picture is not on screen";
        tool.toggleRingLight();
        frames_->run(1.5);
        const QImage lit = save(tool, QStringLiteral("running-ring-light") + suffix);
        Testing::expectShows(tool, {"Ring light\tOn"}, "running-ring-light" + suffix);
        // The same count must hold with the light on, so the ring may neither hide the block nor
        // shift its colour by 16 or more across most of it.
        EXPECT_GT(scenePixels(lit), 1000) << "the camera's picture is not on screen";
    }
}
