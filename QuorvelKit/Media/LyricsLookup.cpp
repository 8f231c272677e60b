/*
 * Prepares lookups of synced lyrics and interprets what comes back, working on strings and bytes
 * handed in by the caller. A track becomes a cache key, and a key becomes a file name; cached
 * bytes are then sorted into lyrics, a remembered miss or nothing usable. The query builders turn
 * a track into encoded parameters, and the two response readers pull synced text out of JSON.
 * Cached bytes and response bodies above `kMaxBytes` are turned away before parsing.
 */
#include "QuorvelKit/Media/LyricsLookup.h"
#include "QuorvelKit/Base/Utf8Text.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>

namespace QuorvelKit {

namespace {

// The root locale keeps the result independent of the user's language: under Turkish rules "I"
// would become a dotless letter, and the same track would get another cache key.
std::string lowerCased(const std::string& text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    s.toLower(icu::Locale::getRoot());
    std::string out;
    s.toUTF8String(out);
    return out;
}

std::string numberText(long long n) {
    return std::to_string(n);
}

} // namespace

// NaN and infinity become 0 because casting them to an integer is undefined; halves round away
// from zero, so 200.5 gives 201.
long long LyricsLookup::roundedSeconds(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    // Longer than any song: kept within what the conversion can hold.
    const double r = std::round(std::clamp(seconds, -1e12, 1e12));
    return static_cast<long long>(r);
}

// Letter case and fractions of a second don't split the cache: "Song" by "Band" at 200.4 seconds
// gives song|band|200. The album takes no part, so the same recording on two albums shares an
// entry.
std::string LyricsLookup::cacheKey(const TrackInfo& track) {
    return lowerCased(track.title) + "|" + lowerCased(track.artist) + "|" +
           numberText(roundedSeconds(track.duration));
}

std::string LyricsLookup::hexString(const unsigned char* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

// Hashing gives a name of fixed length without slashes, whatever the title holds: 32 digest bytes
// make 64 hex digits plus the suffix.
std::string LyricsLookup::cacheFileName(std::string_view key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr) != 1) length = 0;
    return hexString(digest, length) + ".lrc";
}

LyricsLookup::CacheEntry LyricsLookup::readCache(const std::optional<std::string>& bytes,
                                                 std::optional<double> ageSeconds) {
    CacheEntry entry;
    if (!bytes || bytes->size() > kMaxBytes || !Utf8Text::isValid(*bytes)) return entry;
    if (bytes->empty()) {
        // An empty file is a remembered miss that lapses once older than `kNegativeLifetime`; when
        // the age is unknown it still counts. Lyrics have no age limit here.
        if (ageSeconds && *ageSeconds > kNegativeLifetime) return entry;
        entry.kind = CacheKind::nothingFound;
        return entry;
    }
    if (LRC::parse(*bytes).lines.empty()) return entry;
    entry.kind = CacheKind::lyrics;
    entry.text = *bytes;
    return entry;
}

// Works byte by byte, so a UTF-8 "é" becomes %C3%A9, and a space becomes %20, not "+".
std::string LyricsLookup::percentEncode(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    return out;
}

std::string LyricsLookup::query(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string out;
    for (const auto& [name, value] : items) {
        if (!out.empty()) out += '&';
        out += percentEncode(name);
        out += '=';
        out += percentEncode(value);
    }
    return out;
}

std::string LyricsLookup::getQuery(const TrackInfo& track) {
    std::vector<std::pair<std::string, std::string>> items{
        {"track_name", track.title}, {"artist_name", track.artist}, {"album_name", track.album}};
    if (std::isfinite(track.duration) && track.duration > 0)
        items.emplace_back("duration", numberText(roundedSeconds(track.duration)));
    return query(items);
}

std::string LyricsLookup::searchQuery(const TrackInfo& track) {
    return query({{"track_name", LRC::searchTitle(track.title)}, {"artist_name", track.artist}});
}

std::optional<std::string> LyricsLookup::syncedFromGet(std::string_view body) {
    if (body.size() > kMaxBytes) return std::nullopt;
    // With exceptions turned off, malformed JSON yields a discarded value, which the `is_object`
    // test rejects too.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto it = json.find("syncedLyrics");
    if (it == json.end() || !it->is_string()) return std::nullopt;
    std::string text = it->get<std::string>();
    if (text.empty()) return std::nullopt;
    return text;
}

std::vector<LRC::Candidate> LyricsLookup::searchCandidates(std::string_view body) {
    std::vector<LRC::Candidate> out;
    if (body.size() > kMaxBytes) return out;
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_array()) return out;
    for (const auto& element : json) {
        // One element that is no object voids the whole result, candidates already gathered
        // included; a missing or mistyped field only leaves that field at its default.
        if (!element.is_object()) return {};
        LRC::Candidate c;
        const auto d = element.find("duration");
        // A bool is not a number.
        if (d != element.end() && d->is_number() && !d->is_boolean()) c.duration = d->get<double>();
        const auto s = element.find("syncedLyrics");
        if (s != element.end() && s->is_string()) c.synced = s->get<std::string>();
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace QuorvelKit
