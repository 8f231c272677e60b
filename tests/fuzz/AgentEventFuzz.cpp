// The relayed agent event: any process of the user can send the signal, so
// its JSON is outside input. A decoded event must survive its own encoding.
#include "QuorvelKit/Agents/AgentEvent.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto event = AgentEvent::decode(text);
    if (!event) return 0;
    FUZZ_CHECK(!event->tty || isTerminalDevicePath(*event->tty));
    const std::string encoded = event->encoded();
    if (encoded == "{}") return 0;
    const auto again = AgentEvent::decode(encoded);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->encoded() == encoded);
    return 0;
}
