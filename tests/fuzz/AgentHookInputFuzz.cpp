// What a hook process reads from others: the agent's standard input, the
// tail of its conversation log (cut anywhere, even inside a character),
// Codex's notify argument and the first line of an answer. The first byte
// picks the reader.
#include "QuorvelKit/Agents/AgentEvent.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0] % 4;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const Date now = Date::fromUnix(1'760'000'000);
    switch (mode) {
    case 0: {
        const auto scan = AgentEventParser::transcript(text);
        FUZZ_CHECK(!scan.lastAnswer || scan.lastAnswer->size() <= text.size() * 3 + 16);
        break;
    }
    case 1: {
        // Standard input and transcript split at the first NUL.
        const auto cut = text.find('\0');
        const std::string_view input = text.substr(0, cut);
        const std::optional<std::string_view> tail =
            cut == std::string_view::npos ? std::nullopt : std::optional(text.substr(cut + 1));
        const AgentEvent event = AgentEventParser::claude(AgentEventKind::done, input, tail, "xterm", now);
        FUZZ_CHECK(event.agent == AgentKind::claude);
        FUZZ_CHECK(!event.worked || *event.worked >= 0);
        FUZZ_CHECK(AgentEvent::decode(event.encoded()).has_value() || event.encoded() == "{}");
        break;
    }
    case 2: {
        const AgentEvent event = AgentEventParser::codex(text, std::nullopt, now);
        FUZZ_CHECK(event.agent == AgentKind::codex);
        FUZZ_CHECK(AgentEvent::decode(event.encoded()).has_value() || event.encoded() == "{}");
        break;
    }
    default: {
        const std::string line = AgentEventParser::firstLine(text);
        FUZZ_CHECK(line.find('\n') == std::string::npos);
        AgentEventParser::projectName(text);
        break;
    }
    }
    return 0;
}
