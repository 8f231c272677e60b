// Player metadata as another program may send it: the bytes pick keys,
// value types and values. No crash, texts stay within their caps, times
// stay finite and non-negative.
#include "QuorvelKit/Media/MprisReading.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using namespace QuorvelKit;

namespace {

// A cursor over the input that never reads past its end: once the bytes run out, byte() gives 0
// and text() gives an empty string, so a short input still builds a complete state.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    // The first byte read is the most significant: seven zero bytes and then 5 give 5. If the
    // input ends early, the low bytes are zero.
    std::uint64_t word() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = v << 8 | byte();
        return v;
    }
    // One length byte stands for a multiple of eight, up to 2040 bytes, cut to what is left: a
    // length byte of 3 asks for 24 and gets 10 if only 10 remain.
    std::string text() {
        const std::size_t n = byte() * 8u;
        const std::size_t take = std::min(n, size - std::min(at, size));
        std::string s(reinterpret_cast<const char*>(data + at), take);
        at += take;
        return s;
    }
};

// The sizes of this table and the next are repeated as % 8 and % 5 where they are indexed. A
// removed entry would let the index run past the end, and an added one would never be picked.
const char* const kKeys[] = {"xesam:title",  "xesam:artist",  "xesam:album", "mpris:length",
                             "mpris:artUrl", "mpris:trackid", "xesam:url",   "other"};
const char* const kStatus[] = {"Playing", "Paused", "Stopped", "", "playing"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The order of the reads below gives each byte its meaning, so changing it makes saved inputs
    // build different states.
    Reader r{data, size};
    MprisPlayerState state;
    state.busName = (r.byte() & 1) ? "org.mpris.MediaPlayer2.spotify" : "org.mpris.MediaPlayer2.x";
    state.playbackStatus = kStatus[r.byte() % 5];
    // The eight bytes are consumed only when the bit is set; otherwise the next fields start right
    // here.
    if (r.byte() & 1) state.positionMicros = std::int64_t(r.word());
    state.canControl = r.byte() & 1;
    state.canSeek = r.byte() & 1;
    // Each pass consumes at least the key byte, so the loop ends. A key drawn again replaces its
    // earlier value.
    while (r.more()) {
        const std::string key = kKeys[r.byte() % 8];
        switch (r.byte() % 7) {
        case 0:
            state.metadata[key] = bool(r.byte() & 1);
            break;
        case 1:
            state.metadata[key] = std::int64_t(r.word());
            break;
        case 2:
            state.metadata[key] = r.word();
            break;
        case 3: {
            const std::uint64_t bits = r.word();
            double d;
            // Copying the bits lets the input form any double, NaN and the infinities included:
            // 0x7FF0000000000000 is positive infinity.
            std::memcpy(&d, &bits, sizeof d);
            state.metadata[key] = d;
            break;
        }
        case 4:
            state.metadata[key] = r.text();
            break;
        case 5: {
            std::vector<std::string> list;
            // Zero to seven texts, so the empty list is covered too.
            for (int n = r.byte() % 8; n > 0; --n)
                list.push_back(r.text());
            state.metadata[key] = list;
            break;
        }
        default:
            state.metadata[key] = std::monostate{};
            break;
        }
    }
    const auto reading = MprisReading::read(state);
    if (reading) {
        const TrackInfo& t = reading->track;
        FUZZ_CHECK(!t.title.empty() && t.title.size() <= MprisReading::kTextCap);
        FUZZ_CHECK(t.artist.size() <= MprisReading::kTextCap && t.album.size() <= MprisReading::kTextCap);
        // Length and position may have gone in negative, and the length as NaN, an infinity or no
        // number at all; the reading must have dealt with that by now.
        FUZZ_CHECK(std::isfinite(t.duration) && t.duration >= 0);
        FUZZ_CHECK(std::isfinite(t.position) && t.position >= 0);
        if (t.artworkURL) {
            FUZZ_CHECK(t.artworkURL->size() <= MprisReading::kUrlCap);
            (void)ArtworkSource::classify(*t.artworkURL, "scdn.co");
        }
        // A lone reading, with nothing passed as the first argument, must be chosen and come back
        // equal.
        const auto chosen = MprisReading::choose(std::nullopt, {*reading});
        FUZZ_CHECK(chosen && *chosen == *reading);
        (void)PlaybackText::time(t.position);
    }
    return 0;
}
