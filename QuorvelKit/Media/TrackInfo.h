#pragma once
// One song as last read from a media player, and the small rules the
// Now Playing views share: its identity, the live position, time texts,
// the playback bar's fraction and the level meter's bar heights.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit {

struct TrackInfo {
    // Where the song comes from: the dedicated streaming player, or any
    // other player on the desktop.
    enum class Source { spotify, music };

    Source source = Source::music;
    std::string title;
    std::string artist;
    std::string album;
    double duration = 0; // seconds; 0 when unknown
    double position = 0; // seconds at the moment of the read
    bool playing = false;
    std::optional<std::string> artworkURL;

    bool operator==(const TrackInfo&) const = default;

    static std::string_view rawValue(Source source);
    // "<source>|<title>|<artist>": album, times and artwork take no part.
    std::string identity() const;
    // position, plus the seconds since the read while it plays.
    double livePosition(double secondsSinceRead) const;
};

namespace PlaybackText {
// "m:ss" of the whole seconds of max(x, 0); minutes are not limited to 59.
// A value that is not a finite number reads as 0:00.
std::string time(double seconds);
// How much of the bar is played: position ÷ max(duration, 1), within 0…1.
double fraction(double position, double duration);
// The level meter's bar `i` height in points at tick `k` (thirds of a
// second): between 3 and `peak`.
double equalizerHeight(int i, std::int64_t k, double peak);
} // namespace PlaybackText

} // namespace QuorvelKit
