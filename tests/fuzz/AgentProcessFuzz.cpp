// Lines the hook relay reads from /proc/<pid>/stat (a command name may
// hold spaces and parentheses) and the notify array of Codex's config.
#include "QuorvelKit/Agents/AgentHooks.h"
#include "QuorvelKit/Agents/AgentProcess.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto record = AgentProcess::parseStat(text)) {
        FUZZ_CHECK(record->name.size() <= text.size());
        if (const auto path = AgentProcess::terminalPath(record->ttyNumber))
            FUZZ_CHECK(isTerminalDevicePath(*path));
    }
    if (const auto words = AgentHooks::readNotifyArray(text)) {
        std::size_t total = 0;
        for (const auto& word : *words)
            total += word.size();
        FUZZ_CHECK(total <= text.size());
    }
    return 0;
}
