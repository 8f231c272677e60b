#include "QuorvelKit/Base/Motion.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using QuorvelKit::Spring;
using QuorvelKit::TimingCurve;
namespace Stagger = QuorvelKit::Stagger;

namespace {
constexpr double kPi = std::numbers::pi;

// The spring's equation of motion, x'' + 2ζω0 x' + ω0² x = 0, checked by
// central differences on the closed form.
double residual(const Spring& s, double x0, double v0, double t) {
    const double h = 1e-4;
    const double xm = s.evaluate(x0, v0, t - h).displacement;
    const double x = s.evaluate(x0, v0, t).displacement;
    const double xp = s.evaluate(x0, v0, t + h).displacement;
    const double acc = (xp - 2 * x + xm) / (h * h);
    const double vel = (xp - xm) / (2 * h);
    return acc + s.damping() * vel + s.stiffness() * x;
}
} // namespace

TEST(Spring, TokensGiveTheirPhysicalConstants) {
    const Spring appear{0.36, 0.82};
    EXPECT_NEAR(appear.angularFrequency(), 2 * kPi / 0.36, 1e-12);
    EXPECT_NEAR(appear.stiffness(), std::pow(2 * kPi / 0.36, 2), 1e-9);
    EXPECT_NEAR(appear.damping(), 2 * 0.82 * 2 * kPi / 0.36, 1e-9);
}

TEST(Spring, EverySolutionSatisfiesTheEquationOfMotionAndItsStartState) {
    // under-, critically and over-damped, from rest and thrown.
    const Spring springs[] = {{0.36, 0.82}, {0.6, 0.55}, {0.5, 1.0}, {0.4, 1.6}, {0.26, 0.86}};
    const double starts[][2] = {{1, 0}, {-40, 0}, {0, 25}, {3, -12}};
    for (const Spring& s : springs) {
        for (const auto& st : starts) {
            SCOPED_TRACE(testing::Message() << "response " << s.response << " zeta " << s.dampingFraction
                                            << " x0 " << st[0] << " v0 " << st[1]);
            const auto at0 = s.evaluate(st[0], st[1], 0);
            EXPECT_DOUBLE_EQ(at0.displacement, st[0]);
            EXPECT_DOUBLE_EQ(at0.velocity, st[1]);
            for (double t : {0.01, 0.05, 0.13, 0.3, 0.7}) {
                const double scale = s.stiffness() * (std::abs(st[0]) + std::abs(st[1]) + 1);
                EXPECT_NEAR(residual(s, st[0], st[1], t), 0, 1e-4 * scale) << "t " << t;
                // The velocity is the derivative of the displacement.
                const double h = 1e-6;
                const double fd = (s.evaluate(st[0], st[1], t + h).displacement -
                                   s.evaluate(st[0], st[1], t - h).displacement) /
                                  (2 * h);
                EXPECT_NEAR(s.evaluate(st[0], st[1], t).velocity, fd, 1e-4 * (std::abs(fd) + 1));
            }
        }
    }
}

TEST(Spring, KnownValuesOfTheThreeCases) {
    // Critical: x(t) = (1 + ω0 t) e^{-ω0 t} from rest at 1.
    const Spring critical{0.5, 1.0};
    const double w = 2 * kPi / 0.5;
    EXPECT_NEAR(critical.evaluate(1, 0, 0.25).displacement, (1 + w * 0.25) * std::exp(-w * 0.25), 1e-12);

    // Under-damped from rest: the first overshoot is e^{-πζ/√(1-ζ²)}
    // at half the damped period.
    const Spring bouncy{0.6, 0.55};
    const double wd = bouncy.angularFrequency() * std::sqrt(1 - 0.55 * 0.55);
    const auto peak = bouncy.evaluate(1, 0, kPi / wd);
    EXPECT_NEAR(peak.displacement, -std::exp(-kPi * 0.55 / std::sqrt(1 - 0.55 * 0.55)), 1e-12);
    EXPECT_NEAR(peak.velocity, 0, 1e-9);

    // Over-damped from rest never crosses the rest position.
    const Spring slow{0.4, 1.6};
    for (double t = 0.01; t < 3; t += 0.01)
        EXPECT_GT(slow.evaluate(1, 0, t).displacement, 0);

    // Just off critical damping agrees with the critical form.
    for (double z : {1 - 1e-7, 1 + 1e-7}) {
        const Spring near{0.5, z};
        EXPECT_NEAR(near.evaluate(1, 2, 0.2).displacement, critical.evaluate(1, 2, 0.2).displacement, 1e-6);
    }
}

TEST(Spring, SteppingInUnevenFramesMatchesOneJump) {
    // The driver evaluates from the state it last reached: the result must
    // not depend on how time was cut into frames.
    const Spring s{0.36, 0.82};
    Spring::State st{-120, 300};
    const double frames[] = {0.016, 0.007, 0.033, 0.016, 0.1, 0.002, 0.05};
    double total = 0;
    for (double dt : frames) {
        st = s.evaluate(st.displacement, st.velocity, dt);
        total += dt;
    }
    const auto direct = s.evaluate(-120, 300, total);
    EXPECT_NEAR(st.displacement, direct.displacement, 1e-9);
    EXPECT_NEAR(st.velocity, direct.velocity, 1e-8);
}

TEST(Spring, SettlesWithinAFewResponses) {
    for (const Spring& s : {Spring{0.36, 0.82}, Spring{0.26, 0.86}, Spring{0.6, 0.55}, Spring{0.3, 1.5}}) {
        auto st = s.evaluate(100, 0, 0);
        double t = 0;
        while (!Spring::isSettled(st.displacement, st.velocity, 0.01) && t < 10) {
            st = s.evaluate(st.displacement, st.velocity, 1.0 / 60);
            t += 1.0 / 60;
        }
        EXPECT_LT(t, 6 * s.response) << s.response << " " << s.dampingFraction;
        EXPECT_GT(t, 0.3 * s.response);
    }
    EXPECT_FALSE(Spring::isSettled(0.001, 5, 0.01)); // passing the target fast is not rest
    EXPECT_TRUE(Spring::isSettled(NAN, 0, 0.01));    // a broken state stops rather than ticks forever
}

TEST(Spring, DegenerateParametersStayFinite) {
    for (const Spring& s : {Spring{0, 0.8}, Spring{-1, 0.8}, Spring{NAN, 0.8}, Spring{0.5, -2}}) {
        const auto st = s.evaluate(1, 0, 0.016);
        EXPECT_TRUE(std::isfinite(st.displacement));
        EXPECT_TRUE(std::isfinite(st.velocity));
    }
}

TEST(TimingCurve, FollowsItsBezier) {
    for (const TimingCurve& c : {TimingCurve::easeOut(), TimingCurve::easeIn(), TimingCurve::easeInOut(),
                                 TimingCurve{0.25, 0.1, 0.25, 1}}) {
        EXPECT_EQ(c.progress(0), 0);
        EXPECT_EQ(c.progress(1), 1);
        EXPECT_EQ(c.progress(-3), 0);
        EXPECT_EQ(c.progress(7), 1);
        double last = 0;
        for (int i = 1; i < 100; ++i) {
            // A point of the curve at parameter s: progress(x(s)) must be y(s).
            const double s = i / 100.0, u = 1 - s;
            const double x = 3 * u * u * s * c.x1 + 3 * u * s * s * c.x2 + s * s * s;
            const double y = 3 * u * u * s * c.y1 + 3 * u * s * s * c.y2 + s * s * s;
            EXPECT_NEAR(c.progress(x), y, 1e-7);
            const double p = c.progress(i / 100.0);
            EXPECT_GE(p, last);
            last = p;
        }
    }
    // Ease-out is ahead of linear all the way.
    EXPECT_GT(TimingCurve::easeOut().progress(0.5), 0.6);
    EXPECT_NEAR(TimingCurve::linear().progress(0.3), 0.3, 1e-9);
}

TEST(Stagger, DelaysAndCaps) {
    struct Case {
        int index;
        double appear;
        std::optional<double> staggered;
    };
    const Case cases[] = {{0, 0, 0},         {4, 0.14, 0.14},          {10, 0.35, 0.35},
                          {11, 0.35, 0.385}, {12, 0.35, std::nullopt}, {40, 0.35, std::nullopt},
                          {-2, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Stagger::appearDelay(c.index), c.appear, 1e-12) << c.index;
        const auto s = Stagger::staggeredDelay(c.index);
        ASSERT_EQ(s.has_value(), c.staggered.has_value()) << c.index;
        if (s) {
            EXPECT_NEAR(*s, *c.staggered, 1e-12) << c.index;
        }
    }
}
