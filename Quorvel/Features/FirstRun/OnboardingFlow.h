#pragma once
// The onboarding's content: one step at a time on a dark 760 × 540 canvas,
// sliding in the direction of travel, the backdrop tinted by the step, and
// a bottom bar of progress dots, Back and Continue.
//
// Steps plug in by kind: OnboardingStepViews::install() registers the view
// maker of one step, and the flow offers, in the fixed step order, every
// step that has a maker (halvo never). A step sees only its StepContext.
#include "QuorvelKit/FirstRun/OnboardingSteps.h"
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAbstractButton;
class QLabel;

namespace Quorvel {

class AccentButton;
class AgentAlertsLink;
class AppSettings;
class CameraBackend;
class PlainButton;
class PortedEventStore;
class UserDefaults;
class VoiceSettings;

using QuorvelKit::OnboardingStep;

// The real notch, as the welcome's one-time demonstration moves it. Empty
// functions leave the notch alone.
struct NotchHooks {
    std::function<bool()> isOpen;
    std::function<bool()> isPinned;
    // Switches the notch to Home (also remembered as the last tool).
    std::function<void()> showHome;
    std::function<void(bool)> setOpen;
    bool present() const { return isOpen && isPinned && showHome && setOpen; }
};

// What the flow hands a step view. Steps never see the model.
struct StepContext {
    AppSettings* settings = nullptr;
    AgentAlertsLink* alerts = nullptr; // may be null: the steps then show hooks as off
    std::function<void()> next;
    std::function<void()> skip;       // straight to the last step
    std::function<void()> finish;     // ends the onboarding (the last step's button)
    UserDefaults* defaults = nullptr; // "didOnboard"
    NotchHooks notch;
    PortedEventStore* events = nullptr; // may be null: calendars read unavailable
    // The camera to ask about; empty: the system's.
    std::function<std::unique_ptr<CameraBackend>()> camera;
    VoiceSettings* voice = nullptr; // the assistant's page; not offered in this build
};

// A step's view. The Return key presses the step's default button when it
// has one (pressDefault() answers true); otherwise Continue.
class OnboardingStepView : public QWidget {
public:
    using QWidget::QWidget;
    virtual bool pressDefault() { return false; }
};

struct OnboardingStepViews {
    using Maker = std::function<OnboardingStepView*(const StepContext&, QWidget* parent)>;
    static void install(OnboardingStep step, Maker maker);
    static bool has(OnboardingStep step);
    static OnboardingStepView* make(OnboardingStep step, const StepContext& context, QWidget* parent);
    // The steps offered now, in order.
    static std::vector<OnboardingStep> shown();
};

// The flow's state: the index into the offered steps and the direction of
// the last move.
class OnboardingModel : public QObject {
    Q_OBJECT
public:
    explicit OnboardingModel(QObject* parent = nullptr);
    int step() const { return step_; }
    bool forward() const { return forward_; }
    int count() const;
    // Clamped into range; the current index changes nothing, not even the
    // direction.
    void go(int index);
    void next() { go(step_ + 1); }
    void back() { go(step_ - 1); }
    // Straight to an index, without animation (the window's show()).
    void reset(int index);

Q_SIGNALS:
    // `animated` is false for reset().
    void stepChanged(bool animated);

private:
    int step_ = 0;
    bool forward_ = true;
};

// The centred title and subtitle at the top of a step.
class StepHeader : public QWidget {
public:
    StepHeader(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }

private:
    QLabel* title_;
    QLabel* subtitle_;
};

// The progress dots. Each dot is a button of its own, named for its step
// ("Step 3 of 7: Tools"): a click, or Space or Return once Tab has reached
// it, asks for that step.
class StepDots : public QWidget {
public:
    StepDots(int count, int current, std::function<void(int)> go, QWidget* parent = nullptr);
    void setCurrent(int current);
    int current() const { return current_; }
    // Each dot's clickable rectangle (padded 8 above and below).
    QRectF dotRect(int index) const;
    QSize sizeHint() const override;
    // The dots' buttons, in order.
    const std::vector<QAbstractButton*>& dotButtons() const { return buttons_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relabel();
    void placeButtons();
    int count_;
    int current_;
    std::function<void(int)> go_;
    std::vector<QAbstractButton*> buttons_;
    // 0 … count-1: where the wide dot stands, moved by a spring.
    SpringValue position_;
};

class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 760;
    static constexpr int kHeight = 540;
    static constexpr int kBarHeight = 68;

    OnboardingView(OnboardingModel& model, StepContext context, QWidget* parent = nullptr);

    OnboardingStep current() const;
    OnboardingStepView* stepView() const { return stepView_; }
    StepDots* dots() const { return dots_; }
    PlainButton* backButton() const { return back_; }
    AccentButton* continueButton() const { return continue_; }
    bool barShown() const;
    // The areas the window's keyboard goes through: the step, then the bar.
    QList<QWidget*> keyboardSections() const { return {stepArea_, bar_}; }
    // The Return key: the step's default button, else Continue.
    void pressDefault();
    // Where the step slide stands: 0 just changed … 1 settled.
    double transition() const { return slide_.value(); }
    QRect stepArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild(bool animated);
    void layoutBar();
    void applySlide();
    QColor accent(OnboardingStep step) const;

    OnboardingModel& model_;
    StepContext context_;
    std::vector<OnboardingStep> steps_;
    QPointer<OnboardingStepView> stepView_;
    QWidget* stepArea_;
    QWidget* bar_;
    StepDots* dots_;
    PlainButton* back_;
    AccentButton* continue_;
    // The step that is leaving, as a picture.
    QPixmap leaving_;
    double direction_ = 1;
    SpringValue slide_{1};
    // Backdrop tint cross-fade: the old accent fades into the new.
    QColor fromAccent_;
    QColor toAccent_;
    TimedValue tintMix_{1};
    SpringValue barOpacity_{1};
};

} // namespace Quorvel
