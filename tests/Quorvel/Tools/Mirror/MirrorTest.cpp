// The camera's phases over a fake backend, the mirrored picture through a
// real video sink, and this machine's own camera backend (it has none).
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Mirror/MirrorCamera.h"
#include "Quorvel/Tools/Mirror/MirrorTool.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <utility>

using namespace Quorvel;
using Phase = MirrorCamera::Phase;

namespace {

class FakeCamera : public CameraBackend {
public:
    std::vector<CameraDevice> list;
    Access accessAnswer = Access::authorized;
    bool grant = true;
    bool refuseOpen = false;
    bool refuseInput = false;
    std::function<void(bool)> pendingAnswer;
    std::vector<QByteArray> attached;
    bool input = false, running = false;
    int starts = 0, stops = 0;
    QVideoSink* sink = nullptr;
    // Set: the backend is not ready until `ready()`; until then it is not
    // to be asked anything.
    bool slowToPrepare = false;
    std::function<void()> pendingReady;
    mutable int asked = 0;

    void prepare(std::function<void()> ready) override {
        if (slowToPrepare)
            pendingReady = std::move(ready);
        else
            ready();
    }
    std::vector<CameraDevice> devices() const override {
        ++asked;
        return list;
    }
    Access access(const CameraDevice&) const override { return accessAnswer; }
    void requestAccess(std::function<void(bool)> answer) override { pendingAnswer = std::move(answer); }
    bool attach(const CameraDevice& device) override {
        attached.push_back(device.id);
        if (refuseOpen) return false;
        input = !refuseInput;
        return true;
    }
    bool hasInput() const override { return input; }
    bool isRunning() const override { return running; }
    void start() override {
        ++starts;
        running = true;
    }
    void stop() override {
        ++stops;
        running = false;
    }
    void setVideoSink(QVideoSink* s) override { sink = s; }
    // The camera told to run fails to start (busy) or stops by itself.
    void fail() {
        input = running = false;
        Q_EMIT failed();
    }
    void plugIn(CameraDevice d) {
        list.push_back(std::move(d));
        Q_EMIT devicesChanged();
    }
};

const CameraDevice builtIn{"/dev/video0", "Integrated Camera", true, true};
const CameraDevice webcam{"/dev/video2", "USB Webcam", false, false};

struct Camera {
    FakeCamera* fake;
    MirrorCamera camera;
    explicit Camera(std::unique_ptr<FakeCamera> f) : fake(f.get()), camera(std::move(f)) {}
};

std::unique_ptr<FakeCamera> fakeWith(std::vector<CameraDevice> list) {
    auto f = std::make_unique<FakeCamera>();
    f->list = std::move(list);
    return f;
}

} // namespace

TEST(MirrorCamera, PicksTheCameraFacingTheUserElseTheDefaultElseTheFirst) {
    const CameraDevice other{"c", "Capture card", false, false};
    const CameraDevice preferred{"d", "Default", false, true};
    EXPECT_EQ(MirrorCamera::pick({webcam, builtIn})->id, builtIn.id);
    EXPECT_EQ(MirrorCamera::pick({other, preferred})->id, "d");
    EXPECT_EQ(MirrorCamera::pick({webcam, other})->id, webcam.id);
    EXPECT_FALSE(MirrorCamera::pick({}));
}

TEST(MirrorCamera, NoCameraWatchesAndAPluggedInCameraStartsIt) {
    Camera c(fakeWith({}));
    c.fake->accessAnswer = CameraBackend::Access::notDetermined;
    c.camera.start();
    EXPECT_EQ(c.camera.phase(), Phase::noCamera);
    EXPECT_TRUE(c.camera.watching());
    EXPECT_FALSE(c.fake->pendingAnswer); // no access question without a camera
    c.camera.start();                    // "Check again" with still nothing
    EXPECT_EQ(c.camera.phase(), Phase::noCamera);
    EXPECT_TRUE(c.camera.watching());

    c.fake->plugIn(webcam);
    EXPECT_EQ(c.camera.phase(), Phase::checking);
    ASSERT_TRUE(c.fake->pendingAnswer);
    c.fake->pendingAnswer(true);
    EXPECT_EQ(c.camera.phase(), Phase::running);
    EXPECT_EQ(c.camera.deviceName(), "USB Webcam");
    EXPECT_FALSE(c.camera.watching());
    EXPECT_TRUE(c.fake->running);
}

TEST(MirrorCamera, PhasesFromAccessAndConfiguration) {
    Camera denied(fakeWith({builtIn}));
    denied.fake->accessAnswer = CameraBackend::Access::denied;
    denied.camera.start();
    EXPECT_EQ(denied.camera.phase(), Phase::denied);
    EXPECT_TRUE(denied.fake->attached.empty());

    Camera refused(fakeWith({builtIn}));
    refused.fake->accessAnswer = CameraBackend::Access::notDetermined;
    refused.camera.start();
    refused.fake->pendingAnswer(false);
    EXPECT_EQ(refused.camera.phase(), Phase::denied);

    Camera busy(fakeWith({builtIn}));
    busy.fake->refuseOpen = true;
    busy.camera.start();
    EXPECT_EQ(busy.camera.phase(), Phase::failed);
    busy.fake->refuseOpen = false;
    busy.fake->refuseInput = true;
    busy.camera.start(); // "Try again" configures afresh
    EXPECT_EQ(busy.camera.phase(), Phase::failed);
    EXPECT_FALSE(busy.camera.configured());
    busy.fake->refuseInput = false;
    busy.camera.start();
    EXPECT_EQ(busy.camera.phase(), Phase::running);
    EXPECT_EQ(busy.fake->attached.size(), 3u);
}

TEST(MirrorCamera, RestartsWithoutConfiguringAgain) {
    Camera c(fakeWith({webcam, builtIn}));
    c.camera.start();
    ASSERT_EQ(c.camera.phase(), Phase::running);
    EXPECT_EQ(c.camera.deviceName(), "Integrated Camera");
    c.camera.start(); // repeated starts add nothing
    EXPECT_EQ(c.fake->attached.size(), 1u);
    EXPECT_EQ(c.fake->starts, 1);
    c.camera.stop();
    EXPECT_EQ(c.camera.phase(), Phase::running); // stop leaves the phase
    EXPECT_FALSE(c.fake->running);
    c.fake->plugIn({"x", "Other", true, false}); // not watching: ignored
    c.camera.start();
    EXPECT_EQ(c.fake->attached.size(), 1u);
    EXPECT_EQ(c.fake->starts, 2);
    EXPECT_EQ(c.camera.deviceName(), "Integrated Camera");
    // Access taken away while the camera lives: the next start is denied.
    c.fake->accessAnswer = CameraBackend::Access::denied;
    c.camera.stop();
    c.camera.start();
    EXPECT_EQ(c.camera.phase(), Phase::denied);
}

TEST(MirrorCamera, AStartWaitsForTheBackendToBeReadyAndAStopCancelsIt) {
    for (bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stopped before ready" : "ready while wanted");
        Camera c(fakeWith({builtIn}));
        c.fake->slowToPrepare = true;
        c.camera.start();
        c.camera.start(); // a second start asks for nothing more
        EXPECT_EQ(c.camera.phase(), Phase::checking);
        EXPECT_EQ(c.fake->asked, 0);
        EXPECT_TRUE(c.fake->attached.empty());
        ASSERT_TRUE(c.fake->pendingReady);
        if (stopFirst) c.camera.stop();
        std::exchange(c.fake->pendingReady, {})();
        EXPECT_EQ(c.camera.phase(), stopFirst ? Phase::checking : Phase::running);
        EXPECT_EQ(c.fake->running, !stopFirst);
        // Once ready it is never asked to prepare again.
        c.camera.stop();
        c.camera.start();
        EXPECT_FALSE(c.fake->pendingReady);
        EXPECT_EQ(c.camera.phase(), Phase::running);
        EXPECT_TRUE(c.fake->running);
    }
}

class MirrorToolTest : public MotionFixture {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
};

TEST_F(MirrorToolTest, StagePaintsTheFrameMirroredFilledAndClipped) {
    // Under the minimal look no glow reaches outside the frame.
    const ThemeStyle saved = Theme::current();
    Theme::setCurrent(ThemeStyle::minimal);
    auto fake = fakeWith({builtIn});
    FakeCamera* backend = fake.get();
    MirrorTool tool(std::move(fake), defaults, QColor(Qt::green));
    tool.resize(640, 260);
    tool.show();
    ASSERT_TRUE(tool.stage());
    ASSERT_EQ(backend->sink, tool.stage()->videoSink());
    EXPECT_EQ(tool.stage()->chipText(), "Integrated Camera");

    // A picture that is red on its left half and blue on its right, pushed
    // through the real sink the camera session would feed.
    QVideoFrame frame(QVideoFrameFormat(QSize(64, 36), QVideoFrameFormat::Format_BGRA8888));
    ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
    for (int y = 0; y < 36; ++y) {
        auto* line = reinterpret_cast<quint32*>(frame.bits(0) + y * frame.bytesPerLine(0));
        for (int x = 0; x < 64; ++x)
            line[x] = x < 32 ? 0xFFFF0000u : 0xFF0000FFu;
    }
    frame.unmap();
    backend->sink->setVideoFrame(frame);
    frames_->run(1.5);

    QImage shot(tool.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::white);
    tool.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRectF f = tool.stage()->frameRect();
    EXPECT_NEAR(f.width() / f.height(), 16.0 / 9.0, 0.01);
    const int y = int(f.center().y());
    const QColor left = shot.pixelColor(int(f.left() + f.width() * 0.25), y);
    const QColor right = shot.pixelColor(int(f.left() + f.width() * 0.75), y);
    EXPECT_GT(left.blue(), 200) << "mirrored: the right half of the picture shows on the left";
    EXPECT_LT(left.red(), 60);
    EXPECT_GT(right.red(), 200);
    EXPECT_LT(right.blue(), 60);
    // Filled to the frame's edges, clipped at its rounded corners.
    EXPECT_GT(shot.pixelColor(int(f.left()) + 14, int(f.center().y())).blue(), 150);
    EXPECT_EQ(shot.pixelColor(int(f.left()) + 1, int(f.top()) + 1), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(int(f.left()) - 3, y), QColor(Qt::white));
    Theme::setCurrent(saved);
}

TEST_F(MirrorToolTest, RingLightIsRememberedAndWidensTheFrame) {
    {
        MirrorTool tool(fakeWith({builtIn}), defaults, QColor(Qt::green));
        tool.resize(640, 260);
        tool.show();
        frames_->run(1.5);
        ASSERT_TRUE(tool.stage());
        EXPECT_DOUBLE_EQ(tool.stage()->frameWidth(), 3);
        EXPECT_DOUBLE_EQ(tool.stage()->lit(), 1);
        EXPECT_EQ(tool.stage()->ringButton()->accessibleDescription(), "Off");
        QuorvelTest::UserInput::click(tool.stage()->ringButton());
        frames_->run(1.5);
        EXPECT_DOUBLE_EQ(tool.stage()->frameWidth(), 9);
        EXPECT_DOUBLE_EQ(tool.stage()->lit(), 1); // the frame is not drawn again
    }
    EXPECT_EQ(defaults.boolValue(QString::fromLatin1(MirrorTool::kRingLightKey)), true);
    MirrorTool again(fakeWith({builtIn}), defaults, QColor(Qt::green));
    again.resize(640, 260);
    again.show();
    ASSERT_TRUE(again.stage());
    EXPECT_DOUBLE_EQ(again.stage()->frameWidth(), 9);
    EXPECT_EQ(again.stage()->ringButton()->accessibleDescription(), "On");
}

TEST_F(MirrorToolTest, FacesFollowThePhase) {
    auto fake = fakeWith({});
    FakeCamera* backend = fake.get();
    MirrorTool tool(std::move(fake), defaults, QColor(Qt::green));
    tool.resize(640, 260);
    tool.show();
    ASSERT_TRUE(tool.hero());
    EXPECT_EQ(tool.camera().phase(), Phase::noCamera);
    ASSERT_TRUE(tool.hero()->actionButton());
    EXPECT_EQ(tool.hero()->actionButton()->title(), "Check again");
    backend->accessAnswer = CameraBackend::Access::denied;
    backend->plugIn(webcam);
    EXPECT_EQ(tool.camera().phase(), Phase::denied);
    ASSERT_TRUE(tool.hero());
    EXPECT_FALSE(tool.hero()->actionButton()); // nothing to open for camera access here
    tool.hide();
    backend->accessAnswer = CameraBackend::Access::authorized;
    tool.show(); // coming on screen again starts the camera again
    EXPECT_EQ(tool.camera().phase(), Phase::running);
    EXPECT_TRUE(tool.stage());
    tool.hide();
    EXPECT_FALSE(backend->running);
}

// The media framework, which may first index its plug-ins for half a
// second, is neither loaded by making the view nor started on this thread:
// the view shows "Starting the camera…" at once and its answer comes after.
TEST_F(MirrorToolTest, TheRealBackendOnAMachineWithoutACameraStaysIdle) {
    const auto frameworkLoaded = [] {
        void* library = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (library) ::dlclose(library);
        return library != nullptr;
    };
    ASSERT_FALSE(frameworkLoaded()) << "this check needs a process of its own";
    MirrorTool tool(CameraBackend::system(), defaults, QColor(Qt::green));
    tool.resize(640, 260);
    EXPECT_FALSE(frameworkLoaded());
    tool.show();
    EXPECT_EQ(tool.camera().phase(), Phase::checking);
    ASSERT_TRUE(tool.hero());
    auto* glyph = dynamic_cast<HeroGlyph*>(tool.hero()->art());
    ASSERT_TRUE(glyph);
    EXPECT_TRUE(glyph->showsSpinner()); // the "Starting the camera…" face
    EXPECT_TRUE(QTest::qWaitFor([&] { return tool.camera().phase() != Phase::checking; }, 20000));
    EXPECT_TRUE(frameworkLoaded());
    EXPECT_EQ(tool.camera().phase(), Phase::noCamera);
    ASSERT_TRUE(tool.hero());
    EXPECT_FALSE(tool.camera().backend().hasInput());
    EXPECT_FALSE(tool.camera().backend().isRunning());
    QuorvelTest::UserInput::click(tool.hero()->actionButton());
    EXPECT_EQ(tool.camera().phase(), Phase::noCamera);
    frames_->run(2);
    EXPECT_FALSE(driver().isTicking()); // nothing keeps animating
    tool.hide();
    EXPECT_FALSE(tool.camera().watching());
}

// The state panel's own button changes the phase, and with it the face,
// from inside its release handler. The old panel must outlive that handler
// (it goes once the event loop is back), and a glowing button that goes
// while the pointer is over it must not reach its glow after its members
// are gone (a crash, or freed memory read under the sanitizers).
TEST_F(MirrorToolTest, TheStatePanelsButtonReplacesItsOwnPanel) {
    const struct {
        const char* name;
        std::vector<CameraDevice> devices;
        bool refuseOpen;
        Phase before;
        const char* button;
    } cases[] = {
        {"failed", {builtIn}, true, Phase::failed, "Try again"},
        {"no camera", {}, false, Phase::noCamera, "Check again"},
    };
    for (ThemeStyle look : {ThemeStyle::neon, ThemeStyle::minimal}) {
        Testing::LookGuard guard(look);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " under " + Testing::lookName(look).toStdString());
            auto fake = fakeWith(c.devices);
            FakeCamera* backend = fake.get();
            backend->refuseOpen = c.refuseOpen;
            MirrorTool tool(std::move(fake), defaults, QColor(Qt::green));
            tool.resize(640, 260);
            tool.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
            ASSERT_EQ(tool.camera().phase(), c.before);
            ASSERT_TRUE(tool.hero() && tool.hero()->actionButton());
            EXPECT_EQ(tool.hero()->actionButton()->title(), c.button);
            frames_->run(1.5);

            // The camera is free (or plugged in) now: the press runs it.
            backend->refuseOpen = false;
            backend->list = {builtIn};
            QPointer<StateHero> old = tool.hero();
            QuorvelTest::UserInput::click(tool.hero()->actionButton());
            EXPECT_EQ(tool.camera().phase(), Phase::running);
            ASSERT_TRUE(tool.stage());
            EXPECT_FALSE(tool.hero());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(old);
            frames_->run(1.5);
            EXPECT_TRUE(backend->running);
        }
    }
}

// Starting is asynchronous: a busy camera fails after the phase already
// reads running. The picture would stay black; the failed face offers
// "Try again", which configures afresh.
TEST_F(MirrorToolTest, ACameraThatFailsAfterStartingShowsTheFailedFace) {
    auto fake = fakeWith({webcam, builtIn});
    FakeCamera* backend = fake.get();
    MirrorTool tool(std::move(fake), defaults, QColor(Qt::green));
    tool.resize(640, 260);
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    ASSERT_TRUE(tool.stage());
    backend->fail();
    EXPECT_EQ(tool.camera().phase(), Phase::failed);
    EXPECT_FALSE(tool.camera().configured());
    ASSERT_TRUE(tool.hero());
    EXPECT_FALSE(tool.stage());
    EXPECT_EQ(backend->sink, nullptr) << "no picture goes to the stage that went";
    ASSERT_TRUE(tool.hero()->actionButton());
    EXPECT_EQ(tool.hero()->actionButton()->title(), "Try again");
    frames_->run(1.5);

    QuorvelTest::UserInput::click(tool.hero()->actionButton());
    EXPECT_EQ(tool.camera().phase(), Phase::running);
    EXPECT_EQ(backend->attached.size(), 2u) << "the camera is opened again";
    EXPECT_TRUE(backend->running);
    ASSERT_TRUE(tool.stage());
    EXPECT_EQ(backend->sink, tool.stage()->videoSink());
}

// The no-camera art breathes for most of a second while its dotted outline
// and screen keep their shapes: they are drawn once and copied after, the
// dots at the breath's strength, and look as drawn directly in every look.
TEST_F(MirrorToolTest, TheNoCameraArtDrawsItsStillPartsOnce) {
    for (const auto look :
         {QuorvelKit::ThemeStyle::neon, QuorvelKit::ThemeStyle::playful, QuorvelKit::ThemeStyle::minimal}) {
        Theme::setCurrent(look);
        MirrorTool tool(fakeWith({}), defaults, QColor(255, 120, 40));
        tool.resize(640, 260);
        tool.show();
        ASSERT_TRUE(tool.hero());
        auto* art = tool.hero()->findChild<QWidget*>(QStringLiteral("MirrorNoCameraArt"));
        ASSERT_NE(art, nullptr);
        frames_->run(0.3); // mid-breath
        auto draw = [&] {
            QImage image(art->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(12, 14, 18));
            art->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        const QImage first = draw();
        const int draws = art->property("stillDraws").toInt();
        art->update();
        const QImage second = draw();
        EXPECT_EQ(art->property("stillDraws").toInt(), draws) << "copied, not stroked again";
        EXPECT_EQ(first, second);
        art->setProperty("keepsStill", false);
        const QImage direct = draw();
        EXPECT_GT(art->property("stillDraws").toInt(), draws) << "drawn directly";
        EXPECT_LE(QuorvelTest::largestChannelDifference(direct, second), 2) << int(look);
    }
    Theme::setCurrent(QuorvelKit::ThemeStyle::neon);
}
