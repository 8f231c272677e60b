#pragma once
// Reading outside JSON (provider replies, log lines, stored files) with the
// types kept apart exactly: a bool is not a number unless a reader asks for
// it, a number written as a string is not a number unless a reader asks for
// it, and a key holding null is present but of the wrong type for every
// rule. Nothing here throws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace QuorvelKit {

// Which JSON values an integer rule accepts besides a JSON number (whose
// fraction is cut off towards zero).
struct JsonIntegerForms {
    bool bools = true;        // true and false read as 1 and 0
    bool digitStrings = true; // "+12", "-7", "42": sign and decimal digits only
};

struct JsonReader {
    using Json = nlohmann::json;
    using IntegerForms = JsonIntegerForms;
    static constexpr IntegerForms kNumbersOnly{false, false};
    static constexpr IntegerForms kNumbersAndDigitStrings{false, true};

    // Decodes a whole text as one JSON value (a bare string or number is
    // accepted); none when it is not JSON. No comments, nothing after the
    // value, no NUL byte anywhere (JSON text never holds one raw, and bytes
    // after one would be lost when the document is written back).
    static std::optional<Json> parse(std::string_view bytes);
    // How deeply the arrays and objects of a text nest (0 for a scalar),
    // counting brackets outside strings; linear and without recursion, for
    // refusing a deep document before it is decoded. Meaningful for valid
    // JSON; for any other text it is some bound on what a decoder would see.
    static std::size_t nestingDepth(std::string_view bytes);
    // As parse, but the top level must be an object.
    static std::optional<Json> parseObject(std::string_view bytes);
    // As parse, but a number beyond the range of a double (1e400, an
    // integer of 400 digits) reads as an infinity of its sign instead of
    // making the whole text unreadable (a number too small for a double
    // reads as zero or near it, as in parse). For a file that is edited and
    // written back keeping the bytes of what did not change: JSON has no
    // spelling of its own for an infinity, so its writer must keep the
    // number as it was written.
    static std::optional<Json> parseKeepingHugeNumbers(std::string_view bytes);

    // The value under `key` when `object` is an object holding the key
    // (null included); otherwise nullptr.
    static const Json* value(const Json& object, std::string_view key);
    static bool has(const Json& object, std::string_view key) { return value(object, key) != nullptr; }
    // The value under `first` when that key is present (whatever it holds,
    // null included), else the value under `second`.
    static const Json* firstPresent(const Json& object, std::string_view first, std::string_view second);

    // Typed reads of the value under a key; absent when the key is missing or
    // its value has another type.
    static const Json* object(const Json& object, std::string_view key);
    // A JSON array whose every element is an object (an empty array too).
    static const Json* objects(const Json& object, std::string_view key);
    static std::optional<std::string> text(const Json& object, std::string_view key);
    static std::optional<bool> boolean(const Json& object, std::string_view key);
    // A JSON number as a double (never a bool or a string).
    static std::optional<double> number(const Json& object, std::string_view key);
    static std::optional<std::int64_t> integer(const Json& object, std::string_view key,
                                               IntegerForms forms = IntegerForms{});
    // True when the value under `key` is of an accepted integer form but its
    // value lies outside the signed 64-bit range (1e30, 2^63, a 30-digit
    // string). Such a value reads as absent; a caller that would otherwise
    // put a default in its place can tell it apart with this.
    static bool integerOutOfRange(const Json& object, std::string_view key,
                                  IntegerForms forms = IntegerForms{});

    // The same rules on a value itself.
    static std::optional<std::int64_t> integerValue(const Json& value, IntegerForms forms = IntegerForms{});
    static bool integerValueOutOfRange(const Json& value, IntegerForms forms = IntegerForms{});
    static bool isListOfObjects(const Json& value);

    // Parses an optional "+" or "-" followed by one or more decimal digits and
    // nothing else; none for anything else or outside the 64-bit range.
    static std::optional<std::int64_t> parseDecimalInteger(std::string_view text);
    // A double cut off towards zero; none when NaN, infinite or outside the
    // signed 64-bit range.
    static std::optional<std::int64_t> truncatedInteger(double value);
};

} // namespace QuorvelKit
