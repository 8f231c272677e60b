// A process's stat and comm files as the sampler meets them: no crash, and
// a name that is always well-formed text without control characters.
#include "QuorvelKit/Base/Utf8Text.h"
#include "QuorvelKit/System/ProcText.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)ProcText::processTimes(text);
    const std::string name = ProcText::processName(text);
    FUZZ_CHECK(Utf8Text::isValid(name));
    for (const char c : name)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
    return 0;
}
