#pragma once
// The accent colour taken from a song's artwork: the artwork drawn into
// 12 × 12 pixels, each pixel weighted by how saturated and bright it is,
// then the average made a little more vivid and never dark.

#include <cstdint>
#include <optional>
#include <span>

namespace QuorvelKit {

struct ArtworkTint {
    static constexpr int kSide = 12;
    // Colour channels in 0…1.
    struct Color {
        double r = 0, g = 0, b = 0;
    };
    // `rgba`: side × side pixels, bytes R, G, B, A (alpha premultiplied;
    // it is not read, so transparent areas count as black). None when the
    // buffer is too short.
    static std::optional<Color> tint(std::span<const std::uint8_t> rgba);
};

} // namespace QuorvelKit
