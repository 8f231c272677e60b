/*
 * Runs a JSON scanner beside nlohmann::json, which serves as the reference decoder: the same texts
 * go through both, and the two must agree on what is valid JSON. Further tests look up members and
 * decode strings, cut numbers to 64-bit integers, and settle what happens to numbers no double can
 * hold. A refused text or a failed lookup shows as a value whose exists() is false, so lookups can
 * be chained without a check at each step.
 */
#include "QuorvelKit/Base/JsonScan.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace QuorvelKit;

namespace {
// The last argument turns exceptions off, so a malformed text comes back as a discarded value
// instead of throwing.
bool decoderAccepts(std::string_view text) {
    return !nlohmann::json::parse(text.begin(), text.end(), nullptr, false).is_discarded();
}
} // namespace

TEST(JsonScan, AcceptsExactlyWhatTheDecoderAccepts) {
    const std::string cases[] = {
        "{}",
        " {} ",
        "[]",
        "[1,2,3]",
        R"({"a":[{"b":null},true,false,-0.5e-3]})",
        "\"text\"",
        "12",
        "-0",
        "\xEF\xBB\xBF{}",
        R"({"a":"\u00e9\ud83d\ude00\n\"\\\/"})",
        R"({"a":1,"a":2})",
        "1e-400",
        std::string(300, '[') + std::string(300, ']'),
        // Rejected ones.
        "",
        " ",
        "{",
        "}",
        "[1,]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{a:1}",
        "01",
        "1.",
        ".5",
        "1e",
        "-",
        "+1",
        "1e400",
        "nul",
        "tru",
        "[1]x",
        "{}{}",
        "\"a\tb\"",
        "\"\\x\"",
        "\"\\u12\"",
        "\"\\ud800\"",
        "\"\\udc00\"",
        "\"\\ud800\\u0041\"",
        "\"\xFF\"",
        "\"\xC0\x80\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xE2\x82\"",
        "{}\x0c",
        "[1 2]",
        "{\"a\":1 \"b\":2}",
        std::string(300, '[') + std::string(299, ']'),
    };
    // The decoder's verdict is the expected value, so a row's place above or below the "Rejected
    // ones" remark has no effect on the test.
    for (const auto& text : cases)
        EXPECT_EQ(JsonScan::parse(text).exists(), decoderAccepts(text)) << text;
}

TEST(JsonScan, FindsMembersAndDecodesTexts) {
    const std::string text =
        R"({"a":{"x":[1,{"y":"}"}]},"s":"tab\there \u00e9 \ud83d\ude00 \"q\"","a":{"b":"last"},"n":null,"t":true,"k\u0065y":7})";
    const auto root = JsonScan::parse(text);
    ASSERT_TRUE(root.isObject());
    const auto expected = nlohmann::json::parse(text);
    EXPECT_EQ(*root["s"].text(), expected["s"].get<std::string>());
    EXPECT_EQ(*root["a"]["b"].text(), "last"); // the later of two equal names
    // The later "a" replaces the first one whole; the two objects are not merged, so x is gone.
    EXPECT_FALSE(root["a"]["x"].exists());
    EXPECT_EQ(root["n"].type(), JsonScan::Type::null);
    EXPECT_EQ(root["t"].boolean(), true);
    EXPECT_EQ(root["key"].integer().value, 7);
    EXPECT_FALSE(root["missing"].exists());
    EXPECT_FALSE(root["s"]["x"].exists());
    // This text has escapes and so no plain form, although text() decodes it; the element "two"
    // below has none and does give one.
    EXPECT_FALSE(root["s"].plainText());

    int count = 0;
    JsonScan::parse(R"([1, "two", [3], {"4":4}])").forEachElement([&](const JsonScan::Value& v) {
        ++count;
        // The running count doubles as the position, so these checks also hold the visits to
        // document order.
        if (count == 2) {
            EXPECT_EQ(*v.plainText(), "two");
        }
        if (count == 3) {
            EXPECT_TRUE(v.isArray());
        }
    });
    // Only the outer elements count: the 3 and the 4 inside the nested values get no visit of
    // their own.
    EXPECT_EQ(count, 4);
}

TEST(JsonScan, IntegersCutTowardsZeroWithinSixtyFourBits) {
    using Status = JsonScan::IntegerRead::Status;
    // The limits need exact reading: a double would round 9223372036854775807 up to
    // 9223372036854775808, which is the first value out of range.
    const std::tuple<const char*, Status, std::int64_t> cases[] = {
        {"42", Status::ok, 42},
        {"-7", Status::ok, -7},
        {"12.9", Status::ok, 12},
        {"-12.9", Status::ok, -12},
        {"1e3", Status::ok, 1000},
        {"1e-400", Status::ok, 0},
        {"9223372036854775807", Status::ok, INT64_MAX},
        {"-9223372036854775808", Status::ok, INT64_MIN},
        {"9223372036854775808", Status::outOfRange, 0},
        {"1e19", Status::outOfRange, 0},
        {"123456789012345678901234567890", Status::outOfRange, 0},
    };
    for (const auto& [token, status, value] : cases) {
        const auto r = JsonScan::parse(token).integer();
        EXPECT_EQ(r.status, status) << token;
        // The zeros in the out-of-range rows are fillers and are not compared.
        if (status == Status::ok) {
            EXPECT_EQ(r.value, value) << token;
        }
    }
    EXPECT_EQ(JsonScan::parse("\"5\"").integer().status, Status::notNumber);
}

// Numbers beyond a double's range are told apart (overflow rejected, underflow
// read as 0) by their own digits, wherever they stand in the text. Each text
// sits in a buffer of exactly its size, so a read past it is a fault under
// AddressSanitizer.
TEST(JsonScan, OutOfRangeNumbersAreReadFromTheirOwnDigits) {
    const std::string padding(4000, 'x');
    // The flag says whether the text is accepted. A zero mantissa stays zero under any exponent,
    // so 0e999 passes where 1e999 overflows.
    const std::pair<std::string, bool> cases[] = {
        {"[      1e999]", false},
        {"{\"a\":1e400}", false},
        {"{\"a\":1e-400}", true},
        {"[0e999]", true},
        {"{\"a\":0.000e999}", true},
        {"[-1e999]", false},
        {"[\"" + padding + "\",1e400]", false},
        {"[\"" + padding + "\",1e-400]", true},
        {"{\"s\":\"" + padding + "\",\"n\":0.0e400}", true},
    };
    for (const auto& [text, accepted] : cases) {
        // A std::string keeps a NUL behind its text, which would hide a read one byte too far; the
        // vector has no such spare byte.
        const std::vector<char> exact(text.begin(), text.end());
        const std::string_view view(exact.data(), exact.size());
        EXPECT_EQ(JsonScan::parse(view).exists(), accepted) << text.substr(0, 40);
        EXPECT_EQ(decoderAccepts(text), accepted) << text.substr(0, 40);
    }
    EXPECT_EQ(JsonScan::integerOfNumber("1e400").status, JsonScan::IntegerRead::Status::outOfRange);
    EXPECT_EQ(JsonScan::integerOfNumber("1e-400").value, 0);
}
