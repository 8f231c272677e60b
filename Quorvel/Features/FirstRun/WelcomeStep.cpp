/*
 * Runs the first onboarding step in one of two forms, both kept under form_: the film card with
 * its buttons, or the drawn notch with the title. The constructor chooses by the film's state, and
 * a film that fails later is swapped for the drawing. Showing the step starts whichever form is
 * there, and hiding it pauses the film. When the film plays out, onEnd leads to filmEnded(), which
 * offers "Get started" and tries the demonstration with the real notch. Two process-wide flags
 * outlive the step, so one built again neither autoplays the film nor demonstrates twice.
 */
#include "Quorvel/Features/FirstRun/WelcomeStep.h"

#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Features/FirstRun/WelcomeFilm.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvel {

namespace {

bool gFilmPlayed = false;
// Set once the demonstration is tried, even if the notch was missing or already open, so it is not
// tried again.
bool gDemoShown = false;

// The same numbers as the spring in WelcomeFilmFrames.cpp; they must change together or the
// drawing and the film move differently.
constexpr QuorvelKit::Spring kNotchSpring{0.62, 0.8, 0};
constexpr QSize kFilmSize{640, 360};

QLabel* centredLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = OB::label(text, font, color, parent);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

// MARK: art

WelcomeArt::WelcomeArt(QWidget* parent) : QWidget(parent) {
    setFixedSize(WelcomeScene::kSize);
    setAccessibleName(QStringLiteral("The notch opening into Quorvel's panel"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    open_.setOnChange([this] { update(); });
    reveal_.setOnChange([this] { update(); });
}

// Each delay counts from the step before it: the notch starts to open at 0.45 s, the content
// starts to fade in at 0.45 + 0.26 = 0.71 s and is full at 1.81 s. The last function sets the
// finished picture without animating.
void WelcomeArt::play() {
    sequence_.play(
        {
            {0,
             [this] {
                 open_.setValue(0);
                 reveal_.setValue(0);
             }},
            {0.45, [this] { open_.setTarget(1, kNotchSpring); }},
            {0.26, [this] { reveal_.animateTo(1, 1.1, QuorvelKit::TimingCurve::easeOut()); }},
        },
        [this] {
            open_.setValue(1);
            reveal_.setValue(1);
        });
}

// Built from the same two values as the painting, so the rectangle follows the notch as it is
// drawn at this moment.
QRectF WelcomeArt::notchRect() const {
    return WelcomeScene{open_.value(), reveal_.value()}.notchRect();
}

void WelcomeArt::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    WelcomeScene{open_.value(), reveal_.value()}.paint(p);
}

// MARK: step

bool WelcomeStep::filmPlayed() {
    return gFilmPlayed;
}

bool WelcomeStep::demoShown() {
    return gDemoShown;
}

void WelcomeStep::resetProcessFlags() {
    gFilmPlayed = false;
    gDemoShown = false;
}

WelcomeStep::WelcomeStep(const StepContext& context, QWidget* parent)
    : OnboardingStepView(parent), context_(context), film_(new WelcomeFilm(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The film may have failed before failedChanged is connected below, so failed() is asked here
    // as well.
    if (film_->hasFilm() && !film_->failed())
        buildFilmForm();
    else
        buildIllustrationForm();
    // A film that cannot be played would never end: the drawn welcome
    // takes its place.
    connect(film_, &WelcomeFilm::failedChanged, this, [this] {
        if (!filmForm()) return;
        clearForm();
        buildIllustrationForm();
        // The show event for this appearance has already passed, so the drawing is started by
        // hand. If the step is hidden, its next showEvent() does it.
        if (isVisible()) art_->play();
    });
    actionsShown_.setOnChange([this] { setActionsShown(actionsShown_.value()); });
}

WelcomeStep::~WelcomeStep() {
    // The film is a child and is destroyed only after this body, in the base class. Its callback
    // holds this step, so it is cut off first.
    if (film_) film_->onEnd = nullptr;
}

// The form is hidden at once but deleted from the event loop, so a call still running inside it
// can finish. Clearing the pointers makes filmForm() false and lets setActionsShown() return
// early.
void WelcomeStep::clearForm() {
    if (form_) {
        form_->hide();
        form_->deleteLater();
    }
    form_ = nullptr;
    card_ = nullptr;
    art_ = nullptr;
    getStarted_ = nullptr;
    skip_ = nullptr;
    // The card's shadow is painted by the step itself, so the step must repaint once the card is
    // gone.
    update();
}

void WelcomeStep::buildFilmForm() {
    form_ = new QWidget(this);
    layout()->addWidget(form_);
    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(0, 42, 0, 0);
    column->setSpacing(0);
    card_ = new WelcomeFilmCard(
        *film_, [this] { replay(); }, 18, form_);
    card_->setFixedSize(kFilmSize);
    column->addWidget(card_, 0, Qt::AlignHCenter);
    OBAppear::attach(card_, 0);
    column->addSpacing(30);
    getStarted_ = OB::primaryButton(
        QStringLiteral("Get started"), Symbol("arrow.right"), true,
        [this] {
            if (actions_ && context_.next) context_.next();
        },
        form_);
    // The button keeps its space while hidden, so "Skip setup" does not jump when it appears.
    QSizePolicy keep = getStarted_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    getStarted_->setSizePolicy(keep);
    column->addWidget(getStarted_, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    skip_ =
        OB::textButton(QStringLiteral("Skip setup"), std::nullopt, std::nullopt, OB::tertiaryText(), form_);
    connect(skip_, &QAbstractButton::clicked, this, [this] {
        if (context_.skip) context_.skip();
    });
    column->addWidget(skip_, 0, Qt::AlignHCenter);
    OBAppear::attach(skip_, 1, 0.4);
    column->addStretch(1);
    // Puts the new button in its starting state. card_ must be set by now, as setActionsShown()
    // does nothing outside the film form.
    setActionsShown(actions_ ? 1 : 0);
}

void WelcomeStep::buildIllustrationForm() {
    form_ = new QWidget(this);
    layout()->addWidget(form_);
    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    column->addStretch(1);
    art_ = new WelcomeArt(form_);
    column->addWidget(art_, 0, Qt::AlignHCenter);
    auto* title = centredLabel(QStringLiteral("Welcome to Quorvel"), Fonts::system(32, Fonts::Weight::bold),
                               OB::primaryText(), form_);
    column->addSpacing(18);
    column->addWidget(title, 0, Qt::AlignHCenter);
    OBAppear::attach(title, 0, 0.25);
    auto* subtitle = centredLabel(QStringLiteral("Twenty tools, right in your notch."), Fonts::system(15.5),
                                  OB::secondaryText(), form_);
    column->addSpacing(8);
    column->addWidget(subtitle, 0, Qt::AlignHCenter);
    OBAppear::attach(subtitle, 1, 0.25);
    getStarted_ = OB::primaryButton(
        QStringLiteral("Get started"), Symbol("arrow.right"), true,
        [this] {
            if (context_.next) context_.next();
        },
        form_);
    column->addSpacing(28);
    column->addWidget(getStarted_, 0, Qt::AlignHCenter);
    OBAppear::attach(getStarted_, 2, 0.25);
    skip_ =
        OB::textButton(QStringLiteral("Skip setup"), std::nullopt, std::nullopt, OB::tertiaryText(), form_);
    connect(skip_, &QAbstractButton::clicked, this, [this] {
        if (context_.skip) context_.skip();
    });
    column->addSpacing(8);
    column->addWidget(skip_, 0, Qt::AlignHCenter);
    OBAppear::attach(skip_, 3, 0.25);
    column->addStretch(1);
    // This form can arrive while the step is already on screen, and a child made then starts out
    // hidden.
    form_->show();
}

bool WelcomeStep::pressDefault() {
    // Until the film has ended Return does nothing in the film form.
    if (filmForm() && !actions_) return true;
    if (context_.next) context_.next();
    return true;
}

// Starts the form once per appearance: further show events are ignored until hideEvent() clears
// appeared_.
void WelcomeStep::showEvent(QShowEvent* event) {
    OnboardingStepView::showEvent(event);
    if (appeared_) return;
    appeared_ = true;
    if (filmForm())
        filmAppeared();
    else if (art_)
        art_->play();
}

void WelcomeStep::hideEvent(QHideEvent* event) {
    appeared_ = false;
    if (film_) film_->pause();
    OnboardingStepView::hideEvent(event);
}

void WelcomeStep::filmAppeared() {
    // Set before the film is started, so its end cannot be missed.
    film_->onEnd = [this] { filmEnded(); };
    if (AnimationDriver::shared().reduceMotion())
        film_->skipToEnd(true);
    else if (gFilmPlayed)
        film_->skipToEnd(false);
    else if (film_->hasFilm()) {
        // Set at the start, not the end: a film left halfway counts as played, and coming back
        // shows its last frame.
        gFilmPlayed = true;
        film_->playFromStart();
    }
    // Skipping does not call onEnd, so the button is put in place here, without the spring and
    // without the demonstration.
    if (film_->ended()) {
        actions_ = true;
        actionsShown_.setValue(1);
        setActionsShown(1);
    }
}

// actions_ stays true, so "Get started" remains usable during a replay. filmEnded() runs again at
// the end, but gDemoShown prevents a second demonstration.
void WelcomeStep::replay() {
    if (!film_->hasFilm()) return;
    gFilmPlayed = true;
    film_->playFromStart();
}

void WelcomeStep::filmEnded() {
    // Set before the spring moves, because setActionsShown() reads it to enable and show the
    // button.
    actions_ = true;
    actionsShown_.setTarget(1, OB::kSpring);
    setActionsShown(actionsShown_.value());
    demonstrate();
}

void WelcomeStep::setActionsShown(double value) {
    if (!getStarted_ || !filmForm()) return;
    getStarted_->setEnabled(actions_);
    // Until the film ends it keeps its place but is not there to press.
    getStarted_->setVisible(actions_);
    const double v = std::clamp(value, 0.0, 1.0);
    // The drop uses the unclamped value, so a spring overshoot carries through: 0.25 gives opacity
    // 0.25 and 6 px below its place, 1.05 gives opacity 1 and 0.4 px above it.
    const double drop = AnimationDriver::shared().reduceMotion() ? 0 : 8 * (1 - value);
    if (GrabbedTransition* t = GrabbedTransition::of(getStarted_))
        t->setFrame(this, {v, QPointF(0, drop), 1});
}

void WelcomeStep::demonstrate() {
    const bool onboarded =
        context_.defaults && context_.defaults->boolValue(QStringLiteral("didOnboard")).value_or(false);
    if (onboarded || gDemoShown) return;
    gDemoShown = true;
    const NotchHooks notch = context_.notch;
    if (!notch.present() || notch.isOpen()) return;
    notch.showHome();
    // Asked again because showHome() may already have opened the notch.
    if (!notch.isOpen()) notch.setOpen(true);
    // Not called off when the step goes away: the notch must close again.
    MainQueue::after(kDemoClose, [notch] {
        // A notch pinned during the 1.6 seconds stays open, and one already closed is left alone.
        if (notch.isOpen() && !notch.isPinned()) notch.setOpen(false);
    });
}

void WelcomeStep::paintEvent(QPaintEvent*) {
    if (!card_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(card_->mapTo(this, QPoint(0, 0)), QSizeF(card_->size()));
    // The shadow takes the card's entrance opacity and offset, so the two arrive together. The
    // corner of 18 must match the one given to the card in buildFilmForm().
    const OBAppear* appear = OBAppear::of(card_);
    p.setOpacity(appear ? appear->opacity() : 1);
    WelcomeFilmCard::paintShadow(p, card.translated(0, appear ? appear->offsetY() : 0), 18);
}

} // namespace Quorvel
