/*
 * Checks a JSON text completely in one pass without building a tree, then hands out slices of it
 * that are walked on demand. parse runs the validator first and only then makes a Value; the
 * skipping helpers and the member and element cursors rely on that and do little checking of their
 * own. Strings are decoded when asked for, and integers converted then. The slices refer to the
 * caller's text, which must outlive them.
 */
#include "QuorvelKit/Base/JsonScan.h"
#include "QuorvelKit/Base/Utf8Text.h"
#include "QuorvelKit/Base/AsciiText.h"

#include <charconv>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <vector>

namespace QuorvelKit::JsonScan {

namespace {

// The cursors return this when there is nothing more to read.
constexpr std::size_t kNpos = std::string_view::npos;

bool isWs(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void skipWs(std::string_view s, std::size_t& i) {
    while (i < s.size() && isWs(s[i]))
        ++i;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `out` is written only when all four characters are hexadecimal digits, in either case.
bool readHex4(std::string_view s, std::size_t at, unsigned& out) {
    if (at + 4 > s.size()) return false;
    unsigned v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const int h = hexValue(s[at + k]);
        if (h < 0) return false;
        v = v * 16 + static_cast<unsigned>(h);
    }
    out = v;
    return true;
}

// True when any of the 8 bytes is a quote, a backslash, a control byte or
// not ASCII: the bytes a string scan has to look at one by one.
inline bool hasSpecial(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    // The xor turns a matching byte into zero, and the subtraction below then borrows into the top
    // bit of a zero byte. A borrow can also mark the byte above a real match, but it cannot arise
    // without one, so the yes or no answer is exact.
    const std::uint64_t quote = w ^ (kOnes * 0x22);
    const std::uint64_t slash = w ^ (kOnes * 0x5C);
    const std::uint64_t zeroQuote = (quote - kOnes) & ~quote & kHigh;
    const std::uint64_t zeroSlash = (slash - kOnes) & ~slash & kHigh;
    // The same test with 0x20 marks bytes below the space. Bytes from 0x80 up are masked out here
    // and caught by the last term of the result.
    const std::uint64_t control = (w - kOnes * 0x20) & ~w & kHigh;
    return (zeroQuote | zeroSlash | control | (w & kHigh)) != 0;
}

// Skips the bytes that need no look (printable ASCII other than the quote
// and the backslash) and returns where the first other byte stands.
#if defined(__x86_64__)
std::size_t skipPlain(const char* s, std::size_t i, std::size_t n) {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i slash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    // Only full blocks of 16 are loaded, so nothing past `n` is read. A shorter tail is not
    // examined, and the returned index may then stand on a plain byte, which validateString steps
    // over itself.
    while (i + 16 <= n) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Signed: bytes of 0x80 and above compare below 0x20 too.
        const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, slash)),
                                             _mm_cmplt_epi8(x, space));
        const int mask = _mm_movemask_epi8(special);
        // The mask has one bit per byte, the first byte lowest, so its trailing zeros count the
        // plain bytes in front: 0b1000 means three of them.
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        i += 16;
    }
    return i;
}
#else
std::size_t skipPlain(const char* s, std::size_t i, std::size_t n) {
    while (i + 8 <= n) {
        std::uint64_t w;
        // Copying instead of casting the pointer keeps the read valid at an unaligned address.
        std::memcpy(&w, s + i, 8);
        // Stops at the start of the block that holds a special byte, not at the byte itself; the
        // caller walks the rest.
        if (hasSpecial(w)) break;
        i += 8;
    }
    return i;
}
#endif

// s[i] is the opening quote; on success i is just past the closing quote.
bool validateString(std::string_view s, std::size_t& i) {
    ++i;
    const std::size_t n = s.size();
    for (;;) {
        // Called again after each escape or multi-byte character, so long plain stretches are
        // still crossed in blocks.
        i = skipPlain(s.data(), i, n);
        if (i >= n) return false;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '"') {
            ++i;
            return true;
        }
        if (c == '\\') {
            if (i + 1 >= n) return false;
            const char e = s[i + 1];
            if (e == 'u') {
                unsigned u;
                if (!readHex4(s, i + 2, u)) return false;
                i += 6;
                // A low surrogate is valid only as the second half of a pair, and the pair is
                // consumed whole below, so one met here stands alone.
                if (u >= 0xDC00 && u <= 0xDFFF) return false;
                if (u >= 0xD800 && u <= 0xDBFF) {
                    unsigned low;
                    if (i + 1 >= n || s[i] != '\\' || s[i + 1] != 'u' || !readHex4(s, i + 2, low))
                        return false;
                    if (low < 0xDC00 || low > 0xDFFF) return false;
                    i += 6;
                }
                continue;
            }
            if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                e == 't') {
                i += 2;
                continue;
            }
            return false;
        }
        // JSON requires control characters to be escaped, so a raw line feed or tab inside a
        // string is refused.
        if (c < 0x20) return false;
        if (c >= 0x80) {
            std::size_t ill = 0;
            const std::size_t len =
                Utf8Text::sequenceAt(reinterpret_cast<const unsigned char*>(s.data()) + i, s.size() - i, ill);
            // A length of 0 is taken as ill-formed UTF-8 and refuses the whole text.
            if (len == 0) return false;
            i += len;
            continue;
        }
        ++i;
    }
}

// Where the parts of a scanned number lie, as offsets into the text that was scanned. It lets the
// magnitude be worked out later without scanning again.
struct NumberShape {
    bool negative = false;
    std::size_t intBegin = 0, intEnd = 0;   // integer digits
    std::size_t fracBegin = 0, fracEnd = 0; // fraction digits (empty when none)
    bool hasFraction = false, hasExponent = false;
    long long exponent = 0; // saturated
};

// s[i] starts a number; on success i is just past it.
bool scanNumber(std::string_view s, std::size_t& i, NumberShape& shape) {
    const std::size_t n = s.size();
    if (i < n && s[i] == '-') {
        shape.negative = true;
        ++i;
    }
    if (i >= n || !isAsciiDigit(s[i])) return false;
    shape.intBegin = i;
    // A leading zero ends the integer part. In "012" the scan stops before the 1, and the caller
    // refuses what follows.
    if (s[i] == '0') {
        ++i;
    } else {
        while (i < n && isAsciiDigit(s[i]))
            ++i;
    }
    shape.intEnd = i;
    if (i < n && s[i] == '.') {
        ++i;
        shape.hasFraction = true;
        shape.fracBegin = i;
        if (i >= n || !isAsciiDigit(s[i])) return false;
        while (i < n && isAsciiDigit(s[i]))
            ++i;
        shape.fracEnd = i;
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        shape.hasExponent = true;
        bool negExp = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            negExp = s[i] == '-';
            ++i;
        }
        if (i >= n || !isAsciiDigit(s[i])) return false;
        long long e = 0;
        while (i < n && isAsciiDigit(s[i])) {
            // Growth stops once nine digits are reached, at 999999999 or less, while further
            // digits are still consumed. The sums in magnitude therefore cannot overflow through
            // the exponent.
            if (e < 100000000) e = e * 10 + (s[i] - '0');
            ++i;
        }
        shape.exponent = negExp ? -e : e;
    }
    return true;
}

// The decimal exponent of the number's leading significant digit, or none
// for zero: tells an overflowing double from one that underflows to 0.
std::optional<long long> magnitude(std::string_view s, const NumberShape& shape) {
    // "120" starts at position 2. In "0.05e3" the first non-zero digit is at -2, and adding the
    // exponent gives 1, which fits its value of 50.
    long long position = static_cast<long long>(shape.intEnd - shape.intBegin) - 1; // of the first int digit
    for (std::size_t k = shape.intBegin; k < shape.intEnd; ++k, --position)
        if (s[k] != '0') return position + shape.exponent;
    position = -1;
    for (std::size_t k = shape.fracBegin; k < shape.fracEnd; ++k, --position)
        if (s[k] != '0') return position + shape.exponent;
    return std::nullopt;
}

// The number text[begin, end) as a double; none when it does not fit
// (overflows to infinity), which a JSON decoder rejects. Underflow reads as
// 0. The shape's offsets count from the start of `text`, not of the number.
std::optional<double> doubleOf(std::string_view text, std::size_t begin, std::size_t end,
                               const NumberShape& shape) {
    double d = 0;
    const char* first = text.data() + begin;
    const auto res = std::from_chars(first, text.data() + end, d);
    // The same error covers too large and too small: 1e400 has magnitude 400 and is refused,
    // 1e-400 has -400 and becomes a zero that keeps its sign.
    if (res.ec == std::errc::result_out_of_range) {
        const auto m = magnitude(text, shape);
        if (m && *m > 0) return std::nullopt;
        return shape.negative ? -0.0 : 0.0;
    }
    if (res.ec != std::errc() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// A plain integer of up to 300 digits lies below 1e300 and so below the largest double. The
// conversion is skipped for these, which spares it for ordinary integers.
bool needsDoubleCheck(const NumberShape& shape) {
    return shape.hasFraction || shape.hasExponent || shape.intEnd - shape.intBegin > 300;
}

bool validateLiteral(std::string_view s, std::size_t& i, std::string_view word) {
    // The slice is cut short at the end of the text, so "tru" does not match. What follows the
    // word is left to the caller, which refuses "truex".
    if (s.substr(i, word.size()) != word) return false;
    i += word.size();
    return true;
}

// Validates one value starting at s[i] (white space already skipped).
bool validateValue(std::string_view s, std::size_t& i) {
    // Open containers: '{' or '['. Most lines nest a few levels.
    char small[64];
    // Containers beyond the 64th go here. Keeping the open ones in this explicit stack means that
    // deep nesting uses no call stack.
    std::vector<char> big;
    std::size_t depth = 0;
    auto push = [&](char c) {
        if (depth < sizeof small)
            small[depth] = c;
        else
            big.push_back(c);
        ++depth;
    };
    // Must not be called at depth 0; the loop below returns before that can happen.
    auto top = [&]() { return depth <= sizeof small ? small[depth - 1] : big.back(); };
    auto pop = [&]() {
        // Tested before the depth drops: at depth 65 the innermost container is the first one in
        // `big`, and at 64 it is still in `small`.
        if (depth > sizeof small) big.pop_back();
        --depth;
    };
    const std::size_t n = s.size();

    bool expectKey = false;
    // Each turn reads one value, preceded by its key inside an object, and then closes whatever
    // containers end after it.
    for (;;) {
        skipWs(s, i);
        if (i >= n) return false;
        if (expectKey) {
            if (s[i] != '"' || !validateString(s, i)) return false;
            skipWs(s, i);
            if (i >= n || s[i] != ':') return false;
            ++i;
            skipWs(s, i);
            if (i >= n) return false;
            expectKey = false;
        }
        // A value.
        const char c = s[i];
        if (c == '{') {
            ++i;
            skipWs(s, i);
            // Empty containers are finished here without being pushed. A closing bracket is thus
            // not accepted where a value or key is due, which is what refuses "[1,]" and {"a":1,}.
            if (i < n && s[i] == '}') {
                ++i;
            } else {
                push('{');
                expectKey = true;
                continue;
            }
        } else if (c == '[') {
            ++i;
            skipWs(s, i);
            if (i < n && s[i] == ']') {
                ++i;
            } else {
                push('[');
                continue;
            }
        } else if (c == '"') {
            if (!validateString(s, i)) return false;
        } else if (c == '-' || isAsciiDigit(c)) {
            const std::size_t begin = i;
            NumberShape shape;
            if (!scanNumber(s, i, shape)) return false;
            // A number that overflows a double makes the whole text invalid, even if nobody would
            // ever read it.
            if (needsDoubleCheck(shape) && !doubleOf(s, begin, i, shape)) return false;
        } else if (c == 't') {
            if (!validateLiteral(s, i, "true")) return false;
        } else if (c == 'f') {
            if (!validateLiteral(s, i, "false")) return false;
        } else if (c == 'n') {
            if (!validateLiteral(s, i, "null")) return false;
        } else {
            return false;
        }
        // After a value: close containers or go on to the next element.
        for (;;) {
            // The outermost value is complete and `i` is just past it. Whether more text may
            // follow is for parse to decide.
            if (depth == 0) return true;
            skipWs(s, i);
            if (i >= n) return false;
            const char open = top();
            if (s[i] == ',') {
                ++i;
                // After a comma an object needs a key and an array needs a value.
                expectKey = open == '{';
                break;
            }
            // The closing bracket has to match the innermost open one, so "[1}" is refused.
            if ((open == '{' && s[i] == '}') || (open == '[' && s[i] == ']')) {
                ++i;
                pop();
                continue;
            }
            return false;
        }
    }
}

// The first byte is enough because the value has already been validated; whatever is left over is
// a digit or a minus.
Type typeOf(char c) {
    switch (c) {
    case '{':
        return Type::object;
    case '[':
        return Type::array;
    case '"':
        return Type::string;
    case 't':
    case 'f':
        return Type::boolean;
    case 'n':
        return Type::null;
    default:
        return Type::number;
    }
}

// Past the end of a valid string starting at s[i] (its opening quote).
std::size_t skipString(std::string_view s, std::size_t i) {
    ++i;
    for (;;) {
        const void* p = std::memchr(s.data() + i, '"', s.size() - i);
        if (!p) return s.size();
        const std::size_t q = static_cast<std::size_t>(static_cast<const char*>(p) - s.data());
        // A quote ends the string only after an even number of backslashes: in \" the quote is
        // escaped, while in \\" the backslash is and the quote closes.
        std::size_t backslashes = 0;
        while (q - backslashes > i && s[q - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0) return q + 1;
        i = q + 1;
    }
}

// Past the end of a valid value starting at s[i].
std::size_t skipValue(std::string_view s, std::size_t i) {
    // `i` must stand on the first byte of a validated value, not on white space. Nothing is
    // checked again here.
    const char c = s[i];
    if (c == '"') return skipString(s, i);
    if (c == '{' || c == '[') {
        std::size_t depth = 0;
        while (i < s.size()) {
            const char d = s[i];
            // Strings are jumped over so that brackets inside them do not count.
            if (d == '"') {
                i = skipString(s, i);
                continue;
            }
            if (d == '{' || d == '[')
                ++depth;
            else if (d == '}' || d == ']') {
                // Counting without comparing the kinds is enough, since the validator has matched
                // them already.
                if (--depth == 0) return i + 1;
            }
            ++i;
        }
        return s.size();
    }
    // The fixed lengths of "true" and "null"; "false" follows with 5.
    if (c == 't' || c == 'n') return i + 4;
    if (c == 'f') return i + 5;
    while (i < s.size() &&
           (isAsciiDigit(s[i]) || s[i] == '-' || s[i] == '+' || s[i] == '.' || s[i] == 'e' || s[i] == 'E'))
        ++i;
    return i;
}

void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string decodeString(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        // Stretches between backslashes are copied in one piece instead of byte by byte.
        const void* p = std::memchr(in.data() + i, '\\', in.size() - i);
        const std::size_t b =
            p ? static_cast<std::size_t>(static_cast<const char*>(p) - in.data()) : in.size();
        out.append(in.data() + i, b - i);
        if (b >= in.size()) break;
        const char e = b + 1 < in.size() ? in[b + 1] : '\0';
        i = b + 2;
        switch (e) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            unsigned u = 0;
            // An incomplete escape ends the decoding, and what was decoded so far is returned.
            if (!readHex4(in, b + 2, u)) return out;
            i = b + 6;
            if (u >= 0xD800 && u <= 0xDBFF) {
                unsigned low = 0;
                if (i + 6 <= in.size() && in[i] == '\\' && in[i + 1] == 'u' && readHex4(in, i + 2, low)) {
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200,
                    // which is 0x1F600.
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                    i += 6;
                }
            }
            appendUtf8(out, u);
            break;
        }
        default:
            out += e;
            break; // '"', '\\', '/'
        }
    }
    return out;
}

IntegerRead integerOfNumber(std::string_view token) {
    IntegerRead r;
    std::size_t i = 0;
    NumberShape shape;
    // The token must be one number from end to end. Otherwise the result is returned with its
    // initial status.
    if (!scanNumber(token, i, shape) || i != token.size()) return r;
    if (!shape.hasFraction && !shape.hasExponent) {
        std::int64_t v = 0;
        // Plain integers are read exactly. Through a double, 9007199254740993 would lose its last
        // digit.
        const auto res = std::from_chars(token.data(), token.data() + token.size(), v);
        if (res.ec == std::errc()) {
            r.status = IntegerRead::Status::ok;
            r.value = v;
            return r;
        }
    }
    // A fraction, an exponent or an integer beyond 64 bits: through a double,
    // as a JSON decoder stores such numbers.
    const auto d = doubleOf(token, 0, token.size(), shape);
    // Set in advance so that both early returns below report it.
    r.status = IntegerRead::Status::outOfRange;
    if (!d) return r;
    // The fraction is cut off towards zero, so 2.5 gives 2 and 1.9e1 gives 19. The upper limit is
    // exclusive because 2^63 itself does not fit.
    const double t = std::trunc(*d);
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return r;
    r.status = IntegerRead::Status::ok;
    r.value = static_cast<std::int64_t>(t);
    return r;
}

Value parse(std::string_view text) {
    std::size_t i = 0;
    // A UTF-8 byte order mark is passed over at the very start, and nowhere else.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    skipWs(text, i);
    const std::size_t begin = i;
    if (begin >= text.size() || !validateValue(text, i)) return {};
    // Taken before the trailing white space is skipped, so the slice ends on the value's own last
    // byte. The string readers depend on this when they cut off the closing quote.
    const std::size_t end = i;
    skipWs(text, i);
    // Further content after the value, as in "1 2", gives the same default Value as invalid text.
    if (i != text.size()) return {};
    return Value(typeOf(text[begin]), text.substr(begin, end - begin));
}

Value Value::operator[](std::string_view name) const {
    if (type_ != Type::object) return {};
    // Just past the opening brace.
    std::size_t at = 1;
    std::string scratch;
    std::string_view key;
    Value member, found;
    // The walk goes on to the end instead of stopping at the first match, so the last of several
    // equal keys wins: {"a":1,"a":2} gives 2. Each lookup costs a pass over the object.
    while ((at = nextMember(at, key, scratch, member)) != kNpos)
        if (key == name) found = member;
    return found;
}

// Start with 1 and pass back each returned position. `name` points into the text, or into
// `scratch` when the key held an escape, so it may be overwritten by the next call with the same
// `scratch`.
std::size_t Value::nextMember(std::size_t i, std::string_view& name, std::string& scratch, Value& out) const {
    const std::string_view s = raw_;
    skipWs(s, i);
    if (i >= s.size() || s[i] != '"') return kNpos;
    const std::size_t keyEnd = skipString(s, i);
    // `keyEnd` is past the closing quote, so both quotes come off the length: in {"ab":1} it is 5
    // with `i` at 1, which leaves 2.
    name = s.substr(i + 1, keyEnd - i - 2);
    if (name.find('\\') != std::string_view::npos) {
        scratch = decodeString(name);
        name = scratch;
    }
    i = keyEnd;
    skipWs(s, i);
    ++i; // ':'
    skipWs(s, i);
    const std::size_t end = skipValue(s, i);
    out = Value(typeOf(s[i]), s.substr(i, end - i));
    i = end;
    skipWs(s, i);
    // Stepping over the comma puts the next call at a key; a closing brace is left in place and
    // ends the walk there.
    if (i < s.size() && s[i] == ',') ++i;
    return i;
}

std::size_t Value::firstElement() const {
    return 1;
}

// Works as nextMember does, without a key. The type is not tested here, so the caller must know
// that the value is an array.
std::size_t Value::nextElement(std::size_t i, Value& out) const {
    const std::string_view s = raw_;
    skipWs(s, i);
    if (i >= s.size() || s[i] == ']') return kNpos;
    const std::size_t end = skipValue(s, i);
    out = Value(typeOf(s[i]), s.substr(i, end - i));
    i = end;
    skipWs(s, i);
    if (i < s.size() && s[i] == ',') ++i;
    return i;
}

std::optional<std::string> Value::text() const {
    if (type_ != Type::string) return std::nullopt;
    // The slice of a string includes its quotes, so it is at least two bytes long and the
    // subtraction cannot wrap.
    const std::string_view inside = raw_.substr(1, raw_.size() - 2);
    if (inside.find('\\') == std::string_view::npos) return std::string(inside);
    return decodeString(inside);
}

// Returns a view without copying. None also stands for a string that contains an escape, so it
// does not prove that the value is no string; text handles both.
std::optional<std::string_view> Value::plainText() const {
    if (type_ != Type::string) return std::nullopt;
    const std::string_view inside = raw_.substr(1, raw_.size() - 2);
    if (inside.find('\\') != std::string_view::npos) return std::nullopt;
    return inside;
}

IntegerRead Value::integer() const {
    if (type_ != Type::number) return {};
    return integerOfNumber(raw_);
}

std::optional<bool> Value::boolean() const {
    if (type_ != Type::boolean) return std::nullopt;
    // Validation left only "true" and "false" for this type, so the first letter decides.
    return raw_[0] == 't';
}

} // namespace QuorvelKit::JsonScan
