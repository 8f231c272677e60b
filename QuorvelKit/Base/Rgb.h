#pragma once
// An opaque sRGB colour as three bytes; written 0xRRGGBB in tables.
#include <cstdint>

namespace QuorvelKit {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    static constexpr Rgb fromHex(std::uint32_t hex) {
        return Rgb{static_cast<std::uint8_t>(hex >> 16 & 0xFF), static_cast<std::uint8_t>(hex >> 8 & 0xFF),
                   static_cast<std::uint8_t>(hex & 0xFF)};
    }
    constexpr std::uint32_t hex() const {
        return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
    }
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

} // namespace QuorvelKit
