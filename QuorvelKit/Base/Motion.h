#pragma once
// Spring and easing maths for the animations of the notch and its views.
// Pure functions of time: the animation driver evaluates them from the
// state it last reached, so motion is exact whatever the frame rate.
#include <optional>

namespace QuorvelKit {

// A damped spring given the way designers think about it: `response` is
// the period in seconds the spring would have without damping, and
// `dampingFraction` is 1 for critical damping, below 1 for a bounce and
// above 1 for a sluggish approach. Unit mass.
struct Spring {
    double response = 0.5;
    double dampingFraction = 0.825;
    double blendDuration = 0;

    // Undamped angular frequency ω0 = 2π / response (rad/s).
    double angularFrequency() const;
    double stiffness() const; // ω0²
    double damping() const;   // 2ζω0

    // Where a spring released `displacement` away from its rest position
    // with `velocity` is after `t` seconds: the closed form for the
    // under-, critically and over-damped cases.
    struct State {
        double displacement = 0;
        double velocity = 0;
    };
    State evaluate(double displacement, double velocity, double t) const;

    // A spring is at rest when both its distance to the target and its
    // speed are below `epsilon` (in the animated unit, and that unit per
    // 0.1 second), so it stops before the change could be seen.
    static bool isSettled(double displacement, double velocity, double epsilon);

    friend bool operator==(const Spring&, const Spring&) = default;
};

// Cubic Bézier timing curves from (0, 0) to (1, 1), as CSS defines them.
struct TimingCurve {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;

    static TimingCurve linear() { return {0, 0, 1, 1}; }
    static TimingCurve easeIn() { return {0.42, 0, 1, 1}; }
    static TimingCurve easeOut() { return {0, 0, 0.58, 1}; }
    static TimingCurve easeInOut() { return {0.42, 0, 0.58, 1}; }

    // Progress (0…1) at the fraction `t` (0…1, clamped) of the duration.
    double progress(double t) const;

    friend bool operator==(const TimingCurve&, const TimingCurve&) = default;
};

// Delays of the entrances of list items.
namespace Stagger {
inline constexpr double kStep = 0.035;
// The shared entrance: every item animates, the delay stops growing at
// item 10 (0.35 s).
double appearDelay(int index);
// List and grid items: item i waits i × step; items from 12 on start
// shown and make no entrance (no value).
std::optional<double> staggeredDelay(int index);
} // namespace Stagger

} // namespace QuorvelKit
