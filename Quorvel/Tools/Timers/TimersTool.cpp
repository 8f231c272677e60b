/*
 * Shows the timers store and passes input back to it. A control calls the store, the store emits
 * changed(), and storeChanged() brings chips, buttons, layout and dial in line, so no control
 * updates another directly. While the shown timer runs and the view is visible, a one-shot tick
 * redraws the dial just after each whole second and arms its successor. That tick only redraws:
 * ending a timer is left to the store's own ticker. Texts and progress are worked out from the
 * store and a given time, which keeps them free of widget state.
 */
#include "Quorvel/Tools/Timers/TimersTool.h"
#include "Quorvel/Foundation/KeyboardFocus.h"
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/TextFit.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "QuorvelKit/Timers/CountdownClock.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace Quorvel {

using Mode = TimersStore::Mode;
using QuorvelKit::CountdownClock;
using QuorvelKit::Date;

namespace {

// Minutes offered as chips. Each number is also the chip's value, which toInt() turns back into
// minutes, so entries must be whole and within the store's range of 1 to 600.
constexpr int kPresets[] = {5, 10, 15, 25, 45};

QString shortTime(Date date) {
    return QString::fromStdString(userCalendar().formatShortTime(date));
}

// The filled capsule that starts and pauses the selected timer.
class PrimaryButton : public Component {
public:
    PrimaryButton(QColor accent, QWidget* parent) : Component(parent), accent_(accent) {
        setPressStyle(PressStyle::springy(0.9));
        if (Theme::isNeon()) {
            // Two shadows of the accent under the neon look.
            setGlow(9, [this] { return accent_; });
        }
    }
    // "Start" and "Pause" differ in width, so the size hint changes with the state. running_ is
    // set first because title() reads it.
    void setRunning(bool running) {
        running_ = running;
        setAccessibleName(title());
        updateGeometry();
        update();
    }
    QString title() const { return running_ ? QStringLiteral("Pause") : QStringLiteral("Start"); }
    QSize sizeHint() const override {
        const QFontMetricsF fm(Fonts::system(14, Fonts::Weight::bold));
        // Padding, symbol, gap, text and padding again. A text 30 wide gives 87 and is raised to
        // the minimum of 92; one 40 wide gives 97.
        const double w = 18 + 14 + 7 + fm.horizontalAdvance(title()) + 18;
        return QSize(int(std::ceil(std::max(92.0, w))), int(std::ceil(fm.height() + 20)));
    }

protected:
    void paint(QPainter& p) override {
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(accent_);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QColor ink(0, 0, 0, int(255 * 0.88));
        const QFont font = Fonts::system(14, Fonts::Weight::bold);
        const QFontMetricsF fm(font);
        const double content = 14 + 7 + fm.horizontalAdvance(title());
        // Symbol and text are centred as one block: with a width of 92 and a text 30 wide, content
        // is 51 and x is 20.5. The text starts 21 further on, past the symbol (14) and the gap
        // (7).
        const double x = (width() - content) / 2;
        Icons::draw(p, running_ ? Symbol("pause.fill") : Symbol("play.fill"), QRectF(x, 0, 14, height()), 14,
                    ink);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(x + 21, 0, content, height()), Qt::AlignLeft | Qt::AlignVCenter, title());
    }

private:
    QColor accent_;
    bool running_ = false;
};

// A 38-point circle with a symbol: reset (it spins once per press) and skip.
class RoundButton : public Component {
public:
    RoundButton(Symbol symbol, QWidget* parent) : Component(parent), symbol_(symbol) {
        setPressStyle(PressStyle::springy(0.86));
        setFixedSize(38, 38);
        // The spring only changes a number; this repaint is what makes the turn visible.
        spin_.setOnChange([this] { update(); });
    }
    void spinBack() {
        ++spins_;
        // The target adds up over presses, so the third is -1080 and a press during a spin adds a
        // full turn. As it is a multiple of 360, the symbol comes to rest upright.
        spin_.setTarget(-360.0 * spins_, QuorvelKit::Spring{0.6, 0.7, 0});
    }

protected:
    void paint(QPainter& p) override {
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(Theme::white(0.08));
        p.setPen(QPen(Theme::white(Theme::isMinimal() ? 0.07 : 0.06), 1));
        p.drawEllipse(r);
        p.save();
        // Moves the origin to the centre for the rotation and back again, or the symbol would
        // swing around the widget's top left corner.
        p.translate(r.center());
        p.rotate(spin_.value());
        p.translate(-r.center());
        Icons::draw(p, symbol_, r, 13, Qt::white);
        p.restore();
    }

private:
    Symbol symbol_;
    int spins_ = 0;
    SpringValue spin_;
};

// The card with the selected mode's details; the countdown's chips and
// stepper are its children.
class DetailCard : public QWidget {
public:
    DetailCard(TimersStore& store, QColor accent, QWidget* parent)
        : QWidget(parent), store_(store), accent_(accent) {
        const int filled = TimersTool::filledDots(store_.sessions());
        for (int i = 0; i < 4; ++i) {
            // Sets the value directly instead of a target, so dots of sessions already finished
            // are there at once when the card is built.
            dots_[i].setValue(i < filled ? 1 : 0);
            dots_[i].setOnChange([this] { update(); });
        }
        connect(&store_, &TimersStore::changed, this, [this] { sessionsChanged(); });
    }

    // A finished session's dot pops in from nothing about its centre and a
    // new round's dots shrink away, with a lively spring.
    void sessionsChanged() {
        const int filled = TimersTool::filledDots(store_.sessions());
        for (int i = 0; i < 4; ++i) {
            const double target = i < filled ? 1 : 0;
            // changed() also fires for events that have nothing to do with sessions, so only a dot
            // whose target differs is sent off. Going from 4 sessions to 5 drops filled from 4 to
            // 1: the first dot stays and the other three shrink.
            if (dots_[i].target() != target) dots_[i].setTarget(target, QuorvelKit::Spring{0.4, 0.6, 0});
        }
    }
    double dotScale(int i) const { return dots_[i].value(); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        CardBackground::paint(p, QRectF(rect()), accent_, 0);
        const double x = 12;
        const double w = width() - 24;
        double y = 12;
        const QFont heading = Fonts::system(10, Fonts::Weight::bold, Fonts::Design::standard, 0.7);
        // Moves y below the heading, so whatever is drawn next starts there. layoutRight() works
        // out the same offset for the countdown's chips.
        const auto drawHeading = [&](const QString& text) {
            p.setFont(heading);
            p.setPen(Theme::white(0.6));
            const QFontMetricsF fm(heading);
            p.drawText(QRectF(x, y, w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, text.toUpper());
            y += fm.height() + 9;
        };
        // Stacks title and value upwards from `bottom`, so the stats stay at the card's lower edge
        // whatever is above them. The result is the wider of the two lines, from which the caller
        // places a stat beside it.
        const auto drawStat = [&](double sx, double bottom, const QString& title, const QString& value) {
            const QFont tf = Fonts::system(9, Fonts::Weight::bold, Fonts::Design::standard, 0.7);
            const QFont vf = Fonts::system(16, Fonts::Weight::bold, Fonts::Design::rounded);
            const QFontMetricsF tm(tf), vm(vf);
            const double top = bottom - tm.height() - 2 - vm.height();
            p.setFont(tf);
            p.setPen(Theme::white(0.36));
            p.drawText(QRectF(sx, top, w, tm.height()), Qt::AlignLeft | Qt::AlignVCenter, title.toUpper());
            p.setFont(vf);
            p.setPen(Qt::white);
            Fonts::drawTabular(p, QRectF(sx, top + tm.height() + 2, w, vm.height()), Qt::AlignLeft, value);
            return std::max(tm.horizontalAdvance(title.toUpper()), Fonts::tabularWidth(vf, value));
        };
        const double bottom = height() - 12;
        switch (store_.mode()) {
        case Mode::pomodoro: {
            drawHeading(QStringLiteral("Focus sessions"));
            const int filled = TimersTool::filledDots(store_.sessions());
            for (int i = 0; i < 4; ++i) {
                const QRectF dot(x + i * (13 + 8), y, 13, 13);
                // Marks the session in progress: with two done, the third dot (i = 2) gets the
                // accent outline during focus, and none does during a break.
                const bool current = i == filled && store_.phase() == TimersStore::Phase::focus;
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(current ? accent_ : Theme::white(0.09), 1.5));
                p.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
                // The lively spring can swing below 0 while a dot shrinks, which would give a
                // negative size. Swinging above 1 is let through and makes the pop.
                const double scale = std::max(0.0, dots_[i].value());
                if (scale > 0.00001) {
                    const QRectF full = dot.adjusted(1, 1, -1, -1);
                    const QSizeF size = full.size() * scale;
                    // Grows from the dot's centre: the full fill is 11 wide, so a scale of 0.5
                    // gives 5.5 with equal space on both sides.
                    const QRectF fill(full.center() - QPointF(size.width() / 2, size.height() / 2), size);
                    if (Theme::isNeon()) {
                        dotGlow_[i].paint(p, dot.adjusted(-8, -8, 8, 8), accent_, 5, {scale, dot.x()},
                                          [&](QPainter& g) {
                                              g.setPen(Qt::NoPen);
                                              g.setBrush(accent_);
                                              g.drawEllipse(fill);
                                          });
                    }
                    p.setPen(Qt::NoPen);
                    p.setBrush(accent_);
                    p.drawEllipse(fill);
                }
            }
            const QFont count = Fonts::system(12, Fonts::Weight::semibold);
            p.setFont(count);
            p.setPen(Theme::white(0.6));
            // The four dots repeat every 13 + 8 = 21, so the count starts 4 past the last step, at
            // x + 88.
            p.drawText(QRectF(x + 4 * 21 + 4, y - 2, w, 17), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(store_.sessions()) + QStringLiteral(" done"));
            y += 13 + 9;
            const QString hint = store_.phase() == TimersStore::Phase::focus
                                     ? QStringLiteral("25 min focus, then a 5 min break.")
                                     : QStringLiteral("Break time. Stand up, look away from the screen.");
            TextFit::drawWrapped(p, QRectF(x, y, w, 40), Fonts::system(12), Theme::white(0.36), hint);
            // Each session counts as 25 minutes whatever length it ran, so 5 sessions read "2h
            // 5m". The 25 and 5 minute figures in this case are literals and have to follow
            // kFocusLength (1500 seconds) and kRestLength (300) if those change.
            const double first = drawStat(x, bottom, QStringLiteral("Focused"),
                                          TimersTool::durationText(store_.sessions() * 25));
            drawStat(x + first + 22, bottom, QStringLiteral("Up next"),
                     store_.phase() == TimersStore::Phase::focus ? QStringLiteral("5m break")
                                                                 : QStringLiteral("25m focus"));
            break;
        }
        case Mode::countdown: {
            // Dims heading and stat while the countdown runs, when storeChanged() also disables
            // the chips and the stepper. The painter ends with this paint event, so the opacity
            // needs no resetting.
            p.setOpacity(store_.countdown().isRunning() ? 0.45 : 1);
            drawHeading(QStringLiteral("Duration"));
            const auto stat = TimersTool::countdownStat(store_, Clock::shared().now());
            drawStat(x, bottom, stat.title, stat.value);
            break;
        }
        case Mode::stopwatch: {
            drawHeading(QStringLiteral("Stopwatch"));
            TextFit::drawWrapped(
                p, QRectF(x, y, w, 60), Fonts::system(12), Theme::white(0.6),
                QStringLiteral("Counts up until you pause it. The ring fills once a minute."));
            const auto stat = TimersTool::stopwatchStat(store_);
            drawStat(x, bottom, stat.title, stat.value);
            break;
        }
        }
    }

private:
    TimersStore& store_;
    QColor accent_;
    SpringValue dots_[4];
    NeonGlow dotGlow_[4];
};

} // namespace

// Builds the controls first and connects to the store last. storeChanged() touches the chips,
// stepper, card, dial and buttons without null checks, so all of them must exist before its first
// call.
TimersTool::TimersTool(TimersStore& store, QWidget* parent)
    : QWidget(parent), store_(store), accent_(Theme::accent(ToolID::timers)) {
    setObjectName(QStringLiteral("TimersTool"));
    // Space starts and pauses: a click anywhere in the tool, its buttons
    // included, gives it the keyboard. Tab goes past the view to its
    // controls; the view holds them and is no stop of its own.
    setFocusPolicy(Qt::ClickFocus);
    KeyboardFocus::followClicks(this);
    dial_ = new TimersDial(accent_, this);
    modeChips_ = new ChipPicker(
        {{QStringLiteral("pomodoro"), QStringLiteral("Pomodoro")},
         {QStringLiteral("countdown"), QStringLiteral("Countdown")},
         {QStringLiteral("stopwatch"), QStringLiteral("Stopwatch")}},
        TimersStore::modeName(store.mode()), accent_,
        [this](const QString& value) {
            // The mode names serve as chip values, and the pick is matched back by name. The chips
            // and this loop must therefore use the same modeName() strings.
            for (Mode m : {Mode::pomodoro, Mode::countdown, Mode::stopwatch})
                if (TimersStore::modeName(m) == value) store_.setMode(m);
        },
        this);
    modeChips_->setAppearIndex(1);
    modeChips_->setAccessibleName(QStringLiteral("Timer mode"));
    // Created before the presets and the stepper, which take it as their parent and are placed in
    // its coordinates.
    card_ = new DetailCard(store, accent_, this);
    std::vector<ChipPicker::Option> presets;
    for (int m : kPresets)
        presets.push_back({QString::number(m), QString::number(m) + QStringLiteral("m")});
    presets_ = new ChipPicker(
        std::move(presets), QString::number(store.countdownMinutes()), accent_,
        [this](const QString& value) { store_.setCountdownMinutes(value.toInt()); }, card_);
    presets_->setAccessibleName(QStringLiteral("Minutes"));
    // Steps may go past the range here, as setCountdownMinutes() clamps them to 1 to 600.
    stepper_ = new StepChip(
        Symbol("timer"), QString(), accent_, true, true, QStringLiteral("Minutes"),
        [this] { store_.setCountdownMinutes(store_.countdownMinutes() - 1); },
        [this] { store_.setCountdownMinutes(store_.countdownMinutes() + 1); }, card_);
    auto* primary = new PrimaryButton(accent_, this);
    primary->setAction([this] { store_.toggle(); });
    primary_ = primary;
    auto* reset = new RoundButton(Symbol("arrow.counterclockwise"), this);
    reset->setToolTip(QStringLiteral("Reset"));
    reset->setAccessibleName(QStringLiteral("Reset"));
    reset->setAction([this, reset] {
        ++resetSpins_;
        reset->spinBack();
        store_.reset();
    });
    reset_ = reset;
    skip_ = new RoundButton(Symbol("forward.end.fill"), this);
    // Reads whether the clock runs before advancePhase() resets it: a skip while running starts
    // the next phase at once, and a skip while paused leaves it waiting.
    skip_->setAction([this] { store_.advancePhase(store_.pomodoro().isRunning()); });
    connect(&store_, &TimersStore::changed, this, [this] { storeChanged(); });
    storeChanged();
}

TimersTool::~TimersTool() {
    if (tick_) tick_->cancel();
}

QString TimersTool::primaryTitle() const {
    // The cast holds because the constructor stores a PrimaryButton in primary_; storeChanged()
    // relies on the same.
    return static_cast<PrimaryButton*>(primary_)->title();
}

QString TimersTool::skipTitle() const {
    // The button shows only a symbol, so its title is kept in the tooltip that storeChanged()
    // sets.
    return skip_->toolTip();
}

bool TimersTool::isTicking() const {
    return tick_ && tick_->isPending();
}

// Turns the shown timer into the dial's text, progress and caption for the moment `at`, without
// changing the store.
TimersDialState TimersTool::dialState(const TimersStore& store, Date at) {
    if (store.mode() == Mode::stopwatch) {
        const double elapsed = store.stopwatchElapsed(at);
        // Whole seconds, rounded down. Negative, infinite and NaN values become 0, and the cap
        // keeps the cast within the range of long long.
        const long long s =
            elapsed > 0 && std::isfinite(elapsed) ? (long long)std::floor(std::min(elapsed, 1e11)) : 0;
        QString text;
        // Hours appear only once needed: 3599 gives "59:59" and 3725 gives "1:02:05".
        if (s < 3600)
            text = QString::asprintf("%02lld:%02lld", s / 60, s % 60);
        else
            text = QString::asprintf("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
        // One turn a minute: 90 seconds give 1.5, of which the ring shows the half. Whole seconds
        // are used, so text and ring move in the same step.
        return {text, double(s) / 60, QStringLiteral("Stopwatch")};
    }
    const CountdownClock& clock = store.clock(store.mode());
    const double left = clock.remaining(at);
    TimersDialState state;
    state.text = QString::fromStdString(CountdownClock::text(left));
    // The share still left, so the ring drains: 375 of 1500 seconds give 0.25. A clock without a
    // length counts as full, which avoids a division by zero.
    state.progress = clock.duration > 0 ? left / clock.duration : 1;
    if (store.mode() == Mode::countdown)
        state.caption = QStringLiteral("Countdown");
    else
        state.caption =
            store.phase() == TimersStore::Phase::focus ? QStringLiteral("Focus") : QStringLiteral("Break");
    return state;
}

QString TimersTool::statusNote(const TimersStore& store) {
    if (store.mode() == Mode::stopwatch) {
        if (store.stopwatchStart()) return QStringLiteral("Running");
        // The stopwatch has no paused flag; time in the sum without a running start means paused,
        // and reset() brings it back to "Ready" by clearing the sum.
        return store.stopwatchAccum() > 0 ? QStringLiteral("Paused") : QStringLiteral("Ready");
    }
    const CountdownClock& clock = store.clock(store.mode());
    if (clock.endsAt) return QStringLiteral("Ends ") + shortTime(*clock.endsAt);
    if (clock.pausedRemaining) return QStringLiteral("Paused");
    return QStringLiteral("Ready");
}

// 59 gives "59m", 60 gives "1h 0m" and 125 gives "2h 5m".
QString TimersTool::durationText(int minutes) {
    if (minutes < 60) return QString::number(minutes) + QStringLiteral("m");
    return QString::number(minutes / 60) + QStringLiteral("h ") + QString::number(minutes % 60) +
           QStringLiteral("m");
}

int TimersTool::filledDots(int sessions) {
    // A finished round stays full until the next session ends: 4 and 8 give 4, while 5 gives 1.
    // The plain remainder would empty the row just as the fourth session is done.
    if (sessions > 0 && sessions % 4 == 0) return 4;
    return sessions % 4;
}

// Gives a moment that lies a whole number of seconds from the changes of the shown digits. For the
// clocks this is the deadline, which lies ahead; without one, `now` serves.
Date TimersTool::tickAnchor(const TimersStore& store, Date now) {
    switch (store.mode()) {
    case Mode::pomodoro:
        return store.pomodoro().endsAt.value_or(now);
    case Mode::countdown:
        return store.countdown().endsAt.value_or(now);
    case Mode::stopwatch: {
        const Date start = store.stopwatchStart().value_or(now);
        // Only the fraction of the sum shifts the changes. Resumed at t with 12.4 seconds in the
        // sum, the anchor is t - 0.4, and the display reaches 13 at t + 0.6, one second after the
        // anchor.
        return start.adding(-(store.stopwatchAccum() - std::floor(store.stopwatchAccum())));
    }
    }
    return now;
}

// Finds the next whole second from the anchor plus 0.02, so the redraw falls just after the digits
// change. It works on both sides: 3.4 seconds past the anchor gives 4.02, and 12.3 before it gives
// -11.98.
Date TimersTool::nextTick(Date anchor, Date now) {
    Date next = anchor.adding(std::ceil(now.secondsSince(anchor)) + 0.02);
    // Keeps the result strictly in the future should rounding swallow the margin; otherwise
    // scheduleTick() could fire over and over without a wait.
    if (!(next > now)) next = next.adding(1);
    return next;
}

TimersTool::Stat TimersTool::countdownStat(const TimersStore& store, Date now) {
    const bool running = store.countdown().isRunning();
    // Adding the remaining time to now gives the deadline of a running countdown and, for one that
    // stands still, the end it would have if started now. The latter moves on with the clock,
    // which is why the title differs.
    return {running ? QStringLiteral("Ends at") : QStringLiteral("Start now, ends"),
            shortTime(now.adding(store.countdown().remaining(now)))};
}

TimersTool::Stat TimersTool::stopwatchStat(const TimersStore& store) {
    if (!store.stopwatchStart()) return {QStringLiteral("Started"), QStringLiteral("\u2014")};
    // Moves the start back by the earlier runs, so that pauses drop out: 5 minutes from 10:00,
    // then resumed at 10:07, shows 10:02.
    return {QStringLiteral("Started"), shortTime(store.stopwatchStart()->adding(-store.stopwatchAccum()))};
}

// Brings the whole view in line with the store after any change, whichever control or outside call
// caused it.
void TimersTool::storeChanged() {
    modeChips_->setSelection(TimersStore::modeName(store_.mode()));
    const bool countdown = store_.mode() == Mode::countdown;
    const bool counting = store_.countdown().isRunning();
    presets_->setVisible(countdown);
    stepper_->setVisible(countdown);
    presets_->setSelection(QString::number(store_.countdownMinutes()));
    stepper_->setValue(QString::number(store_.countdownMinutes()) + QStringLiteral(" min"));
    // Matches the store's clamp: at 1 minute only the step up is open, at 600 only the step down.
    stepper_->setLimits(store_.countdownMinutes() >= 2, store_.countdownMinutes() < 600);
    presets_->setEnabled(!counting);
    stepper_->setEnabled(!counting);
    static_cast<PrimaryButton*>(primary_)->setRunning(store_.isRunning());
    skip_->setVisible(store_.mode() == Mode::pomodoro);
    const QString skip = store_.phase() == TimersStore::Phase::focus ? QStringLiteral("Skip to break")
                                                                     : QStringLiteral("Skip to focus");
    skip_->setToolTip(skip);
    skip_->setAccessibleName(skip);
    card_->update();
    // Comes after setRunning(), as the width of the start button depends on its title and the
    // round buttons are placed beside it.
    layoutRight();
    refreshDial();
    scheduleTick();
}

double TimersTool::sessionDotScale(int i) const {
    return static_cast<DetailCard*>(card_)->dotScale(i);
}

void TimersTool::refreshDial() {
    // The direction is set before the new state, so the dial already has it when the digits
    // change.
    dial_->setCountsDown(store_.mode() != Mode::stopwatch);
    dial_->setState(dialState(store_, Clock::shared().now()), store_.isRunning(), statusNote(store_));
}

// Replaces the pending tick, so at most one is waiting after any number of calls. Each delay is
// worked out afresh from the anchor, so late callbacks don't add up to a drift.
void TimersTool::scheduleTick() {
    if (tick_) tick_->cancel();
    tick_.reset();
    // A hidden view or a timer that stands still needs no redraws; showEvent() and storeChanged()
    // take the ticking up again.
    if (!store_.isRunning() || !isVisible()) return;
    const Date now = Clock::shared().now();
    const Date next = nextTick(tickAnchor(store_, now), now);
    QPointer<TimersTool> self(this);
    tick_ = MainQueue::after(next.secondsSince(now), [self] {
        // The callback may come after the view is gone, when the guarded pointer is null.
        if (!self) return;
        self->refreshDial();
        self->scheduleTick();
    });
}

void TimersTool::showEvent(QShowEvent*) {
    // The dial got no ticks while hidden, so it is brought up to date before the next one is
    // planned.
    refreshDial();
    scheduleTick();
}

void TimersTool::hideEvent(QHideEvent*) {
    if (tick_) tick_->cancel();
    tick_.reset();
}

void TimersTool::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // Goes through the button's click, so Space takes the same path as the mouse. Other keys
        // are passed on to the base class.
        primary_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TimersTool::resizeEvent(QResizeEvent*) {
    layoutRight();
}

void TimersTool::layoutRight() {
    // The dial is a square bounded by 290, the height and 45 percent of the width. At 600 by 300
    // it is 270 wide, the right column starts at x = 300 and is 294 wide.
    const double side = std::min({290.0, double(height()), double(width()) * 0.45});
    dial_->setGeometry(6, int((height() - side) / 2), int(side), int(side));
    const int x = int(6 + side + 24);
    const int w = std::max(0, width() - 6 - x);
    const QSize chips = modeChips_->sizeHint();
    modeChips_->setGeometry(x, 6, std::min(w, chips.width()), chips.height());
    const QSize primary = primary_->sizeHint();
    // The row is anchored to the bottom and at least 38 high, the size of the round buttons. These
    // are centred on the start button: if that is 40 high, they sit 1 lower than its top.
    const int rowY = height() - 6 - std::max(primary.height(), 38);
    primary_->setGeometry(x, rowY, primary.width(), primary.height());
    reset_->move(x + primary.width() + 10, rowY + (primary.height() - 38) / 2);
    skip_->move(x + primary.width() + 10 + 38 + 10, rowY + (primary.height() - 38) / 2);
    const int cardY = 6 + chips.height() + 14;
    // The card takes what is left between the chips and the button row; in a very low window the
    // height stops at 0 instead of turning negative.
    card_->setGeometry(x, cardY, w, std::max(0, rowY - 14 - cardY));
    // Must use the font and the distances of drawHeading in the card's paintEvent(), or the preset
    // chips would overlap the painted heading or drift away from it.
    const QFontMetricsF heading(Fonts::system(10, Fonts::Weight::bold, Fonts::Design::standard, 0.7));
    const int py = int(12 + heading.height() + 9);
    const QSize ps = presets_->sizeHint();
    presets_->setGeometry(12, py, std::min(card_->width() - 24, ps.width()), ps.height());
    const QSize ss = stepper_->sizeHint();
    stepper_->setGeometry(12, py + ps.height() + 9, ss.width(), ss.height());
}

} // namespace Quorvel
