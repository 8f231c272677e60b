#include "Quorvel/Tools/Mirror/MirrorCamera.h"

#include <QPointer>

namespace Quorvel {

MirrorCamera::MirrorCamera(std::unique_ptr<CameraBackend> backend, QObject* parent)
    : QObject(parent), backend_(std::move(backend)) {
    // A camera that cannot start (busy, not supported) or stops by itself
    // would leave a black picture: it fails instead, and "Try again"
    // configures afresh, the camera choice included.
    connect(backend_.get(), &CameraBackend::failed, this, [this] {
        configured_ = false;
        device_.reset();
        setPhase(Phase::failed);
    });
}

MirrorCamera::~MirrorCamera() {
    stopWatching();
    if (backend_->isRunning()) backend_->stop();
}

std::optional<CameraDevice> MirrorCamera::pick(const std::vector<CameraDevice>& devices) {
    for (const auto& d : devices)
        if (d.front) return d;
    for (const auto& d : devices)
        if (d.preferred) return d;
    if (devices.empty()) return std::nullopt;
    return devices.front();
}

void MirrorCamera::setPhase(Phase phase) {
    if (phase_ == phase) return;
    phase_ = phase;
    Q_EMIT phaseChanged(phase);
}

void MirrorCamera::start() {
    wanted_ = true;
    if (!prepared_) {
        // The first start waits, without blocking, for the backend to be
        // ready; the phase stays at checking meanwhile. Stopped before
        // then, it does not start.
        if (preparing_) return;
        preparing_ = true;
        backend_->prepare([this] {
            preparing_ = false;
            prepared_ = true;
            if (wanted_) start();
        });
        return;
    }
    std::optional<CameraDevice> device = device_;
    if (!configured_) {
        // Only a test that some camera exists; the choice is made again
        // when the session is configured.
        device = pick(backend_->devices());
        if (!device) {
            setPhase(Phase::noCamera);
            watchForCamera();
            return;
        }
    }
    switch (backend_->access(*device)) {
    case CameraBackend::Access::authorized:
        configureAndRun();
        break;
    case CameraBackend::Access::notDetermined: {
        setPhase(Phase::checking);
        QPointer<MirrorCamera> self = this;
        backend_->requestAccess([self](bool granted) {
            if (!self) return;
            if (granted)
                self->configureAndRun();
            else
                self->setPhase(Phase::denied);
        });
        break;
    }
    case CameraBackend::Access::denied:
        setPhase(Phase::denied);
        break;
    }
}

void MirrorCamera::configureAndRun() {
    if (!configured_) {
        const auto device = pick(backend_->devices());
        if (!device) {
            setPhase(Phase::noCamera);
            watchForCamera();
            return;
        }
        if (!backend_->attach(*device) || !backend_->hasInput()) {
            setPhase(Phase::failed);
            return;
        }
        configured_ = true;
        device_ = device;
        deviceName_ = device->name;
        Q_EMIT deviceNameChanged();
        stopWatching();
    }
    setPhase(Phase::running);
    if (!backend_->isRunning()) backend_->start();
}

void MirrorCamera::stop() {
    wanted_ = false;
    stopWatching();
    if (backend_->isRunning()) backend_->stop();
}

void MirrorCamera::watchForCamera() {
    if (watch_) return;
    watch_ = connect(backend_.get(), &CameraBackend::devicesChanged, this, [this] {
        if (phase_ == Phase::noCamera) start();
    });
}

void MirrorCamera::stopWatching() {
    if (watch_) disconnect(watch_);
    watch_ = {};
}

} // namespace Quorvel
