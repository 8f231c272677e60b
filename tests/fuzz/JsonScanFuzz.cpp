// The validating scanner against nlohmann/json: the same texts are JSON for
// both, and the members of an object read the same (last duplicate, decoded
// names and texts, the integer rule).
#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/Base/JsonScan.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

namespace {

using Json = nlohmann::json;

// Integers, unsigned integers and floats are separate types in nlohmann/json but one type for the
// scanner, so 1, -1 and 1.5 all reach the default branch.
JsonScan::Type typeOf(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null:
        return JsonScan::Type::null;
    case Json::value_t::boolean:
        return JsonScan::Type::boolean;
    case Json::value_t::string:
        return JsonScan::Type::string;
    case Json::value_t::object:
        return JsonScan::Type::object;
    case Json::value_t::array:
        return JsonScan::Type::array;
    default:
        return JsonScan::Type::number;
    }
}

// Compares a single level: for an object or array only the type is checked, not what it holds. The
// type check comes first, so the typed reads below run on a value both sides agree about.
void compare(const JsonScan::Value& scanned, const Json& decoded) {
    FUZZ_CHECK(scanned.type() == typeOf(decoded));
    if (decoded.is_string()) FUZZ_CHECK(scanned.text() == decoded.get<std::string>());
    if (decoded.is_boolean()) FUZZ_CHECK(scanned.boolean() == decoded.get<bool>());
    if (decoded.is_number()) {
        const auto read = scanned.integer();
        const auto expected = JsonReader::integerValue(decoded, JsonReader::kNumbersOnly);
        // Success must match in both directions: a number the decoder's integer rule refuses must
        // not read as ok either. The value is compared only when there is one to expect.
        FUZZ_CHECK((read.status == JsonScan::IntegerRead::Status::ok) == expected.has_value());
        if (expected) FUZZ_CHECK(read.value == *expected);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const JsonScan::Value scanned = JsonScan::parse(text);
    const auto decoded = JsonReader::parse(text);
    FUZZ_CHECK(scanned.exists() == decoded.has_value());
    if (!decoded) return 0;
    compare(scanned, *decoded);
    std::size_t members = 0;
    // The callback sees each duplicate: for {"a":1,"a":2} it runs twice, and the first time value
    // is 1 while the decoder holds 2. That is why the lookup by name is compared and not value.
    scanned.forEachMember([&](std::string_view name, const JsonScan::Value& value) {
        ++members;
        const Json* held = JsonReader::value(*decoded, name);
        FUZZ_CHECK(held != nullptr);
        // Duplicates: the decoder keeps the last, and so does lookup by name.
        compare(scanned[name], *held);
        (void)value;
    });
    // Duplicates make the scanner's count larger, never smaller: {"a":1,"a":2} counts two members
    // against one decoded.
    if (decoded->is_object()) FUZZ_CHECK(members >= decoded->size());
    std::size_t elements = 0;
    scanned.forEachElement([&](const JsonScan::Value& element) {
        // Checked before the index is used, because nlohmann's const operator[] does not check
        // array bounds.
        FUZZ_CHECK(elements < decoded->size());
        compare(element, (*decoded)[elements]);
        ++elements;
    });
    // The check inside the callback catches extra elements; this one catches elements the scanner
    // left out.
    if (decoded->is_array()) FUZZ_CHECK(elements == decoded->size());
    return 0;
}
