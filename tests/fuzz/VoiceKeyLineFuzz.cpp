// The key line the command line reads from standard input, and the key
// check every key field shares: reading stops at the bound whatever the
// input, and an accepted key is valid UTF-8, not empty, trimmed, and free
// of control characters, so it can never end or forge the HTTP header it is
// sent in.
#include "QuorvelKit/Base/KeyText.h"
#include "QuorvelKit/Base/Utf8Text.h"
#include "QuorvelKit/Voice/VoiceKeyLine.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <sstream>
#include <string>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::istringstream in(input);
    const std::optional<std::string> line = VoiceKeyLine::read(in, 64);
    if (!line) {
        FUZZ_CHECK(input.find('\n') == std::string::npos || input.find('\n') > 64);
        return 0;
    }
    FUZZ_CHECK(line->size() <= 64);
    FUZZ_CHECK(line->find('\n') == std::string::npos);
    const std::optional<std::string> key = VoiceKeyLine::key(*line);
    if (!key) return 0;
    FUZZ_CHECK(!key->empty());
    FUZZ_CHECK(Utf8Text::isValid(*key));
    FUZZ_CHECK(line->find(*key) != std::string::npos);
    for (unsigned char c : *key)
        FUZZ_CHECK(c >= 0x20 && c != 0x7f);
    // What the key check accepts, the header check sent with it accepts.
    FUZZ_CHECK(KeyText::fitsHeader(*key));
    FUZZ_CHECK(key->front() != ' ' && key->back() != ' ');
    return 0;
}
