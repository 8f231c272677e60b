#include "Quorvel/Platform/Camera.h"

#include "Quorvel/Platform/MediaFramework.h"

#include <QCamera>
#include <QCameraDevice>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

namespace Quorvel {

namespace {

class QtCameraBackend : public CameraBackend {
public:
    QtCameraBackend() = default;
    ~QtCameraBackend() override {
        if (session_) session_->setVideoSink(nullptr);
        if (camera_) camera_->stop();
    }

    void prepare(std::function<void()> ready) override {
        MediaFramework::whenStarted(this, std::move(ready));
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
