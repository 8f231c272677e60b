// A coding agent's settings file as the status-line bridge reads it: any
// bytes decode or are refused as unreadable, what decodes can be written
// back out (bounded depth, no exception), and an edit written over the old
// text keeps it where nothing changed.
#include "QuorvelKit/Agents/AgentSettingsFile.h"
#include "QuorvelKit/Agents/ClaudeBridge.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto settings = AgentSettingsFile::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!settings) return 0;
    FUZZ_CHECK(settings->is_object());
    FUZZ_CHECK(!AgentSettingsFile::nestsDeeperThan(*settings, AgentSettingsFile::kDepthLimit));
    (void)ClaudeBridge::classify(*settings);
    const nlohmann::json* line = nullptr;
    if (const auto it = settings->find("statusLine"); it != settings->end() && it->is_object()) line = &*it;
    (*settings)["statusLine"] = ClaudeBridge::statusLine(
        line ? std::optional<nlohmann::json>(*line) : std::nullopt, "/bridge", std::string("echo"));
    (void)settings->dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    // The edit written over the old text reads back as the settings asked,
    // and an unchanged document is the old text itself.
    const std::string_view old(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(AgentSettingsFile::decode(AgentSettingsFile::render(*settings, old)) == *settings);
    const auto before = AgentSettingsFile::decode(old);
    FUZZ_CHECK(AgentSettingsFile::render(*before, old) == old);
    return 0;
}
