#include "QuorvelKit/Base/Motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace QuorvelKit {

namespace {
// A response of zero (or less, or not a number) would divide by zero:
// treat it as a very stiff spring instead.
constexpr double kMinimumResponse = 1e-4;

double safeResponse(double response) {
    return std::isfinite(response) && response > kMinimumResponse ? response : kMinimumResponse;
}
double safeDamping(double fraction) {
    return std::isfinite(fraction) && fraction > 0 ? fraction : 0;
}
} // namespace

double Spring::angularFrequency() const {
    return 2 * std::numbers::pi / safeResponse(response);
}
double Spring::stiffness() const {
    const double w = angularFrequency();
    return w * w;
}
double Spring::damping() const {
    return 2 * safeDamping(dampingFraction) * angularFrequency();
}

Spring::State Spring::evaluate(double x0, double v0, double t) const {
    if (!(t > 0)) return {x0, v0};
    const double w0 = angularFrequency();
    const double zeta = safeDamping(dampingFraction);
    // Near critical damping both neighbouring forms lose precision
    // (division by ωd → 0); the critical form is exact there.
    if (std::abs(zeta - 1) < 1e-6) {
        const double e = std::exp(-w0 * t);
        const double b = v0 + w0 * x0;
        const double x = e * (x0 + b * t);
        const double v = e * (b - w0 * (x0 + b * t));
        return {x, v};
    }
    if (zeta < 1) {
        const double wd = w0 * std::sqrt(1 - zeta * zeta);
        const double decay = zeta * w0;
        const double e = std::exp(-decay * t);
        const double a = x0;
        const double b = (v0 + decay * x0) / wd;
        const double c = std::cos(wd * t), s = std::sin(wd * t);
        const double x = e * (a * c + b * s);
        const double v = e * ((b * wd - decay * a) * c - (a * wd + decay * b) * s);
        return {x, v};
    }
    const double root = w0 * std::sqrt(zeta * zeta - 1);
    const double r1 = -zeta * w0 + root; // the slow root
    const double r2 = -zeta * w0 - root;
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    const double e1 = std::exp(r1 * t), e2 = std::exp(r2 * t);
    return {c1 * e1 + c2 * e2, c1 * r1 * e1 + c2 * r2 * e2};
}

bool Spring::isSettled(double displacement, double velocity, double epsilon) {
    if (!std::isfinite(displacement) || !std::isfinite(velocity)) return true;
    return std::abs(displacement) <= epsilon && std::abs(velocity) * 0.1 <= epsilon;
}

namespace {
// One coordinate of a cubic Bézier with end points 0 and 1.
double bezier(double p1, double p2, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}
double bezierSlope(double p1, double p2, double s) {
    const double u = 1 - s;
    return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
}
} // namespace

double TimingCurve::progress(double t) const {
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    // Find s with x(s) = t: Newton from a good guess, then bisection if
    // the slope is too flat to trust.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double err = bezier(x1, x2, s) - t;
        if (std::abs(err) < 1e-9) return bezier(y1, y2, s);
        const double slope = bezierSlope(x1, x2, s);
        if (std::abs(slope) < 1e-6) break;
        s -= err / slope;
    }
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        const double x = bezier(x1, x2, s);
        if (std::abs(x - t) < 1e-9) break;
        if (x < t)
            lo = s;
        else
            hi = s;
        s = (lo + hi) / 2;
    }
    return bezier(y1, y2, s);
}

namespace Stagger {
double appearDelay(int index) {
    return std::clamp(index, 0, 10) * kStep;
}

std::optional<double> staggeredDelay(int index) {
    if (index >= 12) return std::nullopt;
    return std::max(index, 0) * kStep;
}
} // namespace Stagger

} // namespace QuorvelKit
