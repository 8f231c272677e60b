#pragma once
// The page that introduces the voice assistant: how to ask, a drawing of
// the notch listening, three sample requests, the microphone and the
// switch for spoken answers. Built and wired to its settings; the flow
// does not offer it in this build.
#include "Quorvel/Features/FirstRun/OnboardingFlow.h"
#include "Quorvel/Features/FirstRun/OnboardingKit.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

namespace Quorvel {

class PermissionRow;
class TintedSwitch;
class VoiceSettings;

// The notch listening: the orb, "Listening", level bars that rise, and the
// first sample request coming in.
class HalvoNotchArt : public QWidget {
public:
    static constexpr std::array<double, 5> kBars{0.35, 0.8, 1.0, 0.7, 0.45};
    explicit HalvoNotchArt(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {330, 62}; }
    double on() const { return on_.value(); }
    // The bar heights now.
    std::array<double, 5> barHeights() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TimedValue on_{0};
    bool started_ = false;
};

class HalvoStep : public OnboardingStepView {
public:
    static const std::array<QString, 3>& sampleRequests();
    // `hasMicrophone` answers whether a microphone can be used; empty: the
    // system's audio inputs.
    HalvoStep(VoiceSettings& voice, std::function<bool()> hasMicrophone = {}, QWidget* parent = nullptr);
    void refreshMic();
    bool micAllowed() const { return mic_; }
    PermissionRow* micRow() const { return micRow_; }
    TintedSwitch* speakSwitch() const { return speak_; }
    HalvoNotchArt* art() const { return art_; }
    StepHeader* header() const { return header_; }

private:
    QPointer<VoiceSettings> voice_;
    std::function<bool()> hasMicrophone_;
    bool mic_ = false;
    StepHeader* header_;
    HalvoNotchArt* art_;
    PermissionRow* micRow_;
    TintedSwitch* speak_;
};

} // namespace Quorvel
