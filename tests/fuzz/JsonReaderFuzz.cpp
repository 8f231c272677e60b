// The JSON reader on any bytes: no crash, no exception, and the typed reads
// of every member follow their rules. The reader that keeps numbers beyond a
// double reads what the plain one reads, the same, and more only where such
// a number stands (as an infinity).
#include "QuorvelKit/Base/JsonReader.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

using namespace QuorvelKit;

namespace {

bool holdsAnInfinity(const JsonReader::Json& root) {
    std::vector<const JsonReader::Json*> pending{&root};
    while (!pending.empty()) {
        const JsonReader::Json* node = pending.back();
        pending.pop_back();
        if (node->is_number_float() && std::isinf(node->get<double>())) return true;
        if (node->is_structured())
            for (const auto& child : *node)
                pending.push_back(&child);
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)JsonReader::nestingDepth(text);
    const auto json = JsonReader::parse(text);
    const auto keeping = JsonReader::parseKeepingHugeNumbers(text);
    if (text.find('\0') != std::string_view::npos) FUZZ_CHECK(!json && !keeping);
    if (json) FUZZ_CHECK(keeping && *keeping == *json && !holdsAnInfinity(*keeping));
    if (keeping && !json) FUZZ_CHECK(holdsAnInfinity(*keeping));
    if (!json) return 0;
    FUZZ_CHECK(JsonReader::parseObject(text).has_value() == json->is_object());
    if (!json->is_object()) return 0;
    for (const auto& [key, value] : json->items()) {
        FUZZ_CHECK(JsonReader::has(*json, key));
        const auto integer = JsonReader::integer(*json, key);
        const bool outOfRange = JsonReader::integerOutOfRange(*json, key);
        FUZZ_CHECK(!(integer && outOfRange));
        // An unsigned number past the 64-bit signed range is out of range,
        // never a wrapped-around negative.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            FUZZ_CHECK(!integer && outOfRange);
        else if (value.is_number_integer())
            FUZZ_CHECK(integer == value.get<std::int64_t>());
        FUZZ_CHECK(JsonReader::text(*json, key).has_value() == value.is_string());
        FUZZ_CHECK(JsonReader::boolean(*json, key).has_value() == value.is_boolean());
        FUZZ_CHECK(JsonReader::number(*json, key).has_value() == value.is_number());
        (void)JsonReader::objects(*json, key);
        if (value.is_string()) (void)JsonReader::parseDecimalInteger(value.get<std::string>());
        if (value.is_number_float()) (void)JsonReader::truncatedInteger(value.get<double>());
    }
    return 0;
}
