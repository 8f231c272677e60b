/*
 * Turns path text into absolute segments in two passes, and measures the result. tokens splits the
 * text into command letters and numbers; parse then walks that list with a current point, a
 * subpath start and the command in force, adding one segment per group of arguments. A failure in
 * either pass drops everything gathered so far. bounds needs only finished segments.
 */
#include "QuorvelKit/Base/SVGPathData.h"
#include "QuorvelKit/Base/AsciiText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace QuorvelKit {

namespace {

bool isSeparator(unsigned char c) {
    return c == 9 || c == 10 || c == 13 || c == 32 || c == ',';
}
bool isCommandLetter(unsigned char c) {
    // E is left out because it marks an exponent. A stray one therefore goes to readNumber, which
    // refuses it, and the whole text fails.
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && c != 'E' && c != 'e';
}

// Reads one number starting at i; on success moves i past it.
std::optional<double> readNumber(std::string_view text, std::size_t& i) {
    // Needs i inside the text. The end of the number is found by hand because path numbers may
    // touch: "1.5.5" reads as 1.5 and then .5, since a second point ends the first number, and
    // "1-2" reads as 1 and then -2.
    const std::size_t n = text.size();
    std::size_t start = i;
    std::size_t body = i;
    if (text[i] == '-' || text[i] == '+') ++body;
    if (body >= n) return std::nullopt;

    std::size_t j = body;
    bool pointUsed = false;
    auto c = static_cast<unsigned char>(text[j]);
    if (c == '.') {
        if (j + 1 >= n || !isAsciiDigit(static_cast<unsigned char>(text[j + 1]))) return std::nullopt;
        pointUsed = true;
        ++j;
    } else if (!isAsciiDigit(c)) {
        return std::nullopt;
    }
    while (j < n) {
        c = static_cast<unsigned char>(text[j]);
        if (isAsciiDigit(c)) {
            ++j;
        } else if (c == '.' && !pointUsed) {
            pointUsed = true;
            ++j;
            // "5." ends here with its point; "5.5" goes on with the digits.
            if (j >= n || !isAsciiDigit(static_cast<unsigned char>(text[j]))) break;
        } else {
            break;
        }
    }
    // An exponent counts only with a digit behind it. In "2e" the number ends after the 2, and the
    // leftover e makes the next read fail.
    if (j < n && (text[j] == 'e' || text[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
        if (k < n && isAsciiDigit(static_cast<unsigned char>(text[k]))) {
            while (k < n && isAsciiDigit(static_cast<unsigned char>(text[k])))
                ++k;
            j = k;
        }
    }

    // from_chars takes no '+': convert from the body and keep the sign aside.
    const bool negative = text[start] == '-';
    const char* first = text.data() + body;
    const char* last = text.data() + j;
    double value = 0;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // Overflow to infinity (and underflow past the smallest double) is an
    // error like any other unreadable number.
    if (ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    i = j;
    return negative ? -value : value;
}

} // namespace

std::optional<std::vector<SVGPathData::Token>> SVGPathData::tokens(std::string_view text) {
    // A token takes at least one byte, so this cap also bounds the length of the token list.
    if (text.size() > kMaxTextBytes) return std::nullopt;
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (isSeparator(c)) {
            ++i;
        } else if (isCommandLetter(c)) {
            out.push_back(Token::letter(static_cast<char>(c)));
            ++i;
        } else {
            // readNumber either moves i forward or ends the pass here, so the loop cannot stall.
            auto number = readNumber(text, i);
            if (!number) return std::nullopt;
            out.push_back(Token::value(*number));
        }
    }
    return out;
}

std::optional<std::vector<SVGPathData::Segment>> SVGPathData::parse(std::string_view text) {
    auto tokenList = tokens(text);
    if (!tokenList) return std::nullopt;
    const std::vector<Token>& t = *tokenList;

    std::vector<Segment> out;
    // 0 means no command yet, which is how a text that opens with a number gets refused.
    std::uint8_t command = 0;
    Point current;
    Point subpathStart;
    std::size_t k = 0;

    // The next `count` tokens as numbers, or nothing when one is missing or a command.
    auto take = [&](std::size_t count, double* values) {
        // k never passes t.size(), so the subtraction cannot wrap.
        if (t.size() - k < count) return false;
        for (std::size_t i = 0; i < count; ++i) {
            if (t[k + i].kind != Token::Kind::number) return false;
            values[i] = t[k + i].number;
        }
        k += count;
        return true;
    };

    // A number where a command could stand repeats the command in force with fresh arguments: "L1
    // 2 3 4" gives two lines.
    while (k < t.size()) {
        if (t[k].kind == Token::Kind::command) {
            command = t[k].command;
            ++k;
        } else if (command == 0) {
            return std::nullopt;
        }
        const bool relative = command >= 'a';
        // A copy, so control points worked out after current has moved still count from the
        // segment's start. From (10, 10), "q1 1 2 0" ends at (12, 10) with its control point at
        // (11, 11).
        const Point base = relative ? current : Point{};
        auto at = [&](double x, double y) { return Point{x + base.x, y + base.y}; };
        double v[6];
        switch (command | 0x20) { // lower-cased
        case 'm':
            if (!take(2, v)) return std::nullopt;
            current = subpathStart = at(v[0], v[1]);
            out.push_back(Segment::move(current));
            // Further pairs after a move are lines, in the same case: "m1 1 2 2" moves to (1, 1)
            // and then draws a line to (3, 3).
            command = relative ? 'l' : 'L';
            break;
        case 'l':
            if (!take(2, v)) return std::nullopt;
            current = at(v[0], v[1]);
            out.push_back(Segment::line(current));
            break;
        case 'h':
            if (!take(1, v)) return std::nullopt;
            // y comes from current because base is (0, 0) for an absolute H; going through at()
            // would lose the height. V does the same with x.
            current = Point{v[0] + base.x, current.y};
            out.push_back(Segment::line(current));
            break;
        case 'v':
            if (!take(1, v)) return std::nullopt;
            current = Point{current.x, v[0] + base.y};
            out.push_back(Segment::line(current));
            break;
        case 'q':
            if (!take(4, v)) return std::nullopt;
            current = at(v[2], v[3]);
            out.push_back(Segment::quad(current, at(v[0], v[1])));
            break;
        case 'c':
            if (!take(6, v)) return std::nullopt;
            current = at(v[4], v[5]);
            out.push_back(Segment::cubic(current, at(v[0], v[1]), at(v[2], v[3])));
            break;
        case 'z':
            out.push_back(Segment::close());
            // A relative command after the close counts from the start of the subpath, not from
            // the last point drawn.
            current = subpathStart;
            // Close takes no arguments. Without this check a number here would repeat the close
            // without using up a token, and the loop would never end.
            if (k < t.size() && t[k].kind == Token::Kind::number) return std::nullopt;
            break;
        default:
            return std::nullopt; // arcs, smooth curves and every other letter
        }
    }
    return out;
}

Rect SVGPathData::bounds(std::span<const Segment> segments) {
    // Tells the first point from the rest. Starting from the zeros instead would stretch the box
    // to the origin: points (5, 5) and (7, 7) would give a 7 by 7 box, not 2 by 2.
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    auto add = [&](Point p) {
        if (!any) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            any = true;
            return;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    };
    for (const Segment& s : segments) {
        switch (s.kind) {
        case Segment::Kind::move:
        case Segment::Kind::line:
            add(s.to);
            break;
        case Segment::Kind::quad:
            add(s.to);
            // A Bézier curve stays inside the hull of its end and control points, so adding the
            // control points covers it without solving for its extremes.
            add(s.control1);
            break;
        case Segment::Kind::cubic:
            add(s.to);
            add(s.control1);
            add(s.control2);
            break;
        case Segment::Kind::close:
            // Close carries only a default point, which would wrongly pull the box towards it.
            break;
        }
    }
    if (!any) return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace QuorvelKit
