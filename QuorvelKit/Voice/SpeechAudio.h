#pragma once
// The pure side of speaking an answer aloud: the names under which the
// audio of a sentence is cached, which cached files a prune removes, and
// how a byte stream of 16-bit PCM is cut into pieces that can be played
// while the rest is still arriving.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit::SpeechAudio {

// The voice, model and audio format asked of the speech service. They are
// part of every cache key, so a change of any of them makes new keys and
// the old files are never hit again.
inline constexpr const char* kVoiceId = "wyWA56cQNU2KqUW4eCsI";
inline constexpr const char* kModelId = "eleven_flash_v2_5";
inline constexpr const char* kOutputFormat = "pcm_22050";
inline constexpr const char* kKeyPrefix = "wyWA56cQNU2KqUW4eCsI|eleven_flash_v2_5|pcm22050|";

inline constexpr int kSampleRate = 22'050;
// About a tenth of a second of audio: playback starts once this much has
// arrived rather than after the whole reply.
inline constexpr std::size_t kPieceBytes = 4'410;
// Replies of at most this many bytes are played but never cached.
inline constexpr std::size_t kSmallestCached = 2'000;
// Audio kept for the cache, and the largest cache file read back. Longer
// speech plays on but is not cached.
inline constexpr std::size_t kMaxCachedBytes = 8u * 1024u * 1024u;
// The cache folder is trimmed to this many bytes, oldest use first.
inline constexpr std::uint64_t kCacheLimit = 50ull * 1024ull * 1024ull;

// The 64 lowercase hexadecimal digits of SHA-256 over the prefix and the
// sentence (the text exactly as sent to the service).
std::string cacheKey(std::string_view sentence);
// "<key>.pcm"
std::string cacheFileName(std::string_view key);

struct CacheEntry {
    std::string name;
    std::optional<std::uint64_t> size; // none when it could not be read
    std::optional<double> modified;    // unix seconds; none sorts as the distant past
};

// The entries a prune deletes, in the order it deletes them: nothing while
// the sum of the sizes is within `limit`; otherwise the least recently used
// first until the sum is back within it. An entry whose size cannot be read
// counts as zero bytes.
std::vector<std::size_t> pruneVictims(const std::vector<CacheEntry>& entries,
                                      std::uint64_t limit = kCacheLimit);

// Cuts the stream of one reply into playable pieces of at least
// kPieceBytes. Pieces always hold whole samples: an odd byte waits for the
// next chunk, so a reply that arrives in odd-sized chunks plays the same
// samples as one that arrives whole. The whole reply is kept alongside for
// the cache up to kMaxCachedBytes.
class PieceCutter {
public:
    // Adds a chunk; returns the pieces that became complete (zero or more).
    std::vector<std::string> add(std::string_view chunk);
    // The rest once the reply has ended: none when it is shorter than one
    // sample (a single trailing odd byte is dropped).
    std::optional<std::string> finish();

    // Every byte of the reply, exactly as it came, while it stays within
    // the cache cap.
    const std::string& whole() const { return whole_; }
    bool wholeKept() const { return !overCap_; }
    std::uint64_t received() const { return received_; }

private:
    std::string piece_;
    std::string whole_;
    std::uint64_t received_ = 0;
    bool overCap_ = false;
};

} // namespace QuorvelKit::SpeechAudio
