#pragma once
// The brand marks as SVG path data in a box from (0, 0) to (24, 24), in
// the reduced form the path reader takes (absolute M, L, H, V, C, Q, Z).
// The texts are generated from published icon sets by scripts/brand-glyphs.
#include <cstdint>
#include <string_view>
#include <vector>

namespace QuorvelKit::BrandGlyphs {

extern const std::string_view stripe;
extern const std::string_view dodo;
extern const std::string_view claude;
// Filled with the even-odd rule.
extern const std::string_view codex;

// One coloured piece of the Google G and its colour as 0xRRGGBB.
struct GooglePiece {
    std::string_view path;
    std::uint32_t color;
};
// The four pieces in drawing order: red, blue, yellow, green.
const std::vector<GooglePiece>& google();

} // namespace QuorvelKit::BrandGlyphs
