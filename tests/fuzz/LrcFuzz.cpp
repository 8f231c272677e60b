// LRC text and lyrics replies: no crash; lines come out sorted with times
// that are never negative; the line choice agrees with the sorted lines.
#include "QuorvelKit/Media/LyricsLookup.h"
#include "QuorvelKit/Media/SyncedLyrics.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SyncedLyrics lyrics = LRC::parse(text);
    for (std::size_t i = 0; i < lyrics.lines.size(); ++i) {
        // The comparison alone already rejects NaN, but infinity would pass it, hence isfinite.
        FUZZ_CHECK(lyrics.lines[i].time >= 0 && std::isfinite(lyrics.lines[i].time));
        // Equal times are allowed, since two lines may share a timestamp.
        if (i > 0) FUZZ_CHECK(lyrics.lines[i - 1].time <= lyrics.lines[i].time);
    }
    if (!lyrics.lines.empty()) {
        // Asks at exactly the last line's time, so a line must count from its own time on, and
        // among equal times the last one wins: with lines at 1, 5 and 5, t = 5 must give index 2
        // and no next change.
        const double t = lyrics.lines.back().time;
        const auto index = lyrics.index(t);
        FUZZ_CHECK(index && *index == int(lyrics.lines.size()) - 1);
        FUZZ_CHECK(!lyrics.nextChange(t));
        FUZZ_CHECK(lyrics.duration(0, 1e9) >= 0.1);
    }
    (void)LRC::searchTitle(text);
    (void)LyricsLookup::syncedFromGet(text);
    for (const auto& c : LyricsLookup::searchCandidates(text))
        (void)c;
    const auto entry = LyricsLookup::readCache(std::string(text), 10);
    // An entry read back as lyrics must hold at least one line that parses.
    if (entry.kind == LyricsLookup::CacheKind::lyrics) FUZZ_CHECK(!LRC::parse(entry.text).lines.empty());
    return 0;
}
