/*
 * Checks that the brand marks, stored as SVG path text, can be parsed and fill a 24 by 24 box
 * without leaving it. Every mark goes through one helper, which measures the parsed outline and
 * then scans the raw text for its commands.
 */
#include "QuorvelKit/Catalogue/BrandGlyphs.h"
#include "QuorvelKit/Base/SVGPathData.h"

#include <cctype>
#include <gtest/gtest.h>

using QuorvelKit::SVGPathData;
namespace BrandGlyphs = QuorvelKit::BrandGlyphs;

namespace {
// `slack` is how far the outline may pass the box on any side. A failed ASSERT leaves only this
// helper, so the caller still goes on to the next mark.
void expectMark(std::string_view name, std::string_view text, double slack, double minWidth = 12) {
    SCOPED_TRACE(std::string(name));
    const auto segments = SVGPathData::parse(text);
    ASSERT_TRUE(segments.has_value()) << "the path reader refuses the mark";
    ASSERT_GT(segments->size(), 4u);
    const auto box = SVGPathData::bounds(*segments);
    EXPECT_GE(box.x, -slack);
    EXPECT_GE(box.y, -slack);
    EXPECT_LE(box.x + box.width, 24 + slack);
    EXPECT_LE(box.y + box.height, 24 + slack);
    EXPECT_GT(box.width, minWidth) << "fills a good part of the box";
    // Only the absolute commands the marks are written with.
    for (char c : text) {
        // The cast matters: std::isalpha is undefined for a negative char.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            EXPECT_NE(std::string_view("MLHVCQZ").find(c), std::string_view::npos) << c;
        }
    }
}
} // namespace

TEST(BrandGlyphs, EveryMarkParsesInsideItsBox) {
    expectMark("stripe", BrandGlyphs::stripe, 0);
    expectMark("dodo", BrandGlyphs::dodo, 0);
    expectMark("claude", BrandGlyphs::claude, 0);
    // Curves here may overshoot slightly, from -0.3 to 24.3.
    expectMark("codex", BrandGlyphs::codex, 0.3);
    ASSERT_EQ(BrandGlyphs::google().size(), 4u);
    const std::uint32_t colours[] = {0xEA4335, 0x4285F4, 0xFBBC05, 0x34A853};
    for (size_t i = 0; i < 4; ++i) {
        // This mark is made of four coloured pieces, each covering only part of the box, so a
        // piece need only be wider than 3 units.
        expectMark("google", BrandGlyphs::google()[i].path, 0, 3);
        EXPECT_EQ(BrandGlyphs::google()[i].color, colours[i]);
    }
}
