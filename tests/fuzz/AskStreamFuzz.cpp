// The model server's answer stream: event framing must not depend on where
// the bytes were cut, every event's data goes through the chunk reader, and
// the answer never grows past its bound.
#include "QuorvelKit/Ask/AskEventStream.h"
#include "QuorvelKit/Ask/AskReplies.h"
#include "QuorvelKit/Base/Utf8Text.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t cut = data[0] % size;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<AskEventStream::Event> whole, split;
    AskEventStream a(4096, 8192);
    a.feed(bytes, whole);
    a.finish(whole);
    AskEventStream b(4096, 8192);
    b.feed(bytes.substr(0, cut), split);
    b.feed(bytes.substr(std::min(cut, bytes.size())), split);
    b.finish(split);
    FUZZ_CHECK(a.status() == b.status());
    FUZZ_CHECK(whole == split);

    AskAnswer answer(64);
    for (const auto& event : whole) {
        FUZZ_CHECK(event.data.size() <= 8192);
        const auto chunk = AskReplies::chunk(event.data);
        if (chunk.kind == AskReplies::Chunk::Kind::text) answer.append(chunk.text);
        if (chunk.kind == AskReplies::Chunk::Kind::failed) {
            FUZZ_CHECK(Utf8Text::isValid(chunk.description));
            FUZZ_CHECK(chunk.description.find('\n') == std::string::npos);
        }
    }
    FUZZ_CHECK(answer.characters() <= 64);
    FUZZ_CHECK(Utf8Text::isValid(answer.text()));
    const auto failure = AskReplies::serverError(500, bytes);
    FUZZ_CHECK(Utf8Text::isValid(failure.description));
    return 0;
}
