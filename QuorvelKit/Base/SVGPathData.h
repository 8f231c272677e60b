#pragma once
// A strict reader of SVG path data (a path element's "d" text), reduced to
// the commands the brand marks use: M L H V C Q Z in either case. The text
// becomes a flat list of absolute segments, or nothing at all when any part
// of it is not understood; there is never a partial result.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "QuorvelKit/Base/Geometry.h"

namespace QuorvelKit {

struct SVGPathData {
    struct Segment {
        enum class Kind : std::uint8_t { move, line, quad, cubic, close };
        Kind kind = Kind::close;
        Point to;       // the end point (unused by close)
        Point control1; // quad: its one control point; cubic: the first
        Point control2; // cubic: the second control point

        static constexpr Segment move(Point p) { return {Kind::move, p, {}, {}}; }
        static constexpr Segment line(Point p) { return {Kind::line, p, {}, {}}; }
        static constexpr Segment quad(Point to, Point control) { return {Kind::quad, to, control, {}}; }
        static constexpr Segment cubic(Point to, Point control1, Point control2) {
            return {Kind::cubic, to, control1, control2};
        }
        static constexpr Segment close() { return {Kind::close, {}, {}, {}}; }
        friend constexpr bool operator==(const Segment&, const Segment&) = default;
    };

    struct Token {
        enum class Kind : std::uint8_t { command, number };
        Kind kind = Kind::number;
        std::uint8_t command = 0; // the letter's byte as written
        double number = 0;

        static constexpr Token letter(char c) { return {Kind::command, static_cast<std::uint8_t>(c), 0}; }
        static constexpr Token value(double v) { return {Kind::number, 0, v}; }
        friend constexpr bool operator==(const Token&, const Token&) = default;
    };

    // Texts longer than this are refused rather than read.
    static constexpr std::size_t kMaxTextBytes = 1 << 20;

    // Absolute segments, or nothing when the text is not valid path data. An
    // empty text, or one of separators only, gives an empty list.
    static std::optional<std::vector<Segment>> parse(std::string_view text);
    // The smallest rectangle holding every end point and control point (not
    // the tight box of the curves); (0, 0, 0, 0) when there are none.
    static Rect bounds(std::span<const Segment> segments);
    // The lexical pass that parse runs first; nothing on a lexical error.
    static std::optional<std::vector<Token>> tokens(std::string_view text);
};

} // namespace QuorvelKit
