/*
 * Decodes JSON with nlohmann::json and reads typed values out of the decoded tree, answering none,
 * nullptr or false where the type does not fit. The integer readers share one classifier that
 * separates a wrong form from a value out of range, so the question for the value and the question
 * for its range cannot disagree. Numbers too large for a double take a separate path: the text is
 * scanned first, those numbers are replaced, and a decoder callback puts infinities in their
 * place.
 */
#include "QuorvelKit/Base/JsonReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace QuorvelKit {

namespace {

// wrongForm means the value is not an integer in an accepted notation; outOfRange means the
// notation was accepted but the value does not fit in 64 signed bits. `out` is written only with
// ok.
enum class IntegerRead { ok, wrongForm, outOfRange };

// Builds the value digit by digit as a negative number and flips the sign at the end when there
// was no minus. "-9223372036854775808" therefore fits without a special case.
IntegerRead readDecimal(std::string_view text, std::int64_t& out) {
    bool negative = false;
    std::size_t i = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    // Empty text and a lone sign both end up here.
    if (i == text.size()) return IntegerRead::wrongForm;
    // Accumulate towards the negative side, which holds one more value.
    std::int64_t value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return IntegerRead::wrongForm;
        // The scan goes on after an overflow because a later bad character still decides the form:
        // thirty digits followed by "x" are wrongForm, not outOfRange.
        if (overflow) continue;
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, c - '0', &value))
            overflow = true;
    }
    if (overflow) return IntegerRead::outOfRange;
    if (!negative) {
        // The minimum has no positive counterpart, so "9223372036854775808" is refused before the
        // negation could overflow.
        if (value == std::numeric_limits<std::int64_t>::min()) return IntegerRead::outOfRange;
        value = -value;
    }
    out = value;
    return IntegerRead::ok;
}

// The fraction is cut off before the range test, so 2.9 gives 2 and -0.5 gives 0. NaN and the
// infinities are turned away first, since converting them to an integer is undefined.
IntegerRead readTruncated(double d, std::int64_t& out) {
    if (!std::isfinite(d)) return IntegerRead::outOfRange;
    const double t = std::trunc(d);
    // -2^63 is exact as a double; 2^63 is the first value out of range.
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return IntegerRead::outOfRange;
    out = static_cast<std::int64_t>(t);
    return IntegerRead::ok;
}

// The single place where a JSON value's type decides how it reads as an integer. Null, arrays and
// objects fall to the default and are wrongForm.
IntegerRead readInteger(const nlohmann::json& v, JsonReader::IntegerForms forms, std::int64_t& out) {
    switch (v.type()) {
    case nlohmann::json::value_t::number_integer:
        out = v.get<std::int64_t>();
        return IntegerRead::ok;
    // The decoder stores non-negative integers as unsigned, so 2^63 up to 2^64 - 1 arrives here
    // and has to be refused before the cast.
    case nlohmann::json::value_t::number_unsigned: {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return IntegerRead::outOfRange;
        out = static_cast<std::int64_t>(u);
        return IntegerRead::ok;
    }
    // Integers too long for 64 bits also arrive as doubles from the decoder, and the range test in
    // readTruncated turns them away.
    case nlohmann::json::value_t::number_float:
        return readTruncated(v.get<double>(), out);
    case nlohmann::json::value_t::boolean:
        if (!forms.bools) return IntegerRead::wrongForm;
        out = v.get<bool>() ? 1 : 0;
        return IntegerRead::ok;
    case nlohmann::json::value_t::string:
        if (!forms.digitStrings) return IntegerRead::wrongForm;
        return readDecimal(v.get_ref<const std::string&>(), out);
    default:
        return IntegerRead::wrongForm;
    }
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the JSON number that starts at `i` ("-"? digits, a
// fraction, an exponent), or 0 when none starts there.
std::size_t numberLength(std::string_view text, std::size_t i) {
    // Malformed numbers such as "-" or "1." also give 0. The caller then steps on by one byte and
    // leaves the refusal to the decoder.
    std::size_t j = i;
    auto digits = [&] {
        const std::size_t from = j;
        while (j < text.size() && isDigit(text[j]))
            ++j;
        return j > from;
    };
    if (j < text.size() && text[j] == '-') ++j;
    if (j >= text.size() || !isDigit(text[j])) return 0;
    // A leading zero is a whole integer part by itself, so "012" has length 1 here.
    if (text[j] == '0')
        ++j;
    else
        digits();
    if (j < text.size() && text[j] == '.') {
        ++j;
        if (!digits()) return 0;
    }
    if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
        ++j;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (!digits()) return 0;
    }
    return j - i;
}

// The power of ten of a number's first significant digit (saturated far
// beyond any double); none when every digit is zero.
std::optional<long long> decimalOrder(std::string_view number) {
    // Counters stop at this value, so a very long digit run or exponent cannot overflow the
    // arithmetic.
    constexpr long long kFar = 1'000'000'000;
    std::size_t i = number.starts_with('-') ? 1 : 0;
    long long whole = 0, zerosAfterPoint = 0;
    bool significant = false;
    for (; i < number.size() && isDigit(number[i]); ++i)
        if (significant || number[i] != '0') {
            significant = true;
            whole = std::min(whole + 1, kFar);
        }
    if (i < number.size() && number[i] == '.')
        for (++i; i < number.size() && isDigit(number[i]); ++i) {
            // Once a significant digit has been seen, further fraction digits cannot change the
            // order, but they must still be passed to reach the exponent.
            if (significant) continue;
            if (number[i] == '0')
                zerosAfterPoint = std::min(zerosAfterPoint + 1, kFar);
            else
                significant = true;
        }
    if (!significant) return std::nullopt;
    long long exponent = 0;
    bool negative = false;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
        for (; i < number.size() && isDigit(number[i]); ++i)
            exponent = std::min(exponent * 10 + (number[i] - '0'), kFar);
    }
    // With digits before the point the order is their count less one: "1234.5" gives 3. Otherwise
    // the zeros after the point count: "0.005" has two and gives -3. The exponent is added
    // afterwards, so "12e400" gives 401.
    const long long order = whole > 0 ? whole - 1 : -(zerosAfterPoint + 1);
    return order + (negative ? -exponent : exponent);
}

// Whether a valid JSON number lies beyond the largest double.
bool beyondDouble(std::string_view number) {
    double value = 0;
    // The end pointer is not needed, because numberLength has already marked out exactly one
    // number.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc::result_out_of_range) return false;
    // Out of range both ways: only a large one (a tiny one reads as zero).
    const auto order = decimalOrder(number);
    // from_chars reports the same error for 1e400 and 1e-400; their orders, 400 and -400, tell
    // them apart.
    return order && *order >= 0;
}

} // namespace

std::optional<JsonReader::Json> JsonReader::parseKeepingHugeNumbers(std::string_view bytes) {
    // Checked here as well as in parse, since a text with a huge number never goes through parse.
    if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
    // Every number too large for a double is written as " 0 " for the
    // decoder, which refuses it otherwise, and given its infinity once
    // decoded; the numbers are counted in the order the decoder meets them.
    // The spaces keep the 0 from joining a number next to it ("66-4e999"
    // is no JSON, "660" would be).
    std::string text;
    std::vector<std::pair<std::size_t, bool>> huge; // (which number, negative)
    std::size_t numbers = 0, copied = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const char c = bytes[i];
        if (c == '"') {
            // Strings are passed over whole, so digits inside them are neither replaced nor
            // counted. The byte after a backslash is skipped, which keeps an escaped quote from
            // ending the string.
            for (++i; i < bytes.size() && bytes[i] != '"'; ++i)
                if (bytes[i] == '\\') ++i;
            ++i;
            continue;
        }
        const std::size_t length = c == '-' || isDigit(c) ? numberLength(bytes, i) : 0;
        if (length == 0) {
            ++i;
            continue;
        }
        // "[1,-2e999]" becomes "[1, 0 ]" and records number 1 as negative, counting from 0.
        if (beyondDouble(bytes.substr(i, length))) {
            text.append(bytes.substr(copied, i - copied));
            text += " 0 ";
            copied = i + length;
            huge.emplace_back(numbers, c == '-');
        }
        // Replaced numbers are counted too, because the decoder will meet the 0 written in their
        // place.
        ++numbers;
        i += length;
    }
    // Without a huge number the original bytes go to the plain decoder, with no copy and no
    // callback.
    if (huge.empty()) return parse(bytes);
    text.append(bytes.substr(std::min(copied, bytes.size())));
    std::size_t seen = 0, next = 0;
    // Object keys arrive as another event and are not counted, which matches the scan above. The
    // callback returns true throughout, so no value is dropped from the tree.
    const Json::parser_callback_t callback = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event != Json::parse_event_t::value || !parsed.is_number()) return true;
        // The records are in ascending order, so one index that moves forward is enough to match
        // them.
        if (next < huge.size() && huge[next].first == seen) {
            parsed = huge[next].second ? -std::numeric_limits<double>::infinity()
                                       : std::numeric_limits<double>::infinity();
            ++next;
        }
        ++seen;
        return true;
    };
    Json j = Json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/false,
                         /*ignore_comments=*/false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

std::optional<JsonReader::Json> JsonReader::parse(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
    // With exceptions off, a syntax error gives a discarded value, which is turned into none
    // below.
    Json j = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false,
                         /*ignore_comments=*/false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// Goes through the bytes once, keeping the current and the deepest level. {"a":[1,[2]]} gives 3.
std::size_t JsonReader::nestingDepth(std::string_view bytes) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped byte cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == '}' || c == ']') && depth > 0) {
            // The guard on the depth keeps an unmatched closing bracket from wrapping the unsigned
            // counter.
            --depth;
        }
    }
    return deepest;
}

std::optional<JsonReader::Json> JsonReader::parseObject(std::string_view bytes) {
    auto j = parse(bytes);
    if (!j || !j->is_object()) return std::nullopt;
    return j;
}

// The returned pointer refers into `object`, so it must not be used after that document is
// destroyed or the member removed. The readers by key below all look up through here.
const JsonReader::Json* JsonReader::value(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto& map = object.get_ref<const Json::object_t&>();
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

const JsonReader::Json* JsonReader::firstPresent(const Json& object, std::string_view first,
                                                 std::string_view second) {
    // Presence decides, not type: a null under `first` hides a usable value under `second`.
    if (const Json* v = value(object, first)) return v;
    return value(object, second);
}

const JsonReader::Json* JsonReader::object(const Json& object, std::string_view key) {
    const Json* v = value(object, key);
    return v && v->is_object() ? v : nullptr;
}

// An empty array passes, since no element contradicts the rule. One element of another type
// refuses the whole list.
bool JsonReader::isListOfObjects(const Json& v) {
    if (!v.is_array()) return false;
    for (const auto& e : v)
        if (!e.is_object()) return false;
    return true;
}

const JsonReader::Json* JsonReader::objects(const Json& object, std::string_view key) {
    const Json* v = value(object, key);
    return v && isListOfObjects(*v) ? v : nullptr;
}

std::optional<std::string> JsonReader::text(const Json& object, std::string_view key) {
    const Json* v = value(object, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<bool> JsonReader::boolean(const Json& object, std::string_view key) {
    const Json* v = value(object, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

// Integers are converted as well, so one beyond 2^53 may come back rounded.
std::optional<double> JsonReader::number(const Json& object, std::string_view key) {
    const Json* v = value(object, key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<std::int64_t> JsonReader::integerValue(const Json& v, IntegerForms forms) {
    std::int64_t out = 0;
    if (readInteger(v, forms, out) != IntegerRead::ok) return std::nullopt;
    return out;
}

// False both for a value that fits and for one of an unaccepted form. With kNumbersOnly a 30-digit
// string is therefore not out of range but of the wrong form.
bool JsonReader::integerValueOutOfRange(const Json& v, IntegerForms forms) {
    std::int64_t out = 0;
    return readInteger(v, forms, out) == IntegerRead::outOfRange;
}

std::optional<std::int64_t> JsonReader::integer(const Json& object, std::string_view key,
                                                IntegerForms forms) {
    const Json* v = value(object, key);
    if (!v) return std::nullopt;
    return integerValue(*v, forms);
}

// A missing key gives false, so false together with an absent integer means missing or of another
// form.
bool JsonReader::integerOutOfRange(const Json& object, std::string_view key, IntegerForms forms) {
    const Json* v = value(object, key);
    return v && integerValueOutOfRange(*v, forms);
}

// Out of range and malformed text both give none here; the difference readDecimal makes between
// them is dropped.
std::optional<std::int64_t> JsonReader::parseDecimalInteger(std::string_view text) {
    std::int64_t out = 0;
    if (readDecimal(text, out) != IntegerRead::ok) return std::nullopt;
    return out;
}

std::optional<std::int64_t> JsonReader::truncatedInteger(double d) {
    std::int64_t out = 0;
    if (readTruncated(d, out) != IntegerRead::ok) return std::nullopt;
    return out;
}

} // namespace QuorvelKit
