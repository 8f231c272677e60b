/*
 * Names cached speech, picks the cached files to delete and splits a reply's PCM bytes for
 * playback, without touching a file or device itself. cacheKey hashes a sentence and cacheFileName
 * turns that key into a file name. pruneVictims returns indices into the list it was given, so
 * deleting is left to the caller. PieceCutter carries the state of one reply: add takes each chunk
 * as it arrives, and finish is called after the last one.
 */
#include "QuorvelKit/Voice/SpeechAudio.h"

#include <openssl/evp.h>

#include <algorithm>
#include <numeric>

namespace QuorvelKit::SpeechAudio {

std::string cacheKey(std::string_view sentence) {
    std::string input(kKeyPrefix);
    input.append(sentence);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // On failure the key comes back empty instead of being built from undefined digest bytes.
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) != 1) length = 0;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    key.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        key.push_back(kHex[digest[i] >> 4]);
        key.push_back(kHex[digest[i] & 0x0f]);
    }
    return key;
}

std::string cacheFileName(std::string_view key) {
    std::string name(key);
    name += ".pcm";
    return name;
}

std::vector<std::size_t> pruneVictims(const std::vector<CacheEntry>& entries, std::uint64_t limit) {
    std::uint64_t sum = 0;
    for (const auto& e : entries)
        sum += e.size.value_or(0);
    if (sum <= limit) return {};
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Entries without a date sort first; equal dates keep the listing order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto& ma = entries[a].modified;
        const auto& mb = entries[b].modified;
        // Two undated entries must compare false both ways, as stable_sort needs a strict
        // ordering.
        if (!ma || !mb) return !ma && mb;
        return *ma < *mb;
    });
    std::vector<std::size_t> victims;
    // With a limit of 50 and sizes 30, 20 and 10 from oldest to newest, the sum falls from 60 to
    // 30 after one victim and the loop stops.
    for (std::size_t i : order) {
        if (sum <= limit) break;
        sum -= std::min<std::uint64_t>(sum, entries[i].size.value_or(0));
        victims.push_back(i);
    }
    return victims;
}

// GCC 12 at -O3 reports string copies here as out of bounds when it inlines
// the cap arithmetic (a known false positive of its string-operation checks).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
std::vector<std::string> PieceCutter::add(std::string_view chunk) {
    received_ += chunk.size();
    if (!overCap_) {
        if (whole_.size() + chunk.size() > kMaxCachedBytes) {
            overCap_ = true;
            // Swapping with a temporary releases the memory, which clear() need not do.
            std::string().swap(whole_);
        } else {
            whole_.append(chunk);
        }
    }
    piece_.append(chunk);
    std::vector<std::string> ready;
    // The whole buffer leaves as one piece: 5,001 bytes give a piece of 5,000 and keep 1.
    if (piece_.size() >= kPieceBytes) {
        // Hand over whole samples only; an odd byte opens the next piece.
        const std::size_t even = piece_.size() & ~std::size_t{1};
        ready.push_back(piece_.substr(0, even));
        piece_.erase(0, even);
    }
    return ready;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

std::optional<std::string> PieceCutter::finish() {
    std::string rest;
    rest.swap(piece_);
    rest.resize(rest.size() & ~std::size_t{1});
    if (rest.empty()) return std::nullopt;
    return rest;
}

} // namespace QuorvelKit::SpeechAudio
