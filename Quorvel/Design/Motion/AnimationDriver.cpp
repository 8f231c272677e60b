#include "Quorvel/Design/Motion/AnimationDriver.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace {

// Frames from a precise timer at the primary screen's refresh rate. The
// timer exists only while frames are wanted.
class TimerFrameSource : public FrameSource {
public:
    TimerFrameSource() { clock_.start(); }
    double now() const override { return double(clock_.nsecsElapsed()) / 1e9; }
    void start() override {
        if (timer_) return;
        timer_ = std::make_unique<QTimer>();
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(frameInterval());
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { frame(); });
        timer_->start();
    }
    void stop() override {
        // Called from inside the timer's own timeout: let Qt finish with it,
        // but silence it now, so it neither fires again before it is gone
        // nor calls back into a source that was replaced meanwhile.
        if (!timer_) return;
        timer_->stop();
        timer_->disconnect();
        timer_.release()->deleteLater();
    }
    bool isRunning() const override { return timer_ != nullptr; }

private:
    static int frameInterval() {
        double hz = 60;
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            if (QScreen* screen = app->primaryScreen()) hz = screen->refreshRate();
        }
        if (!std::isfinite(hz) || hz < 30 || hz > 240) hz = 60;
        return std::max(1, int(std::floor(1000.0 / hz)));
    }

    QElapsedTimer clock_;
    std::unique_ptr<QTimer> timer_;
};

} // namespace

void ManualFrameSource::advance(double seconds) {
    now_ += std::max(0.0, seconds);
    if (running_) frame();
}

int ManualFrameSource::run(double seconds, double step) {
    int frames = 0;
    double left = seconds;
    while (left > 1e-12 && running_) {
        const double dt = std::min(step, left);
        advance(dt);
        left -= dt;
        ++frames;
    }
    return frames;
}

AnimationDriver& AnimationDriver::shared() {
    // Never destroyed: animated values owned by static objects may outlive
    // any ordinary static.
    static AnimationDriver* driver = new AnimationDriver();
    return *driver;
}

AnimationDriver::AnimationDriver() {
    installFrameSource(nullptr);
}

void AnimationDriver::installFrameSource(std::unique_ptr<FrameSource> source) {
    finishAll();
    if (source_) source_->stop();
    source_ = source ? std::move(source) : std::make_unique<TimerFrameSource>();
    source_->setFrameCallback([this] { tick(); });
}

int AnimationDriver::activeCount() const {
    return int(std::count_if(active_.begin(), active_.end(), [](Animation* a) { return a != nullptr; }));
}

void AnimationDriver::setReduceMotion(bool on) {
    if (reduceMotion_ == on) return;
    reduceMotion_ = on;
    if (!on) return;
    const std::vector<Animation*> moving = active_;
    for (Animation* a : moving) {
        if (a && a->active_ && !a->movesUnderReduceMotion_) a->finishNow();
    }
}

void AnimationDriver::finishAll() {
    // A copy: each finishNow() takes its animation out of the list.
    const std::vector<Animation*> moving = active_;
    for (Animation* a : moving) {
        if (a && a->active_) a->finishNow();
    }
}

void AnimationDriver::activate(Animation* a) {
    if (a->active_) return;
    a->active_ = true;
    active_.push_back(a);
    if (!source_->isRunning()) source_->start();
}

void AnimationDriver::deactivate(Animation* a) {
    if (!a->active_) return;
    a->active_ = false;
    auto it = std::find(active_.begin(), active_.end(), a);
    if (it != active_.end()) {
        if (ticking_)
            *it = nullptr; // compacted after the frame
        else
            active_.erase(it);
    }
    if (!ticking_ && active_.empty()) source_->stop();
}

void AnimationDriver::tick() {
    const double t = now();
    ticking_ = true;
    // Animations started during this frame are appended and take their
    // first step on the next frame.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        Animation* a = active_[i];
        if (!a) continue;
        if (!a->step(t) && active_[i] == a) {
            active_[i] = nullptr;
            a->active_ = false;
            a->settled();
        }
    }
    ticking_ = false;
    std::erase(active_, nullptr);
    if (active_.empty()) source_->stop();
}

Animation::~Animation() {
    if (active_) AnimationDriver::shared().deactivate(this);
}

void Animation::startTicking() {
    driver().activate(this);
}
void Animation::stopTicking() {
    driver().deactivate(this);
}

// MARK: SpringValue

SpringValue::SpringValue(double initial, double epsilon)
    : value_(initial), target_(initial), epsilon_(epsilon), pendingTarget_(initial) {}

SpringValue::~SpringValue() = default;

void SpringValue::advanceTo(double t) {
    const double dt = t - lastTime_;
    if (dt <= 0) return;
    const auto st = spring_.evaluate(value_ - target_, velocity_, dt);
    value_ = target_ + st.displacement;
    velocity_ = st.velocity;
    lastTime_ = t;
}

void SpringValue::catchUp(double t) {
    if (pending_ && t >= pendingAt_) {
        // The delayed target took over at its own time, not at `t`.
        advanceTo(pendingAt_);
        target_ = pendingTarget_;
        spring_ = pendingSpring_;
        pending_ = false;
    }
    advanceTo(t);
}

void SpringValue::setTarget(double target, QuorvelKit::Spring spring, double delay) {
    if (!std::isfinite(target)) return;
    if (jumps()) {
        setValue(target);
        return;
    }
    const double now = driver().now();
    // Bring the motion up to this instant so its velocity carries over.
    if (isAnimating()) catchUp(now);
    lastTime_ = now;
    if (delay > 0) {
        // Until the delay is over the value goes on with what it was doing.
        pending_ = true;
        pendingTarget_ = target;
        pendingSpring_ = spring;
        pendingAt_ = now + delay;
        startTicking();
        return;
    }
    pending_ = false;
    target_ = pendingTarget_ = target;
    spring_ = spring;
    if (QuorvelKit::Spring::isSettled(value_ - target_, velocity_, epsilon_)) {
        setValue(target);
        return;
    }
    startTicking();
}

void SpringValue::setValue(double value) {
    if (!std::isfinite(value)) return;
    pending_ = false;
    const bool moved = value_ != value;
    value_ = target_ = pendingTarget_ = value;
    velocity_ = 0;
    stopTicking();
    if (moved) changed();
}

bool SpringValue::step(double now) {
    catchUp(now);
    if (!pending_ && QuorvelKit::Spring::isSettled(value_ - target_, velocity_, epsilon_)) {
        value_ = target_;
        velocity_ = 0;
        changed();
        return false;
    }
    changed();
    return true;
}

void SpringValue::finishNow() {
    pending_ = false;
    target_ = pendingTarget_;
    value_ = target_;
    velocity_ = 0;
    stopTicking();
    changed();
}

// MARK: TimedValue

TimedValue::TimedValue(double initial) : value_(initial), to_(initial) {}

TimedValue::~TimedValue() = default;

void TimedValue::animateTo(double target, double duration, QuorvelKit::TimingCurve curve, double delay) {
    if (!std::isfinite(target)) return;
    if (jumps() || !(duration > 0)) {
        setValue(target);
        return;
    }
    if (isAnimating()) step(driver().now()); // start from where it is now
    from_ = value_;
    to_ = target;
    curve_ = curve;
    duration_ = duration;
    startAt_ = driver().now() + std::max(0.0, delay);
    if (from_ == to_) {
        stopTicking();
        return;
    }
    startTicking();
}

void TimedValue::setValue(double value) {
    if (!std::isfinite(value)) return;
    const bool moved = value_ != value;
    value_ = from_ = to_ = value;
    stopTicking();
    if (moved) changed();
}

bool TimedValue::step(double now) {
    if (now < startAt_) return true;
    const double p = (now - startAt_) / duration_;
    if (p >= 1) {
        value_ = to_;
        changed();
        return false;
    }
    value_ = from_ + (to_ - from_) * curve_.progress(p);
    changed();
    return true;
}

void TimedValue::finishNow() {
    value_ = to_;
    stopTicking();
    changed();
}

} // namespace Quorvel
