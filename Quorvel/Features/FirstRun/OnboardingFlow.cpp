/*
 * Keeps a table of step makers, the position in the list of steps, and the canvas that shows the
 * step at that position. A press on a dot, Back or Continue moves the model, which clamps the
 * index, notes the direction and emits stepChanged(). The view answers in rebuild(): it takes a
 * picture of the old step, makes the new one and starts the slide, tint and bar animations, whose
 * change callbacks apply the new values or repaint. The view copies the list of steps once, in its
 * constructor, so makers have to be installed before it is built.
 */
#include "Quorvel/Features/FirstRun/OnboardingFlow.h"
#include "Quorvel/Design/Widgets/Retire.h"

#include "Quorvel/Features/FirstRun/OnboardingKit.h"
#include "Quorvel/Design/Tokens/Fonts.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace {
// Built on first use, so install() also works from another file's static initialiser, whatever
// order those run in.
std::map<OnboardingStep, OnboardingStepViews::Maker>& makers() {
    static std::map<OnboardingStep, OnboardingStepViews::Maker> table;
    return table;
}
// Shared by the slide and the bar's fade, so the two keep the same pace.
constexpr QuorvelKit::Spring kStepSpring{0.5, 0.88, 0};
constexpr QuorvelKit::Spring kDotSpring{0.4, 0.8, 0};
} // namespace

// An empty maker takes the step out instead of being stored. That keeps the table free of empty
// functions, which is why make() can call what it finds without testing it. Installing a step
// twice keeps the later maker.
void OnboardingStepViews::install(OnboardingStep step, Maker maker) {
    if (maker)
        makers()[step] = std::move(maker);
    else
        makers().erase(step);
}

bool OnboardingStepViews::has(OnboardingStep step) {
    return makers().contains(step);
}

// Null when the step has no maker; rebuild() then leaves the step area empty.
OnboardingStepView* OnboardingStepViews::make(OnboardingStep step, const StepContext& context,
                                              QWidget* parent) {
    auto it = makers().find(step);
    if (it == makers().end()) return nullptr;
    return it->second(context, parent);
}

std::vector<OnboardingStep> OnboardingStepViews::shown() {
    return QuorvelKit::OnboardingSteps::shown([](OnboardingStep s) { return OnboardingStepViews::has(s); });
}

// MARK: model

OnboardingModel::OnboardingModel(QObject* parent) : QObject(parent) {}

int OnboardingModel::count() const {
    return int(OnboardingStepViews::shown().size());
}

// Clamping first is what lets next() and back() pass step_ + 1 or step_ - 1 unchecked: with 5
// steps, next() on index 4 asks for 5, gets 4 back and returns without a signal. The direction has
// to be worked out before step_ is overwritten, and both must be set before the signal, because
// rebuild() reads them.
void OnboardingModel::go(int index) {
    const int target = QuorvelKit::OnboardingSteps::clamp(index, count());
    if (target == step_) return;
    forward_ = step_ < target;
    step_ = target;
    Q_EMIT stepChanged(true);
}

// Unlike go(), this signals even when the index stays the same, so the view makes the step afresh.
void OnboardingModel::reset(int index) {
    forward_ = true;
    step_ = QuorvelKit::OnboardingSteps::clamp(index, count());
    Q_EMIT stepChanged(false);
}

// MARK: header

StepHeader::StepHeader(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 38, 0, 0);
    column->setSpacing(8);
    title_ = new QLabel(title, this);
    // Plain text, so a title holding < or & is shown as written and not read as markup.
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setFont(Fonts::system(25, Fonts::Weight::bold));
    title_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    title_->setAccessibleName(title);
    subtitle_ = new QLabel(subtitle, this);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setAlignment(Qt::AlignHCenter);
    subtitle_->setWordWrap(true);
    subtitle_->setFont(Fonts::system(13.5));
    // At most 540 wide, growing downwards to fit: a wrapping label in a
    // centred layout needs its width given, or it wraps into too few lines.
    const double natural = QFontMetricsF(subtitle_->font()).horizontalAdvance(subtitle) + 2;
    // Text measuring 320.4 gives 322.4 and a label 323 wide, on one line; text measuring 900 is
    // held to 540 and wraps. Rounding up keeps the last word from wrapping for want of a fraction
    // of a pixel.
    subtitle_->setFixedWidth(int(std::ceil(std::min(540.0, natural))));
    subtitle_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,158); background: transparent;"));
    subtitle_->setAccessibleName(subtitle);
    column->addWidget(title_, 0, Qt::AlignHCenter);
    column->addWidget(subtitle_, 0, Qt::AlignHCenter);
    // The index sets how long each label waits, title first. The effects are children of their
    // labels, so nothing here has to keep them.
    OBAppear::attach(title_, 0);
    OBAppear::attach(subtitle_, 1);
}

// MARK: dots

namespace {
// One dot's button: the row paints the dots (the wide one glides between
// them); the button takes the press and the keyboard and wears the ring
// around its dot.
class StepDot : public OBButtonBase {
public:
    StepDot(int index, StepDots* dots) : OBButtonBase(dots), index_(index), dots_(dots) {}

protected:
    // Empty on purpose: the row paints the dots, and OBButtonBase::event() still adds the focus
    // ring after this returns.
    void paintEvent(QPaintEvent*) override {}
    // dotRect() is in the row's coordinates, so the button's own position is taken off. The ring
    // stands 2.5 outside the painted dot, which is 6 high and starts at 8: a small dot gets a ring
    // of 11 by 11, the wide one 25 by 11.
    QRectF focusRingRect() const override {
        const QRectF dot = dots_->dotRect(index_).translated(-pos());
        return QRectF(dot.left() - 2.5, 8 - 2.5, dot.width() + 5, 6 + 5);
    }
    double focusRingRadius() const override { return focusRingRect().height() / 2; }

private:
    int index_;
    StepDots* dots_;
};
} // namespace

StepDots::StepDots(int count, int current, std::function<void(int)> go, QWidget* parent)
    : QWidget(parent), count_(count), current_(current), go_(std::move(go)), position_(current) {
    position_.setOnChange([this] { update(); });
    for (int i = 0; i < count_; ++i) {
        auto* dot = new StepDot(i, this);
        // A press only asks. The row changes later, when the view calls setCurrent() in answer to
        // the model's signal.
        connect(dot, &QAbstractButton::clicked, this, [this, i] {
            if (go_) go_(i);
        });
        buttons_.push_back(dot);
    }
    // The size depends on the count alone, as there is one wide dot wherever it stands, so it
    // stays right when the current step changes.
    setFixedSize(sizeHint());
    placeButtons();
    relabel();
}

void StepDots::placeButtons() {
    // Each button reaches halfway to its neighbours, so the whole row takes
    // presses, as it did when it was one control.
    for (int i = 0; i < count_; ++i)
        buttons_[std::size_t(i)]->setGeometry(dotRect(i).adjusted(-3, 0, 3, 0).toAlignedRect());
}

QSize StepDots::sizeHint() const {
    // Counting at least one dot keeps the width from going negative when there are no steps. Seven
    // dots give 20 + 36 + 36 = 92 wide and 22 high.
    const int n = std::max(count_, 1);
    return QSize(20 + (n - 1) * 6 + (n - 1) * 6, 6 + 16);
}

// The place at rest, not the gliding one. With dot 2 current, dots 0 and 1 take 12 each with their
// gaps, so dot 2 starts at 24 and is 20 wide, and dot 3 starts at 50.
QRectF StepDots::dotRect(int index) const {
    double x = 0;
    for (int i = 0; i < index; ++i)
        x += (i == current_ ? 20 : 6) + 6;
    return QRectF(x, 0, index == current_ ? 20 : 6, 22);
}

// current_ has to change before placeButtons() and relabel(), since both read it. The buttons jump
// to their new places at once while the painted dot glides after them.
void StepDots::setCurrent(int current) {
    if (current == current_) return;
    current_ = current;
    position_.setTarget(current, kDotSpring);
    placeButtons();
    relabel();
    update();
}

void StepDots::relabel() {
    const auto steps = OnboardingStepViews::shown();
    setAccessibleName(QString::fromStdString(QuorvelKit::OnboardingSteps::dotLabel(current_, steps)));
    for (int i = 0; i < count_; ++i) {
        QAbstractButton* dot = buttons_[std::size_t(i)];
        dot->setAccessibleName(QString::fromStdString(QuorvelKit::OnboardingSteps::dotLabel(i, steps)));
        dot->setAccessibleDescription(i == current_ ? QStringLiteral("current step") : QString());
    }
}

void StepDots::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The wide dot glides between places: each dot's width follows how near
    // the moving position is to it.
    const double pos = position_.value();
    double x = 0;
    for (int i = 0; i < count_; ++i) {
        // Halfway values share the extra 14 between two neighbours: at position 1.25, dot 1 is
        // 16.5 wide and dot 2 is 9.5, together 26 as at rest, so the dots beyond them stay still.
        const double nearness = std::clamp(1 - std::abs(pos - i), 0.0, 1.0);
        const double w = 6 + 14 * nearness;
        const double opacity = i == current_ ? 1 : (i < current_ ? 0.42 : 0.18);
        // The current dot is at full opacity from the start. A dot being left fades from a
        // midpoint: one now behind goes from 0.71 to 0.42, one now ahead from 0.59 to 0.18.
        const double shown = opacity + (1 - opacity) * nearness * (i == current_ ? 1 : 0.5);
        QPainterPath dot;
        dot.addRoundedRect(QRectF(x, 8, w, 6), 3, 3);
        p.fillPath(dot, OB::white(std::min(1.0, shown)));
        x += w + 6;
    }
}

// MARK: view

OnboardingView::OnboardingView(OnboardingModel& model, StepContext context, QWidget* parent)
    : QWidget(parent), model_(model), context_(std::move(context)) {
    setFixedSize(kWidth, kHeight);
    // Qt then skips clearing the background, which holds because paintEvent() first fills the
    // whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The canvas holds the controls; the keyboard goes to them.
    setFocusPolicy(Qt::NoFocus);
    steps_ = OnboardingStepViews::shown();
    // Made before the bar, so the bar stacks above it where they overlap on the welcome step.
    stepArea_ = new QWidget(this);
    bar_ = new QWidget(this);
    back_ = OB::textButton(QStringLiteral("Back"), Symbol("chevron.left"), std::nullopt, OB::secondaryText(),
                           bar_);
    continue_ = OB::primaryButton(
        QStringLiteral("Continue"), Symbol("arrow.right"), false, [this] { model_.next(); }, bar_);
    dots_ = new StepDots(
        int(steps_.size()), model_.step(), [this](int i) { model_.go(i); }, bar_);
    connect(back_, &QAbstractButton::clicked, this, [this] { model_.back(); });
    // The value still has to run under Reduce Motion, because the cross-fade follows it;
    // applySlide() and paintEvent() drop the sideways shift themselves.
    slide_.setMovesUnderReduceMotion(true);
    slide_.setOnChange([this] { applySlide(); });
    // The picture is fully faded by now; dropping it frees the memory and stops paintEvent() from
    // drawing it.
    slide_.setOnSettled([this] {
        leaving_ = QPixmap();
        update(stepArea());
    });
    tintMix_.setMovesUnderReduceMotion(true);
    tintMix_.setOnChange([this] { update(); });
    barOpacity_.setMovesUnderReduceMotion(true);
    barOpacity_.setOnChange([this] {
        if (GrabbedTransition* t = GrabbedTransition::of(bar_))
            t->setFrame(this, {std::clamp(barOpacity_.value(), 0.0, 1.0), {}, 1});
        // Leaving the welcome, barShown() is already true, so the bar is visible from opacity 0
        // and can fade in. Going back to it, the bar stays until its opacity is down to 0.01.
        bar_->setVisible(barOpacity_.value() > 0.01 || barShown());
    });
    connect(&model_, &OnboardingModel::stepChanged, this, [this](bool animated) { rebuild(animated); });
    toAccent_ = fromAccent_ = accent(current());
    layoutBar();
    // The model signals later moves, not the index it already has, so the first step is made here.
    rebuild(false);
}

// Falls back to the welcome when the list is empty or the index lies outside it.
OnboardingStep OnboardingView::current() const {
    const int i = model_.step();
    if (i >= 0 && std::size_t(i) < steps_.size()) return steps_[std::size_t(i)];
    return OnboardingStep::welcome;
}

bool OnboardingView::barShown() const {
    return current() != OnboardingStep::welcome;
}

QColor OnboardingView::accent(OnboardingStep step) const {
    return OB::rgb(QuorvelKit::OnboardingSteps::accentHex(step));
}

// The full 540 on the welcome, 472 above the bar elsewhere. It follows the current step, so during
// a slide it already has the new step's size.
QRect OnboardingView::stepArea() const {
    return QRect(0, 0, kWidth, kHeight - (barShown() ? kBarHeight : 0));
}

void OnboardingView::layoutBar() {
    bar_->setGeometry(0, kHeight - kBarHeight, kWidth, kBarHeight);
    back_->move(24, (kBarHeight - back_->height()) / 2);
    continue_->move(kWidth - 24 - continue_->width() + 14, (kBarHeight - continue_->height()) / 2);
    dots_->move((kWidth - dots_->width()) / 2, (kBarHeight - dots_->height()) / 2);
}

void OnboardingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutBar();
}

// Order matters here: the picture is taken while the old view still exists, and the step area gets
// its new size before the new view is fitted to it.
void OnboardingView::rebuild(bool animated) {
    const OnboardingStep step = current();
    // The leaving step as a picture; its widget goes now.
    leaving_ = QPixmap();
    if (stepView_) {
        if (animated) leaving_ = stepView_->grab();
        // A step's own button (allow, skip) may have moved the flow on.
        retire(stepView_.data());
        stepView_ = nullptr;
    }
    direction_ = model_.forward() ? 1 : -1;
    stepArea_->setGeometry(stepArea());
    stepView_ = OnboardingStepViews::make(step, context_, stepArea_);
    if (stepView_) {
        stepView_->setGeometry(stepArea_->rect());
        // A child added to a parent already on screen stays hidden until shown. Its Show event
        // also starts effects waiting for it, such as OBAppear.
        stepView_->show();
    }
    dots_->setCurrent(model_.step());
    continue_->setVisible(step != OnboardingStep::done);
    // The backdrop's tint cross-fades to the new step's colour.
    const QColor next = accent(step);
    if (animated) {
        // A move during a running fade starts from the colour now on screen: red going from 0.2 to
        // 0.8, caught halfway, restarts at 0.5. The mix has to be read before the accents and
        // tintMix_ are overwritten, or the backdrop would jump.
        const double m = std::clamp(tintMix_.value(), 0.0, 1.0);
        QColor now;
        now.setRgbF(fromAccent_.redF() + (toAccent_.redF() - fromAccent_.redF()) * float(m),
                    fromAccent_.greenF() + (toAccent_.greenF() - fromAccent_.greenF()) * float(m),
                    fromAccent_.blueF() + (toAccent_.blueF() - fromAccent_.blueF()) * float(m));
        fromAccent_ = now;
        toAccent_ = next;
        tintMix_.setValue(0);
        tintMix_.animateTo(1, 0.6, QuorvelKit::TimingCurve::easeInOut());
        slide_.setValue(0);
        slide_.setTarget(1, kStepSpring);
        // Not set back to 0 first, unlike the slide, so the bar stays steady between two steps
        // that both show it.
        barOpacity_.setTarget(barShown() ? 1 : 0, kStepSpring);
    } else {
        fromAccent_ = toAccent_ = next;
        tintMix_.setValue(1);
        slide_.setValue(1);
        barOpacity_.setValue(barShown() ? 1 : 0);
        bar_->setVisible(barShown());
    }
    applySlide();
    update();
}

// The new step comes in from 56 to the side: going forward at p = 0.25 it stands 42 to the right
// at opacity 0.25, going back 42 to the left. Only the opacity is clamped, so a spring that
// overshoots carries the view slightly past its place.
void OnboardingView::applySlide() {
    const double p = slide_.value();
    if (stepView_) {
        // Under Reduce Motion the steps only cross-fade.
        const double dx = AnimationDriver::shared().reduceMotion() ? 0 : 56 * direction_ * (1 - p);
        const GrabbedTransition::Frame frame{std::clamp(p, 0.0, 1.0), QPointF(dx, 0), 1};
        GrabbedTransition* t =
            frame.atRest() ? GrabbedTransition::find(stepView_) : GrabbedTransition::of(stepView_);
        if (t) t->setFrame(this, frame);
    }
    // The leaving picture is painted by this widget, so moving the step view alone would not
    // repaint it.
    if (!leaving_.isNull()) update(stepArea());
}

void OnboardingView::pressDefault() {
    if (stepView_ && stepView_->pressDefault()) return;
    // With Continue hidden, as on the welcome and the last step, Return does nothing unless the
    // step took it.
    if (continue_->isVisible() && continue_->isEnabled()) continue_->click();
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), OB::background());
    const auto glow = [&](QColor accent, double opacity) {
        if (opacity <= 0.001) return;
        // The centre lies above the top edge, at y = -43.2, so the canvas shows only the lower
        // part of the glow, down to about y = 387.
        const QPointF centre(width() * 0.5, height() * -0.08);
        QRadialGradient g(centre, 430, centre, 10);
        QColor a = accent;
        a.setAlphaF(0.26f);
        QColor b = accent;
        b.setAlphaF(0.06f);
        g.setColorAt(0, a);
        g.setColorAt(0.5, b);
        g.setColorAt(1, Qt::transparent);
        p.setOpacity(opacity);
        p.fillRect(rect(), g);
        p.setOpacity(1);
    };
    const double m = std::clamp(tintMix_.value(), 0.0, 1.0);
    // The two weights add up to 1. Without a fade running m is 1 and just the second glow is
    // painted.
    glow(fromAccent_, 1 - m);
    glow(toAccent_, m);
    if (!leaving_.isNull()) {
        const double s = slide_.value();
        // Moves opposite to the new step, keeping 56 between them: at s = 0.25 going forward it is
        // at -14 while the new one is at 42.
        const double dx = AnimationDriver::shared().reduceMotion() ? 0 : -56 * direction_ * s;
        p.save();
        p.setClipRect(stepArea());
        p.setOpacity(std::clamp(1 - s, 0.0, 1.0));
        p.drawPixmap(QPointF(dx, 0), leaving_);
        p.restore();
    }
}

void OnboardingView::mousePressEvent(QMouseEvent* event) {
    // The window has no title bar: its background moves it.
    if (event->button() == Qt::LeftButton) {
        // The handle is null until the window has a native one. Presses that a child ignores
        // arrive here too, so empty parts of a step also move the window.
        if (QWindow* w = window()->windowHandle()) w->startSystemMove();
    }
    QWidget::mousePressEvent(event);
}

} // namespace Quorvel
