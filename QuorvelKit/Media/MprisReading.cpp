/*
 * Turns the raw state of media players into song readings, picks one of them, and judges whether
 * an artwork address may be used. A state passes through `read`, which pulls typed values out of
 * the metadata map with the small helpers and yields nothing unless status and title fit; `choose`
 * then settles on one of several readings. `micros` goes the other way, from seconds back to the
 * bus unit. `ArtworkSource::classify` stands apart: its answer starts as refused and changes only
 * after the checks of its branch have passed. No state is kept between calls.
 */
#include "QuorvelKit/Media/MprisReading.h"
#include "QuorvelKit/Base/UnicodeText.h"
#include "QuorvelKit/Base/WebAddress.h"
#include "QuorvelKit/Base/AsciiText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QuorvelKit {

namespace {

// The result points into `map`, so it is valid only while that entry lives. Null means the key is
// absent.
const MprisValue* find(const MprisMetadata& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

std::string capped(std::string_view text, std::size_t cap) {
    return std::string(UnicodeText::prefixBytes(text, cap));
}

// A value of another type gives the same answer as a missing key. Empty text is passed on as empty
// text, so callers that mind must test for it, as `read` does for title and artwork.
std::optional<std::string> text(const MprisMetadata& map, const char* key, std::size_t cap) {
    const MprisValue* v = find(map, key);
    if (!v) return std::nullopt;
    if (const auto* s = std::get_if<std::string>(v)) return capped(*s, cap);
    return std::nullopt;
}

// Artists come as a list of names; a single text is taken as well.
std::string names(const MprisMetadata& map, const char* key) {
    const MprisValue* v = find(map, key);
    if (!v) return {};
    if (const auto* s = std::get_if<std::string>(v)) return capped(*s, MprisReading::kTextCap);
    std::string out;
    if (const auto* list = std::get_if<std::vector<std::string>>(v)) {
        for (const auto& name : *list) {
            // Skipped before the separator is added: "A", "", "B" becomes "A, B", without a
            // doubled comma.
            if (name.empty()) continue;
            if (!out.empty()) out += ", ";
            out += name;
            // Keeps a very long list from growing the text without bound. The last name may
            // overshoot the cap; the final cut takes that back.
            if (out.size() >= MprisReading::kTextCap) break;
        }
    }
    return capped(out, MprisReading::kTextCap);
}

// A length in microseconds as seconds; players send signed, unsigned or
// floating numbers. Negative, absurd or missing values read as 0.
double seconds(const MprisValue* v) {
    // Stays 0 for text, lists and other types, which the range test below also turns into 0.
    double micros = 0;
    if (!v) return 0;
    if (const auto* i = std::get_if<std::int64_t>(v))
        micros = double(*i);
    else if (const auto* u = std::get_if<std::uint64_t>(v))
        micros = double(*u);
    else if (const auto* d = std::get_if<double>(v))
        micros = *d;
    // 180000000 gives 180 s. The largest unsigned value gives about 1.8e13 s and so fails the
    // limit below.
    const double s = micros / 1e6;
    // Nothing lasts longer than a year; a larger figure is a broken player.
    if (!std::isfinite(s) || s <= 0 || s > 366.0 * 86400) return 0;
    return s;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool MprisReading::isPlayerBusName(std::string_view name) {
    // The strict comparison refuses the bare prefix: at least one character must follow it.
    return name.size() > kBusPrefix.size() && name.substr(0, kBusPrefix.size()) == kBusPrefix;
}

// The character after the known name must be a dot, so a name that only starts the same way, say
// with one more letter, counts as another player. The size test has to come first, as it keeps
// that index in range.
TrackInfo::Source MprisReading::source(std::string_view busName) {
    if (busName == kSpotifyBusName) return TrackInfo::Source::spotify;
    // A second instance registers "<name>.instance<pid>".
    if (busName.size() > kSpotifyBusName.size() &&
        busName.substr(0, kSpotifyBusName.size()) == kSpotifyBusName &&
        busName[kSpotifyBusName.size()] == '.')
        return TrackInfo::Source::spotify;
    return TrackInfo::Source::music;
}

std::optional<PlayerReading> MprisReading::read(const MprisPlayerState& state) {
    const bool playing = state.playbackStatus == "Playing";
    // The match is exact, letter case included. Paused players still give a reading, because
    // `choose` can fall back on them.
    if (!playing && state.playbackStatus != "Paused") return std::nullopt;
    const auto title = text(state.metadata, "xesam:title", kTextCap);
    if (!title || title->empty()) return std::nullopt;
    PlayerReading r;
    r.busName = state.busName;
    r.canControl = state.canControl;
    r.canSeek = state.canSeek;
    r.canPlay = state.canPlay;
    r.canPause = state.canPause;
    r.canGoNext = state.canGoNext;
    r.canGoPrevious = state.canGoPrevious;
    r.track.source = source(state.busName);
    r.track.title = *title;
    r.track.artist = names(state.metadata, "xesam:artist");
    r.track.album = text(state.metadata, "xesam:album", kTextCap).value_or("");
    r.track.duration = seconds(find(state.metadata, "mpris:length"));
    r.track.playing = playing;
    // Without a reported position the track keeps its default of 0, and a negative one is raised
    // to 0. The position is not held below the duration here.
    if (state.positionMicros) {
        const double p = double(*state.positionMicros) / 1e6;
        r.track.position = std::isfinite(p) && p > 0 ? p : 0;
    }
    // The address is only carried along; whether it may be read is for `classify` to decide. An
    // empty one leaves `artworkURL` unset.
    if (auto art = text(state.metadata, "mpris:artUrl", kUrlCap); art && !art->empty())
        r.track.artworkURL = *art;
    if (auto id = text(state.metadata, "mpris:trackid", kTextCap)) r.trackId = *id;
    return r;
}

std::optional<PlayerReading> MprisReading::choose(const std::optional<PlayerReading>& spotify,
                                                  const std::vector<PlayerReading>& others) {
    if (spotify && spotify->track.playing) return spotify;
    const PlayerReading* other = nullptr;
    for (const auto& r : others)
        if (r.track.playing) {
            other = &r;
            break;
        }
    // Nothing plays, so the front one stands in; this relies on the caller's order.
    if (!other && !others.empty()) other = &others.front();
    // A paused other player wins only when `spotify` is absent. With both paused, control falls
    // through to `spotify`; with neither, that same return gives none.
    if (other && (other->track.playing || !spotify)) return *other;
    return spotify;
}

std::optional<std::int64_t> MprisReading::micros(double seconds) {
    if (!std::isfinite(seconds)) return std::nullopt;
    const double m = std::round(seconds * 1e6);
    // Within ±2^62 the conversion is exact enough and cannot overflow.
    constexpr double kLimit = 4.6e18;
    // A huge finite input can become infinite when multiplied. These comparisons catch that too,
    // so the final cast sees only values that fit.
    if (m >= kLimit) return std::int64_t(kLimit);
    if (m <= -kLimit) return -std::int64_t(kLimit);
    return std::int64_t(m);
}

namespace {

// Whether a lower-case host is a plain host name: dot-separated labels of 1
// to 63 letters, digits, "-" and "_", none starting or ending with "-". Only
// such a name is fetched as written: any other makes the address unusable
// to the fetcher or is rewritten by it (international names) into a host
// that was never checked.
bool plainHostName(std::string_view host) {
    std::size_t start = 0;
    while (true) {
        // `find` gives the largest size value when no dot is left, and `min` turns that into the
        // end of the host.
        const std::size_t dot = std::min(host.find('.', start), host.size());
        const std::string_view label = host.substr(start, dot - start);
        // The empty-label test also refuses an empty host, doubled dots and a trailing dot, and it
        // must precede `front` and `back`.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!(isAsciiDigit(c) || (c >= 'a' && c <= 'z') || c == '-' || c == '_')) return false;
        if (dot == host.size()) return true;
        start = dot + 1;
    }
}

} // namespace

ArtworkSource ArtworkSource::classify(std::string_view url, std::string_view allowedHost) {
    ArtworkSource out;
    const auto address = WebAddress::parse(url);
    if (!address) return out;
    const std::string scheme = address->lowerScheme();
    if (scheme == "file") {
        // file:///path or file://localhost/path; the path percent-decoded.
        std::string_view rest = url.substr(address->scheme.size() + 1);
        if (rest.substr(0, 2) != "//") return out;
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) return out;
        const std::string host = asciiLower(rest.substr(0, slash));
        // A named host would mean a file on another machine.
        if (!host.empty() && host != "localhost") return out;
        rest.remove_prefix(slash);
        // Query and fragment go before decoding, so an encoded "%3F" or "%23" stays part of the
        // file name.
        rest = rest.substr(0, rest.find_first_of("?#"));
        std::string path;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == '%') {
                // Both digits must be there: "%4" at the end is refused instead of being read past
                // the text.
                if (i + 2 >= rest.size()) return out;
                const int hi = hexDigit(rest[i + 1]);
                const int lo = hexDigit(rest[i + 2]);
                if (hi < 0 || lo < 0) return out;
                // "%20" gives 2 * 16 + 0 = 32, a space.
                const char c = char(hi * 16 + lo);
                // A zero byte would end the path early for system calls that take C strings, which
                // would then open a different file.
                if (c == '\0') return out;
                path += c;
                i += 2;
            } else {
                path += rest[i];
            }
        }
        out.kind = Kind::file;
        out.path = std::move(path);
        return out;
    }
    // An empty `allowedHost` permits no web artwork.
    if (scheme == "https" && address->host && !address->host->empty() && !allowedHost.empty()) {
        // A user name or password in the address has no place in a picture's
        // address and would be sent along: refused.
        const std::size_t start = url.find("//");
        // The authority ends at the first "/", "?" or "#", so an "@" further on does not count. If
        // none follows, the length is oversized and `substr` stops at the end.
        const std::string_view authority =
            url.substr(start + 2, url.find_first_of("/?#", start + 2) - (start + 2));
        if (authority.find('@') != std::string_view::npos) return out;
        // Lower-cased first, because `plainHostName` accepts no capitals and the comparison below
        // is by bytes.
        const std::string host = asciiLower(*address->host);
        if (!plainHostName(host)) return out;
        const std::string allowed = asciiLower(allowedHost);
        const bool exact = host == allowed;
        // The dot before the matching tail is what makes it a subdomain. With an allowed host of 8
        // characters, a host of 10 needs its dot at index 10 - 8 - 1 = 1.
        const bool below = host.size() > allowed.size() + 1 &&
                           host.compare(host.size() - allowed.size(), allowed.size(), allowed) == 0 &&
                           host[host.size() - allowed.size() - 1] == '.';
        if (exact || below) out.kind = Kind::web;
    }
    return out;
}

} // namespace QuorvelKit
