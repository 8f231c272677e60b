#pragma once
// The camera behind the Mirror tool: chooses a camera, checks that it may
// be opened, configures the capture session once, runs it while the tool is
// on screen, and, while no camera is attached, watches for one to be
// plugged in. It reports one of five phases; the view words them.
#include "Quorvel/Platform/Camera.h"

#include <QMetaObject>
#include <QObject>
#include <optional>

namespace Quorvel {

class MirrorCamera : public QObject {
    Q_OBJECT
public:
    enum class Phase { checking, denied, noCamera, failed, running };

    explicit MirrorCamera(std::unique_ptr<CameraBackend> backend, QObject* parent = nullptr);
    ~MirrorCamera() override;

    Phase phase() const { return phase_; }
    std::optional<QString> deviceName() const { return deviceName_; }
    CameraBackend& backend() const { return *backend_; }
    bool configured() const { return configured_; }
    bool watching() const { return bool(watch_); }

    // Towards running: called when the view comes on screen, by its
    // "Check again" and "Try again" buttons, and when a camera appears.
    void start();
    // Stops watching and stops the session; the phase stays. A camera that
    // fails to start or stops by itself turns the phase to failed.
    void stop();

    // The camera to use: the first facing the user, else the desktop's
    // default, else the first listed.
    static std::optional<CameraDevice> pick(const std::vector<CameraDevice>& devices);

Q_SIGNALS:
    void phaseChanged(Quorvel::MirrorCamera::Phase phase);
    void deviceNameChanged();

private:
    void setPhase(Phase phase);
    void configureAndRun();
    void watchForCamera();
    void stopWatching();

    std::unique_ptr<CameraBackend> backend_;
    Phase phase_ = Phase::checking;
    std::optional<QString> deviceName_;
    std::optional<CameraDevice> device_;
    bool configured_ = false;
    bool prepared_ = false;
    bool preparing_ = false;
    bool wanted_ = false; // started and not stopped since
    QMetaObject::Connection watch_;
};

} // namespace Quorvel
