// Plan-limit reports: Claude Code's status-line JSON, Codex's token-count
// lines and blocks of them, and stored limit windows.
#include "QuorvelKit/Agents/AILimitReports.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A fixed time instead of the clock, so the same bytes take the same path when a saved input
    // is replayed.
    const Date now = Date::fromUnix(1741600000);
    if (const auto report = ClaudeLimitReport::parse(bytes, now)) {
        (void)report->windows();
        (void)ClaudeLimitReport::merge({*report, *report});
    }
    // A report without any window must come back as no report at all.
    if (const auto report = CodexLimitReport::parse(bytes, now)) FUZZ_CHECK(!report->windows.empty());
    (void)CodexLimitReport::latest(bytes, now);
    // A window that is accepted must also be writable: dump() throws on a string that is not valid
    // UTF-8, and nothing here catches it.
    if (const auto json = JsonReader::parse(bytes))
        if (const auto window = AILimitWindow::fromJson(*json)) (void)window->toJson().dump();
    return 0;
}
