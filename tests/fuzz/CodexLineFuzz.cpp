// Codex session log lines: the validating reading against the full
// decoding on every line that is JSON; on any other bytes, no crash.
#include "QuorvelKit/AIUsage/AIUsageParser.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

using namespace QuorvelKit;
using Reading = AIUsageReading;

// Every input goes through both readings, JSON or not; what they return is compared only when the
// whole line decodes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const bool json = JsonReader::parse(line).has_value();
    // Results are dropped here: on bytes that are not JSON, all that is asked is that each call
    // returns.
    for (const Reading reading : {Reading::fast, Reading::full}) {
        (void)AIUsageParser::codexContext(line, reading);
        (void)AIUsageParser::codex(line, "s", "k", "m", "p", reading);
        (void)AIUsageParser::codexPrompt(line, "s", "k", "p", reading);
        (void)AIUsageParser::codexTool(line, "s", "k", "p", reading);
    }
    // The two readings may disagree on a line that is not JSON, such as one cut short after {"a":,
    // so equality is asked only past this point.
    if (!json) return 0;
    FUZZ_CHECK(AIUsageParser::codexContext(line, Reading::fast) ==
               AIUsageParser::codexContext(line, Reading::full));
    // Both sides get the same literal arguments, so a difference can only come from the reading.
    FUZZ_CHECK(AIUsageParser::codex(line, "s", "k", "m", "p", Reading::fast) ==
               AIUsageParser::codex(line, "s", "k", "m", "p", Reading::full));
    FUZZ_CHECK(AIUsageParser::codexPrompt(line, "s", "k", "p", Reading::fast) ==
               AIUsageParser::codexPrompt(line, "s", "k", "p", Reading::full));
    FUZZ_CHECK(AIUsageParser::codexTool(line, "s", "k", "p", Reading::fast) ==
               AIUsageParser::codexTool(line, "s", "k", "p", Reading::full));
    return 0;
}
