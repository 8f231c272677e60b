#include "Quorvel/Platform/Camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <dlfcn.h>
#include <unistd.h>

namespace Quorvel {

namespace {

// Qt's first multimedia object starts the media framework, and after its
// plug-ins were installed or changed (and on every fresh cache) the framework
// first indexes them all: half a second in which the interface would stand
// still. It is started here once, on a thread of its own; Qt's start then
// finds it done. The framework's start is safe from any thread and a no-op
// when already done. It is reached by name because only its runtime library
// is installed, and Qt's multimedia plug-in loads that same library.
class MediaFrameworkStart : public QObject {
    Q_OBJECT
public:
    static MediaFrameworkStart& instance() {
        static QPointer<MediaFrameworkStart> one;
        if (!one) one = new MediaFrameworkStart(QCoreApplication::instance());
        return *one;
    }

    // Runs `ready` in `context` on the main thread once started.
    void whenReady(QObject* context, std::function<void()> ready) {
        if (ready_) {
            ready();
            return;
        }
        connect(this, &MediaFrameworkStart::started, context, std::move(ready), Qt::SingleShotConnection);
        if (thread_) return;
        thread_ = QThread::create([] {
            void* library = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
            if (!library) return;
            using Init = int (*)(int*, char***, void**);
            if (auto init = reinterpret_cast<Init>(::dlsym(library, "gst_init_check")))
                init(nullptr, nullptr, nullptr);
            // The library stays loaded: Qt's plug-in uses the started framework.
        });
        thread_->setObjectName(QStringLiteral("media start"));
        connect(thread_, &QThread::finished, this, [this] {
            ready_ = true;
            Q_EMIT started();
        });
        thread_->start(QThread::LowPriority);
    }

    ~MediaFrameworkStart() override {
        // Quitting while the framework indexes: its thread ends first.
        if (thread_) thread_->wait();
    }

Q_SIGNALS:
    void started();

private:
    using QObject::QObject;

    QThread* thread_ = nullptr;
    bool ready_ = false;
};

class QtCameraBackend : public CameraBackend {
public:
    QtCameraBackend() = default;
    ~QtCameraBackend() override {
        if (session_) session_->setVideoSink(nullptr);
        if (camera_) camera_->stop();
    }

    void prepare(std::function<void()> ready) override {
        MediaFrameworkStart::instance().whenReady(this, std::move(ready));
    }

    std::vector<CameraDevice> devices() const override {
        watchDevices();
        std::vector<CameraDevice> out;
        const QCameraDevice preferred = QMediaDevices::defaultVideoInput();
        for (const QCameraDevice& d : QMediaDevices::videoInputs())
            out.push_back(
                {d.id(), d.description(), d.position() == QCameraDevice::FrontFace, d == preferred});
        return out;
    }

    Access access(const CameraDevice& device) const override {
        // Video devices are nodes under /dev; one this user may not open is
        // what a refused camera permission looks like here.
        if (!device.id.startsWith("/dev/")) return Access::authorized;
        const QByteArray path = device.id;
        if (::access(path.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
            return Access::denied;
        return Access::authorized;
    }

    void requestAccess(std::function<void(bool)> answer) override {
        QTimer::singleShot(0, this, [answer] { answer(true); });
    }

    bool attach(const CameraDevice& device) override {
        QMediaCaptureSession& session = this->session();
        for (const QCameraDevice& d : QMediaDevices::videoInputs()) {
            if (d.id() != device.id) continue;
            auto camera = std::make_unique<QCamera>(d);
            if (camera->error() != QCamera::NoError) return false;
            // Starting is asynchronous: a busy or unsupported camera says so
            // only later, by an error or by never staying active.
            connect(camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error) {
                if (error != QCamera::NoError) lost();
            });
            connect(camera.get(), &QCamera::activeChanged, this, [this](bool active) {
                if (!active && running_) lost();
            });
            session.setCamera(camera.get());
            camera_ = std::move(camera);
            return true;
        }
        return false;
    }

    bool hasInput() const override { return session_ && session_->camera() != nullptr; }
    // Told to run (the camera itself becomes active a moment later).
    bool isRunning() const override { return running_; }
    // Qt's camera belongs to the thread that made it and starts and stops
    // asynchronously by itself, so both are called here, in order, on the
    // main thread.
    void start() override {
        if (!camera_) return;
        running_ = true;
        camera_->start();
    }
    void stop() override {
        if (!camera_) return;
        running_ = false;
        camera_->stop();
    }
    void setVideoSink(QVideoSink* sink) override {
        if (session_ || sink) session().setVideoSink(sink);
    }

private:
    // Made on first use, not with the backend: making them starts the
    // media framework, which the view's first frame does not wait for.
    void watchDevices() const {
        if (mediaDevices_) return;
        mediaDevices_ = std::make_unique<QMediaDevices>();
        connect(mediaDevices_.get(), &QMediaDevices::videoInputsChanged, this,
                &CameraBackend::devicesChanged);
    }
    QMediaCaptureSession& session() {
        if (!session_) session_ = std::make_unique<QMediaCaptureSession>();
        return *session_;
    }

    // The camera failed while told to run: it is let go (from inside its
    // own signal, so it goes once that returns) and the owner is told.
    void lost() {
        if (!camera_) return;
        running_ = false;
        session_->setCamera(nullptr);
        camera_->disconnect(this);
        camera_.release()->deleteLater();
        Q_EMIT failed();
    }

    mutable std::unique_ptr<QMediaDevices> mediaDevices_;
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QCamera> camera_;
    bool running_ = false;
};

} // namespace

std::unique_ptr<CameraBackend> CameraBackend::system() {
    return std::make_unique<QtCameraBackend>();
}

} // namespace Quorvel

#include "Camera.moc"
