#pragma once
// The one animation driver of the process. Widgets own animated values
// (SpringValue, TimedValue) and read value() while they paint; the driver
// advances only the values that are moving, once per screen frame, and its
// frame timer runs only while at least one of them moves. An idle notch
// therefore never wakes the CPU for animation.
#include "QuorvelKit/Base/Motion.h"

#include <functional>
#include <memory>
#include <vector>

namespace Quorvel {

class Animation;

// Where frames and their time come from. The application uses a timer at
// the screen's refresh rate; tests install a ManualFrameSource and step it.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Monotonic seconds.
    virtual double now() const = 0;
    // Frames are wanted (start) or no longer wanted (stop). While running,
    // the source calls the frame callback once per frame.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    void setFrameCallback(std::function<void()> callback) { onFrame_ = std::move(callback); }

protected:
    void frame() {
        if (onFrame_) onFrame_();
    }

private:
    std::function<void()> onFrame_;
};

// A frame source for tests: time moves only through advance().
class ManualFrameSource : public FrameSource {
public:
    double now() const override { return now_; }
    void start() override { running_ = true; }
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }
    // Moves time on by `seconds` and delivers one frame if frames are wanted.
    void advance(double seconds);
    // Delivers frames of `step` seconds until `seconds` have passed or the
    // source stopped; returns the number of frames delivered.
    int run(double seconds, double step = 1.0 / 60);

private:
    double now_ = 0;
    bool running_ = false;
};

class AnimationDriver {
public:
    static AnimationDriver& shared();

    // Replaces the frame source (tests). Animations in flight jump to their
    // targets first, so no value is left half-way on the old time line.
    // nullptr restores the screen-refresh timer.
    void installFrameSource(std::unique_ptr<FrameSource> source);

    double now() const { return source_->now(); }
    bool isTicking() const { return source_->isRunning(); }
    int activeCount() const;

    // Reduce Motion: one global switch. While on, every animated value
    // jumps straight to its target.
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool on);

private:
    friend class Animation;
    AnimationDriver();
    void activate(Animation* a);
    void deactivate(Animation* a);
    void tick();
    // Every animation in flight jumps to its target.
    void finishAll();

    std::unique_ptr<FrameSource> source_;
    std::vector<Animation*> active_;
    bool ticking_ = false;
    bool reduceMotion_ = false;
};

// Something the driver advances while it moves. Subclasses implement
// step(now), returning false once they have come to rest.
class Animation {
public:
    Animation() = default;
    virtual ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    bool isAnimating() const { return active_; }
    // Called after every change of the value (each frame and each jump);
    // a widget passes a lambda that calls update().
    void setOnChange(std::function<void()> callback) { onChange_ = std::move(callback); }
    // Called once when the animation comes to rest at its target.
    void setOnSettled(std::function<void()> callback) { onSettled_ = std::move(callback); }
    // A value that keeps moving under Reduce Motion: a plain fade is not
    // motion, so views that fade while their springs jump mark the fade.
    void setMovesUnderReduceMotion(bool on) { movesUnderReduceMotion_ = on; }
    bool movesUnderReduceMotion() const { return movesUnderReduceMotion_; }

protected:
    void startTicking();
    void stopTicking();
    void changed() {
        if (onChange_) onChange_();
    }
    void settled() {
        if (onSettled_) onSettled_();
    }
    static AnimationDriver& driver() { return AnimationDriver::shared(); }
    // Whether this value jumps instead of moving now.
    bool jumps() const { return driver().reduceMotion() && !movesUnderReduceMotion_; }

private:
    friend class AnimationDriver;
    virtual bool step(double now) = 0;
    virtual void finishNow() = 0; // jump to the target and stop

    bool active_ = false;
    bool movesUnderReduceMotion_ = false;
    std::function<void()> onChange_;
    std::function<void()> onSettled_;
};

// A number pulled towards its target by a spring. Retargeting keeps the
// current value and velocity, so a gesture that changes its mind mid-way
// turns smoothly instead of restarting.
class SpringValue : public Animation {
public:
    explicit SpringValue(double initial = 0, double epsilon = 0.001);
    ~SpringValue() override;

    double value() const { return value_; }
    double target() const { return target_; }
    double velocity() const { return velocity_; }

    // Moves towards `target` with `spring`, starting after `delay` seconds
    // (until then it goes on with its current motion). Under Reduce Motion
    // it jumps at once. `epsilon` (constructor) is the distance, in the
    // value's own unit, at which it counts as arrived.
    void setTarget(double target, QuorvelKit::Spring spring, double delay = 0);
    // Jumps to `value` and stops.
    void setValue(double value);

private:
    bool step(double now) override;
    void finishNow() override;
    void advanceTo(double t);
    // advanceTo(t), handing over to a delayed target whose time has come.
    void catchUp(double t);

    double value_;
    double target_;
    double velocity_ = 0;
    double epsilon_;
    double lastTime_ = 0;
    QuorvelKit::Spring spring_;
    // A target that takes over after a delay.
    bool pending_ = false;
    double pendingTarget_;
    double pendingAt_ = 0;
    QuorvelKit::Spring pendingSpring_;
};

// Work done once on the next screen frame, however often it is asked for
// before then: changes that arrive faster than the screen can show them
// (a streamed text) cost one re-layout a frame, not one each.
class NextFrame : public Animation {
public:
    explicit NextFrame(std::function<void()> work) { setOnSettled(std::move(work)); }
    void request() { startTicking(); }
    bool isPending() const { return isAnimating(); }
    // Forgets the pending work (it was done some other way).
    void cancel() { stopTicking(); }

private:
    bool step(double) override { return false; }
    void finishNow() override {
        stopTicking();
        settled();
    }
};

// A number moved along a timing curve over a fixed duration.
class TimedValue : public Animation {
public:
    explicit TimedValue(double initial = 0);
    ~TimedValue() override;

    double value() const { return value_; }
    double target() const { return to_; }

    void animateTo(double target, double duration,
                   QuorvelKit::TimingCurve curve = QuorvelKit::TimingCurve::easeOut(), double delay = 0);
    void setValue(double value);

private:
    bool step(double now) override;
    void finishNow() override;

    double value_;
    double from_ = 0;
    double to_ = 0;
    double startAt_ = 0;
    double duration_ = 0;
    QuorvelKit::TimingCurve curve_;
};

} // namespace Quorvel
