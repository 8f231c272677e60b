/*
 * Exercises JsonReader in two layers: parsing functions that return an empty optional for bad
 * text, and field readers that look up a key and report a missing or wrongly typed value as
 * nullopt or nullptr. The object() helper links them by parsing a literal for the field tests.
 * Separate tests cover the bracket count taken from raw text and the variant of parse that keeps
 * numbers too large for a double.
 */
#include "QuorvelKit/Base/JsonReader.h"
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

using QuorvelKit::JsonReader;
using Json = JsonReader::Json;

namespace {

Json object(const char* text) {
    auto j = JsonReader::parseObject(text);
    EXPECT_TRUE(j.has_value()) << text;
    // A failed parse is recorded by the EXPECT, and the empty object then lets the caller go on
    // without dereferencing an empty optional.
    return j.value_or(Json::object());
}

} // namespace

TEST(JsonReader, ParseKeepsTopLevelKindsApart) {
    EXPECT_TRUE(JsonReader::parseObject(R"({"a":1})"));
    EXPECT_FALSE(JsonReader::parseObject("[1,2]"));
    EXPECT_FALSE(JsonReader::parseObject("\"text\""));
    EXPECT_FALSE(JsonReader::parseObject("{\"a\":1} trailing"));
    EXPECT_FALSE(JsonReader::parseObject("{\"a\":1 // comment\n}"));
    EXPECT_FALSE(JsonReader::parseObject(""));
    EXPECT_FALSE(JsonReader::parseObject("{\"a\":\"\xC3\x28\"}")); // ill-formed UTF-8
    // A bare fragment is a value of its own for callers that want one.
    ASSERT_TRUE(JsonReader::parse("\"a\\nb\""));
    EXPECT_EQ(JsonReader::parse("\"a\\nb\"")->get<std::string>(), "a\nb");
}

TEST(JsonReader, IntegerRuleTable) {
    struct Case {
        const char* json;                    // the value under "v"
        std::optional<std::int64_t> all;     // numbers, bools and digit strings
        std::optional<std::int64_t> numbers; // JSON numbers only
        bool outOfRange;                     // under the "all" forms
    };
    // Fractions in JSON numbers are cut toward zero, so -12.9 gives -12, but a string must be an
    // optional sign and digits only, so "12.5" gives nothing. The last rows separate a whole
    // number that is too large from a value that isn't a number: both read as nullopt, and only
    // outOfRange tells them apart. 18446744073709551615 must not wrap round to -1.
    const Case cases[] = {
        {"42", 42, 42, false},
        {"-7", -7, -7, false},
        {"12.9", 12, 12, false},
        {"-12.9", -12, -12, false},
        {"true", 1, std::nullopt, false},
        {"false", 0, std::nullopt, false},
        {"\"42\"", 42, std::nullopt, false},
        {"\"+42\"", 42, std::nullopt, false},
        {"\"-42\"", -42, std::nullopt, false},
        {"\"\"", std::nullopt, std::nullopt, false},
        {"\"-\"", std::nullopt, std::nullopt, false},
        {"\"12.5\"", std::nullopt, std::nullopt, false},
        {"\" 12\"", std::nullopt, std::nullopt, false},
        {"\"12 \"", std::nullopt, std::nullopt, false},
        {"\"1e3\"", std::nullopt, std::nullopt, false},
        {"null", std::nullopt, std::nullopt, false},
        {"{}", std::nullopt, std::nullopt, false},
        {"[1]", std::nullopt, std::nullopt, false},
        {"9223372036854775807", INT64_MAX, INT64_MAX, false},
        {"-9223372036854775808", INT64_MIN, INT64_MIN, false},
        {"\"-9223372036854775808\"", INT64_MIN, std::nullopt, false},
        {"9223372036854775808", std::nullopt, std::nullopt, true},
        {"\"9223372036854775808\"", std::nullopt, std::nullopt, true},
        {"\"-9223372036854775809\"", std::nullopt, std::nullopt, true},
        {"\"123456789012345678901234567890\"", std::nullopt, std::nullopt, true},
        {"1e30", std::nullopt, std::nullopt, true},
        {"-1e30", std::nullopt, std::nullopt, true},
        {"18446744073709551615", std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const Json o = object((std::string(R"({"v":)") + c.json + "}").c_str());
        EXPECT_EQ(JsonReader::integer(o, "v"), c.all) << c.json;
        EXPECT_EQ(JsonReader::integer(o, "v", JsonReader::kNumbersOnly), c.numbers) << c.json;
        EXPECT_EQ(JsonReader::integerOutOfRange(o, "v"), c.outOfRange) << c.json;
    }
    const Json o = object(R"({"v":true,"s":"5"})");
    // The third set of forms lies between the other two: digit strings count, booleans don't.
    EXPECT_EQ(JsonReader::integer(o, "v", JsonReader::kNumbersAndDigitStrings), std::nullopt);
    EXPECT_EQ(JsonReader::integer(o, "s", JsonReader::kNumbersAndDigitStrings), 5);
    EXPECT_EQ(JsonReader::integer(o, "missing"), std::nullopt);
    EXPECT_FALSE(JsonReader::integerOutOfRange(o, "missing"));
}

TEST(JsonReader, TypedFieldsAndNull) {
    const Json o = object(R"({"t":"x","n":null,"num":1.5,"b":true,"o":{},"l":[{},{"a":1}],
                             "mixed":[{},1],"empty":[]})");
    EXPECT_EQ(JsonReader::text(o, "t"), "x");
    EXPECT_EQ(JsonReader::text(o, "num"), std::nullopt);
    // null is present, but of the wrong type for every rule.
    EXPECT_TRUE(JsonReader::has(o, "n"));
    EXPECT_FALSE(JsonReader::has(o, "absent"));
    EXPECT_EQ(JsonReader::text(o, "n"), std::nullopt);
    EXPECT_EQ(JsonReader::object(o, "n"), nullptr);
    EXPECT_EQ(JsonReader::integer(o, "n"), std::nullopt);
    EXPECT_EQ(JsonReader::number(o, "num"), 1.5);
    // A boolean is not a number here, although integer() with its default forms reads true as 1.
    EXPECT_EQ(JsonReader::number(o, "b"), std::nullopt);
    EXPECT_EQ(JsonReader::boolean(o, "b"), true);
    EXPECT_EQ(JsonReader::boolean(o, "num"), std::nullopt);
    EXPECT_NE(JsonReader::object(o, "o"), nullptr);
    EXPECT_EQ(JsonReader::object(o, "l"), nullptr);
    ASSERT_NE(JsonReader::objects(o, "l"), nullptr);
    EXPECT_EQ(JsonReader::objects(o, "l")->size(), 2u);
    // One element that isn't an object refuses the whole array instead of being skipped. An empty
    // array passes, so a null pointer means absent or wrongly typed, not empty.
    EXPECT_EQ(JsonReader::objects(o, "mixed"), nullptr);
    EXPECT_NE(JsonReader::objects(o, "empty"), nullptr);
    EXPECT_EQ(JsonReader::objects(o, "o"), nullptr);
    // Reading a key of something that is not an object is absent, not a crash.
    EXPECT_EQ(JsonReader::text(Json::array(), "t"), std::nullopt);
}

TEST(JsonReader, BytesAfterANulAreNeverDropped) {
    using namespace std::string_literals;
    // The s suffix builds each string with its full length. From a plain literal the string would
    // end at the first NUL, and the first case would shrink to a valid object.
    const std::string cases[] = {"{\"a\":1}\0{\"b\":2}"s, "{\"a\":1}\0"s, "\0{\"a\":1}"s,
                                 "{\"a\":\"x\0y\"}"s};
    for (const auto& text : cases) {
        EXPECT_FALSE(JsonReader::parse(text)) << text.size();
        EXPECT_FALSE(JsonReader::parseObject(text)) << text.size();
    }
    EXPECT_TRUE(JsonReader::parse("{\"a\":\"\\u0000\"}")); // an escaped NUL is text like any other
}

TEST(JsonReader, NestingDepthCountsBracketsOutsideStrings) {
    // The result is the greatest number of brackets open at once. In the fourth row the escaped
    // quote doesn't end its string, so the brackets after it don't count. In the last, closing
    // brackets with nothing open leave the depth at 0, and the final one raises it to 1.
    const std::pair<std::string, std::size_t> cases[] = {
        {"1", 0},
        {"{}", 1},
        {"{\"a\":[{\"b\":[]}]}", 4},
        {"[\"[[[[\",\"\\\"[[\"]", 1},
        {std::string(100000, '[') + std::string(100000, ']'), 100000},
        {"]]]][", 1},
    };
    for (const auto& [text, depth] : cases)
        EXPECT_EQ(JsonReader::nestingDepth(text), depth) << text.substr(0, 30);
}

// A number beyond a double is valid JSON: the reader for files written back
// takes it as an infinity of its sign, and only it; everything else reads
// as parse reads it, and what parse refuses stays refused.
TEST(JsonReader, HugeNumbersReadAsInfinitiesOfTheirSign) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::string digits400 = "1" + std::string(400, '0');
    // The value decides, not the size of the exponent: 0.00001e310 is 1e305 and stays finite,
    // while 400 zeros overflow with no exponent at all. Numbers too small for a double become 0,
    // not an error.
    const std::vector<std::pair<std::string, double>> numbers = {
        {"1e400", inf},
        {"-1E+999", -inf},
        {digits400, inf},
        {"-" + digits400 + ".5", -inf},
        {"1.8e308", inf},
        {"0.00001e310", 1e305},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"1e-400", 0.0},
        {"0e99999", 0.0},
    };
    for (const auto& [text, value] : numbers) {
        const auto j = JsonReader::parseKeepingHugeNumbers(text);
        ASSERT_TRUE(j) << text.substr(0, 40);
        EXPECT_EQ(j->get<double>(), value) << text.substr(0, 40);
    }
    // Counted in the decoder's order, strings and keys passed over.
    const auto j = JsonReader::parseKeepingHugeNumbers(
        R"({"1e400": [1, 1e400, "1e400", -2.5e400, {"b": 3e400}], "c": 7, "d": 1e-999})");
    ASSERT_TRUE(j);
    EXPECT_EQ((*j)["1e400"][0], 1);
    EXPECT_EQ((*j)["1e400"][2], "1e400");
    // The signs alternate through the document, so matching a huge number to the wrong place by
    // one would show up as the wrong infinity.
    EXPECT_EQ((*j)["1e400"][1].get<double>(), inf);
    EXPECT_EQ((*j)["1e400"][3].get<double>(), -inf);
    EXPECT_EQ((*j)["1e400"][4]["b"].get<double>(), inf);
    EXPECT_EQ((*j)["c"], 7);
    EXPECT_EQ((*j)["d"].get<double>(), 0.0);
    // Accepting huge numbers must not loosen the grammar: leading zeros, comments, trailing
    // commas, unclosed objects and a number run straight onto another are still refused.
    for (const char* text : {"1e400x", "[1e400,]", "01e400", "1e", "-", "{\"a\":1e400", "1e400 // x", "9-1e400",
                             "[66-4e999]"})
        EXPECT_FALSE(JsonReader::parseKeepingHugeNumbers(text)) << text;
    EXPECT_FALSE(JsonReader::parse("1e400")); // the plain reader still refuses it
}
