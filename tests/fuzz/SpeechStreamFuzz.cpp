// The speech service's audio reply cut into pieces as it arrives, with the
// chunk sizes taken from the input too: every piece holds whole samples and
// at least a tenth of a second (but the last), the pieces played are the
// reply in order less at most one trailing byte, and the copy kept for the
// cache is the reply exactly.
#include "QuorvelKit/Voice/SpeechAudio.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace SA = QuorvelKit::SpeechAudio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte seeds the chunk sizes; the rest is the reply.
    std::uint32_t seed = data[0] * 2654435761u + 1;
    const std::string_view reply(reinterpret_cast<const char*>(data) + 1, size - 1);
    SA::PieceCutter cutter;
    std::string played;
    std::size_t at = 0;
    while (at < reply.size()) {
        seed = seed * 1664525u + 1013904223u;
        const std::size_t chunk = std::min<std::size_t>(reply.size() - at, 1 + (seed >> 20) % 6000);
        for (const std::string& piece : cutter.add(reply.substr(at, chunk))) {
            FUZZ_CHECK(piece.size() % 2 == 0);
            FUZZ_CHECK(piece.size() >= SA::kPieceBytes);
            played += piece;
        }
        at += chunk;
    }
    if (auto last = cutter.finish()) {
        FUZZ_CHECK(!last->empty() && last->size() % 2 == 0 && last->size() < SA::kPieceBytes);
        played += *last;
    }
    FUZZ_CHECK(played.size() == (reply.size() & ~std::size_t{1}));
    FUZZ_CHECK(reply.substr(0, played.size()) == played);
    FUZZ_CHECK(cutter.received() == reply.size());
    FUZZ_CHECK(cutter.wholeKept() == (reply.size() <= SA::kMaxCachedBytes));
    if (cutter.wholeKept()) FUZZ_CHECK(cutter.whole() == reply);
    return 0;
}
