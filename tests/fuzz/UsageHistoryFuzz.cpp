// Day records of the usage history file: any member decodes or is refused,
// and a decoded day survives its own encoding.
#include "QuorvelKit/AIUsage/AIUsageDay.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = JsonReader::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!json) return 0;
    auto check = [](const nlohmann::json& value) {
        const auto day = AIUsageDay::fromJson(value);
        if (!day) return;
        const auto again = AIUsageDay::fromJson(nlohmann::json::parse(day->toJson().dump()));
        FUZZ_CHECK(again == day);
    };
    check(*json);
    if (json->is_object())
        for (const auto& [key, value] : json->items())
            check(value);
    return 0;
}
