/*
 * Checks the reading of SVG path text into a list of segments, the tokens of such a text, and the
 * box around a list of segments. Expected segments hold absolute points even where the text is
 * relative, so the tables also cover the tracking of the current point. A text that breaks the
 * rules anywhere gives an empty optional, not the segments read so far.
 */
#include "QuorvelKit/Base/SVGPathData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QuorvelKit;
using Segment = SVGPathData::Segment;
using Token = SVGPathData::Token;
using Segments = std::vector<Segment>;

namespace {

// These short builders let the expected lists read much like path text.
Segment M(double x, double y) {
    return Segment::move({x, y});
}
Segment L(double x, double y) {
    return Segment::line({x, y});
}
Segment Z() {
    return Segment::close();
}

} // namespace

TEST(SVGPathData, ParsesValidPaths) {
    struct Case {
        const char* text;
        Segments expected;
    };
    // Further pairs after a move are lines: in m1 2 3 4 the second pair is relative and ends at
    // 1+3, 2+4. All points of a relative curve count from that curve's start, so the second group
    // of the c row starts at 4,4 and puts all three points at 5,4. A second decimal point or a
    // sign begins a new number: 1.5.5 is 1.5 and 0.5.
    const Case cases[] = {
        {"", {}},
        {" ,\t\r\n,, ", {}},
        {"M1 2 3 4", {M(1, 2), L(3, 4)}},
        {"m1 2 3 4", {M(1, 2), L(4, 6)}},
        {"M1 2Z", {M(1, 2), Z()}},
        {"M1 2ZM3 4", {M(1, 2), Z(), M(3, 4)}},
        {"M0 0h5v5z m1 1", {M(0, 0), L(5, 0), L(5, 5), Z(), M(1, 1)}},
        {"M2 2 L4 4 Z m1 1 z",
         {M(2, 2), L(4, 4), Z(), M(3, 3), Z()}}, // m after z starts at the subpath start
        {"M10 10H5", {M(10, 10), L(5, 10)}},
        {"M10 10h5", {M(10, 10), L(15, 10)}},
        {"M10 10V2", {M(10, 10), L(10, 2)}},
        {"M10 10v-2h-1", {M(10, 10), L(10, 8), L(9, 8)}},
        {"M0 0C1 1 2 2 3 3", {M(0, 0), Segment::cubic({3, 3}, {1, 1}, {2, 2})}},
        {"M0 0Q1 1 2 2", {M(0, 0), Segment::quad({2, 2}, {1, 1})}},
        {"M1 1c1 1 2 2 3 3 1 0 1 0 1 0",
         {M(1, 1), Segment::cubic({4, 4}, {2, 2}, {3, 3}), Segment::cubic({5, 4}, {5, 4}, {5, 4})}},
        {"M1 1q1 0 2 2", {M(1, 1), Segment::quad({3, 3}, {2, 1})}},
        {"M1 1l1 1 1 1", {M(1, 1), L(2, 2), L(3, 3)}},
        {"M1.5.5", {M(1.5, 0.5)}},
        {"M1-2", {M(1, -2)}},
        {"M5. 3", {M(5, 3)}},
        {"M5..5", {M(5, 0.5)}},
        {"M.5 .5", {M(0.5, 0.5)}},
        {"M1e2 3", {M(100, 3)}},
        {"M1E+2-2e-1", {M(100, -0.2)}},
        {"M5.e1 0", {M(50, 0)}},
        {"M+1 +.5", {M(1, 0.5)}},
        {"M-.5-0", {M(-0.5, 0)}},
    };
    for (const auto& c : cases) {
        auto parsed = SVGPathData::parse(c.text);
        // The optional is dereferenced next, so a refused text has to leave the test here.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(SVGPathData, RejectsInvalidPathsWhole) {
    // A, S and T are SVG commands, but this parser refuses them rather than skipping them. Numbers
    // are never paired across a letter: M3L4 5 6 holds four of them and still fails.
    for (const char* text : {
             "1 2", // number before any command
             "M1",
             "M1 2 3",
             "M L 1 2",
             "M1 2L3",
             "M1 2C1 1 2 2 3", // numbers missing or cut by a letter
             "M1 2Z3 4",
             "M1 2z 0", // number after close
             "M1e 3",
             "M1 2E",
             "M1 2e",
             "M1 2e+", // dangling exponents
             "M. 5",
             "M+ 5",
             "M- 5",
             "M5 .",
             "M1 2 #",
             "M1 2 -", // lone signs and points
             "M1 2 (3)",
             "M1\f2",
             "M1\v2",            // form feed and vertical tab are no separators
             "M1 2 L3 \xC3\xA9", // a non-ASCII letter
             "M1 2A1 1 0 0 1 5 5",
             "M1 2S1 1 2 2",
             "M1 2T3 3",
             "M1 2X",
             "M3L4 5 6",
             "M1e400 0",
             "M0 -1e999", // overflow to infinity
             "Mnan 0",
             "Minf 0",
         }) {
        EXPECT_FALSE(SVGPathData::parse(text).has_value()) << text;
    }
    // A valid prefix does not rescue the text.
    EXPECT_FALSE(SVGPathData::parse("M0 0 L10 10 L20 20 S1 1").has_value());
    // Blanks alone parse as an empty path, so only the length, one byte over the limit, can cause
    // this refusal.
    EXPECT_FALSE(SVGPathData::parse(std::string(SVGPathData::kMaxTextBytes + 1, ' ')).has_value());
}

TEST(SVGPathData, TokensKeepLettersAsWritten) {
    auto tokens = SVGPathData::tokens("m1,2L3-4.5zQ");
    ASSERT_TRUE(tokens.has_value());
    // The comma vanishes, while the minus both ends the 3 and stays with its own number.
    const std::vector<Token> expected{Token::letter('m'), Token::value(1),   Token::value(2),
                                      Token::letter('L'), Token::value(3),   Token::value(-4.5),
                                      Token::letter('z'), Token::letter('Q')};
    EXPECT_EQ(*tokens, expected);
    // Letters are tokens whether or not the parser knows them.
    EXPECT_EQ(SVGPathData::tokens("A"), (std::vector<Token>{Token::letter('A')}));
    // E is the exponent mark of a number, so it is no letter token, unlike A.
    EXPECT_FALSE(SVGPathData::tokens("E").has_value());
    EXPECT_EQ(SVGPathData::tokens("  "), std::vector<Token>{});
}

TEST(SVGPathData, BoundsHoldEndAndControlPoints) {
    EXPECT_EQ(SVGPathData::bounds({}), (Rect{0, 0, 0, 0}));
    // Closing segments carry no point, so a list of them has the same zero box as an empty list.
    const Segments closes{Z(), Z()};
    EXPECT_EQ(SVGPathData::bounds(closes), (Rect{0, 0, 0, 0}));
    const Segments single{M(3, 4)};
    EXPECT_EQ(SVGPathData::bounds(single), (Rect{3, 4, 0, 0}));
    const Segments curve{M(0, 0), Segment::cubic({10, 0}, {5, -5}, {5, 20})};
    // The last two numbers are width and height. Control points count in full, even where the
    // curve does not reach them: y runs from -5 to 20, which makes the height 25.
    EXPECT_EQ(SVGPathData::bounds(curve), (Rect{0, -5, 10, 25}));
    const Segments quad{M(2, 2), Segment::quad({4, 2}, {3, 9}), Z()};
    EXPECT_EQ(SVGPathData::bounds(quad), (Rect{2, 2, 2, 7}));
    // Negative-only coordinates: the box does not stretch to the origin.
    auto parsed = SVGPathData::parse("M-5-5 l-2 -3");
    ASSERT_TRUE(parsed.has_value());
    // The points are -5,-5 and -7,-8, hence 2 by 3; a box begun at 0,0 would come out as 7 by 8.
    EXPECT_EQ(SVGPathData::bounds(*parsed), (Rect{-7, -8, 2, 3}));
}
