/*
 * Provides the small calculations behind the song display: a text that identifies a song, its
 * running position, and the time, bar and meter values drawn from it. The functions depend only on
 * their arguments and the track's own fields, and those in `PlaybackText` turn odd times into
 * displayable values.
 */
#include "QuorvelKit/Media/TrackInfo.h"

#include <algorithm>
#include <cmath>

namespace QuorvelKit {

std::string_view TrackInfo::rawValue(Source source) {
    return source == Source::spotify ? "spotify" : "music";
}

std::string TrackInfo::identity() const {
    std::string id(rawValue(source));
    id += '|';
    id += title;
    id += '|';
    id += artist;
    return id;
}

// The result may pass the song's duration; `fraction` limits it for the bar.
double TrackInfo::livePosition(double secondsSinceRead) const {
    return playing ? position + secondsSinceRead : position;
}

namespace PlaybackText {

std::string time(double seconds) {
    // Whole seconds, kept in a range where the conversion is exact.
    const double s = std::isfinite(seconds) ? std::clamp(std::floor(seconds), 0.0, 1e12) : 0.0;
    const auto whole = static_cast<long long>(s);
    const long long minutes = whole / 60, rest = whole % 60;
    // 3725.9 becomes 3725 whole seconds, so 62 minutes and 5 seconds: "62:05".
    std::string out = std::to_string(minutes);
    out += rest < 10 ? ":0" : ":";
    out += std::to_string(rest);
    return out;
}

double fraction(double position, double duration) {
    const double d = std::isfinite(duration) ? std::max(duration, 1.0) : 1.0;
    const double f = position / d;
    // An infinite position fills the bar, while one that is not a number leaves it empty.
    if (!std::isfinite(f)) return f > 0 ? 1 : 0;
    return std::clamp(f, 0.0, 1.0);
}

double equalizerHeight(int i, std::int64_t k, double peak) {
    // Unsigned arithmetic: a tick count near the limits wraps instead of overflowing.
    const std::uint64_t mixed = std::uint64_t(i) * 55u + std::uint64_t(k) * 177u;
    // For i = 1, k = 2 and peak 13: 55 + 354 = 409, 409 % 256 = 153, level 0.6, height 9.
    const double level = double(mixed % 256) / 255.0;
    return level * (peak - 3) + 3;
}

} // namespace PlaybackText

} // namespace QuorvelKit
