#pragma once
// The first step. With the welcome film it plays the film in a large card
// and offers "Get started" once the film has ended; on the very first run
// the real notch then opens on Home and closes again. Without a playable
// film it shows the drawn notch opening with the welcome title, complete by
// itself. "Skip setup" jumps to the last step in both forms.
#include "Quorvel/Features/FirstRun/OnboardingArt.h"
#include "Quorvel/Features/FirstRun/OnboardingFlow.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace Quorvel {

class WelcomeFilm;
class WelcomeFilmCard;

// The desktop strip with the notch opening, fading out at the bottom.
class WelcomeArt : public QWidget {
public:
    explicit WelcomeArt(QWidget* parent = nullptr);
    double open() const { return open_.value(); }
    double reveal() const { return reveal_.value(); }
    void play();
    QRectF notchRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SpringValue open_{0};
    TimedValue reveal_{0};
    ArtSequence sequence_;
};

class WelcomeStep : public OnboardingStepView {
public:
    static constexpr double kDemoClose = 1.6;

    WelcomeStep(const StepContext& context, QWidget* parent = nullptr);
    ~WelcomeStep() override;
    bool pressDefault() override;

    // Process-wide: the film was played once; the demonstration was tried.
    static bool filmPlayed();
    static bool demoShown();
    static void resetProcessFlags();

    bool filmForm() const { return card_ != nullptr; }
    WelcomeFilm* film() const { return film_; }
    WelcomeFilmCard* card() const { return card_; }
    WelcomeArt* art() const { return art_; }
    AccentButton* getStarted() const { return getStarted_; }
    PlainButton* skipButton() const { return skip_; }
    // "Get started" of the film form is offered.
    bool actions() const { return actions_; }
    // 0 hidden … 1 in place.
    double actionsShown() const { return actionsShown_.value(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildFilmForm();
    void buildIllustrationForm();
    void clearForm();
    void filmAppeared();
    void filmEnded();
    void replay();
    void demonstrate();
    void setActionsShown(double value);

    StepContext context_;
    WelcomeFilm* film_;
    QWidget* form_ = nullptr;
    WelcomeFilmCard* card_ = nullptr;
    WelcomeArt* art_ = nullptr;
    AccentButton* getStarted_ = nullptr;
    PlainButton* skip_ = nullptr;
    bool actions_ = false;
    bool appeared_ = false;
    SpringValue actionsShown_{0};
};

} // namespace Quorvel
