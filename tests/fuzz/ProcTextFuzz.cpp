// Kernel text files as the readers meet them: no crash, and the figures
// they return are consistent.
#include "QuorvelKit/System/ProcText.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)ProcText::cpuTotals(text);
    if (const auto m = ProcText::memory(text)) FUZZ_CHECK(m->used <= m->total);
    (void)ProcText::netTotals(text);
    if (const auto u = ProcText::uptime(text)) FUZZ_CHECK(std::isfinite(*u) && *u >= 0);
    (void)ProcText::powerSupply(text);
    return 0;
}
