// The words a coding agent's hook passes after "--agent-event" (one word a
// line of the input).
#include "QuorvelKit/Agents/AgentHooks.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    while (!rest.empty() && words.size() < 64) {
        const auto cut = rest.find('\n');
        words.emplace_back(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    }
    const auto parsed = AgentHooks::parseHookArguments(words);
    FUZZ_CHECK(parsed.chain.size() <= words.size());
    return 0;
}
