#pragma once
// The rules of the lyrics lookup that need no network or file: the cache
// key and file name of a song, what a cache file means, the request
// queries of the lyrics web service and the reading of its replies.
#include "QuorvelKit/Media/SyncedLyrics.h"
#include "QuorvelKit/Media/TrackInfo.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QuorvelKit {

struct LyricsLookup {
    // An empty file ("nothing found") is believed for seven days.
    static constexpr double kNegativeLifetime = 604800;
    // Cache files and replies larger than this are not lyrics.
    static constexpr std::size_t kMaxBytes = 1 << 20;

    // "<title>|<artist>|<seconds>", the texts lower-cased by Unicode
    // rules, the duration rounded half away from zero (0 when unknown).
    static std::string cacheKey(const TrackInfo& track);
    // The key's SHA-256 in lowercase hexadecimal, plus ".lrc".
    static std::string cacheFileName(std::string_view key);
    static std::string hexString(const unsigned char* bytes, std::size_t count);

    enum class CacheKind { miss, lyrics, nothingFound };
    struct CacheEntry {
        CacheKind kind = CacheKind::miss;
        std::string text; // the LRC text for `lyrics`
    };
    // What a cache file says. `bytes` absent: no readable file.
    // `ageSeconds`: since the file's last change, absent when unknown.
    // Text that is not UTF-8 or holds no timed line is a miss, so a
    // damaged file leads to a new lookup instead of "no lyrics".
    static CacheEntry readCache(const std::optional<std::string>& bytes, std::optional<double> ageSeconds);

    // Percent-encoding of a query name or value: every byte outside the
    // unreserved characters (letters, digits, "-", ".", "_", "~") as %XX.
    static std::string percentEncode(std::string_view text);
    static std::string query(const std::vector<std::pair<std::string, std::string>>& items);
    // The exact-match query: track, artist, album and, when known, the
    // rounded duration.
    static std::string getQuery(const TrackInfo& track);
    // The search query: the simplified title and the artist.
    static std::string searchQuery(const TrackInfo& track);

    // The synced text of an exact-match reply: a JSON object whose
    // "syncedLyrics" is a non-empty string.
    static std::optional<std::string> syncedFromGet(std::string_view body);
    // The candidates of a search reply (an array of objects; anything else
    // counts as an empty array).
    static std::vector<LRC::Candidate> searchCandidates(std::string_view body);

    // A duration in whole seconds, halves away from zero, for keys and
    // queries; a value that is not a finite number gives 0.
    static long long roundedSeconds(double seconds);
};

} // namespace QuorvelKit
