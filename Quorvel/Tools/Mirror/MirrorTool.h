#pragma once
// Mirror: the user's own camera picture, mirrored like a looking-glass, in
// a rounded frame with an optional ring light, or a panel for each state
// of the camera (starting, refused, none attached, failed). The camera
// runs only while the tool is on screen; the ring light is remembered.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Tools/Mirror/MirrorCamera.h"

#include <QImage>
#include <QWidget>

class QVideoFrame;
class QVideoSink;

namespace Quorvel {

class Component;
class StateHero;
class UserDefaults;

// The running face: the mirrored picture filling a 16:9 rounded frame.
class MirrorStage : public QWidget {
public:
    MirrorStage(std::optional<QString> deviceName, bool ringLight, QColor light, std::function<void()> toggle,
                QWidget* parent = nullptr);
    ~MirrorStage() override;

    QVideoSink* videoSink() const { return sink_; }
    void setRingLight(bool on);
    // The picture's rounded frame inside the widget.
    QRectF frameRect() const;
    double frameWidth() const { return width_.value(); }
    double lit() const { return lit_.value(); }
    Component* ringButton() const { return button_; }
    QString chipText() const { return deviceName_.value_or(QString()); }
    // The picture now, as received (not mirrored).
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void frameArrived(const QVideoFrame& frame);
    void placeButton();
    std::optional<QString> deviceName_;
    bool ringLight_;
    QColor light_;
    QVideoSink* sink_;
    QImage picture_;
    Component* button_;
    TimedValue lit_;
    SpringValue width_;
    NeonGlow glow_;
};

class MirrorTool : public QWidget {
public:
    static constexpr const char* kRingLightKey = "mirror.ringLight";

    MirrorTool(std::unique_ptr<CameraBackend> backend, UserDefaults& defaults, QColor accent,
               QWidget* parent = nullptr);
    ~MirrorTool() override;

    MirrorCamera& camera() { return camera_; }
    bool ringLight() const { return ringLight_; }
    void toggleRingLight();
    // The light of the frame and the button: the accent, or a warm white
    // under the minimal look.
    static QColor lightColor(QColor accent);

    StateHero* hero() const { return hero_; }
    MirrorStage* stage() const { return stage_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void syncFace();

    UserDefaults& defaults_;
    QColor accent_;
    bool ringLight_;
    MirrorCamera camera_;
    std::optional<MirrorCamera::Phase> faceShown_;
    StateHero* hero_ = nullptr;
    MirrorStage* stage_ = nullptr;
};

} // namespace Quorvel
