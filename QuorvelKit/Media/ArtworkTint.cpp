/*
 * One pass gathers weighted channel sums, and the rest works on their average alone. That average
 * goes to hue, saturation and brightness, has the last two adjusted, and is converted back. Hue
 * passes through unchanged, and no state is kept between calls.
 */
#include "QuorvelKit/Media/ArtworkTint.h"

#include <algorithm>
#include <cmath>

namespace QuorvelKit {

std::optional<ArtworkTint::Color> ArtworkTint::tint(std::span<const std::uint8_t> rgba) {
    constexpr std::size_t kPixels = std::size_t(kSide) * kSide;
    if (rgba.size() < kPixels * 4) return std::nullopt;
    double W = 0, R = 0, G = 0, B = 0;
    for (std::size_t i = 0; i < kPixels; ++i) {
        const double r = rgba[i * 4] / 255.0, g = rgba[i * 4 + 1] / 255.0, b = rgba[i * 4 + 2] / 255.0;
        const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
        const double s = mx > 0 ? (mx - mn) / mx : 0;
        // The 0.08 floor keeps the total above zero for grey or black artwork: pure red weighs
        // 2.08, white and black 0.08 each.
        const double w = s * mx * 2 + 0.08;
        W += w;
        R += r * w;
        G += g * w;
        B += b * w;
    }
    if (!(W > 0)) return std::nullopt;
    const double r = R / W, g = G / W, b = B / W;

    // Hue, saturation and brightness of the average.
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), delta = mx - mn;
    double h = 0;
    if (delta > 0) {
        if (mx == r)
            h = std::fmod((g - b) / delta, 6.0);
        else if (mx == g)
            h = (b - r) / delta + 2;
        else
            h = (r - g) / delta + 4;
        h /= 6;
        if (h < 0) h += 1;
    }
    const double s = mx > 0 ? delta / mx : 0;
    const double v = mx;

    // A nearly grey average keeps its saturation, so no strong tint is made from a trace of
    // colour; from 0.12 up, 0.3 becomes 0.5, 0.6 becomes 0.72 and 0.9 becomes 1.
    const double s2 = s < 0.12 ? s : std::min(1.0, std::max(0.5, 1.2 * s));
    const double v2 = std::max(0.88, v);

    // Back to red, green and blue.
    const double c = v2 * s2;
    const double hp = h * 6;
    const double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double r1 = 0, g1 = 0, b1 = 0;
    // A tiny negative hue can wrap to exactly 1, making `hp` 6; the clamp sends it to the last
    // sector, where `x` is 0 and the result is still red.
    switch (std::clamp(int(hp), 0, 5)) {
    case 0:
        r1 = c, g1 = x;
        break;
    case 1:
        r1 = x, g1 = c;
        break;
    case 2:
        g1 = c, b1 = x;
        break;
    case 3:
        g1 = x, b1 = c;
        break;
    case 4:
        r1 = x, b1 = c;
        break;
    default:
        r1 = c, b1 = x;
        break;
    }
    const double m = v2 - c;
    return Color{r1 + m, g1 + m, b1 + m};
}

} // namespace QuorvelKit
