#pragma once
// What a desktop media player publishes on the session bus (its playback
// status, metadata map, position and abilities) turned into the song the
// Now Playing service shows, and the rule that picks one player's song
// when several run. The values come from other programs: every field is
// type-checked, texts are capped, times are bounded.
#include "QuorvelKit/Media/TrackInfo.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace QuorvelKit {

// One metadata value as the bus carried it; other D-Bus types arrive as
// monostate and are ignored.
using MprisValue = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string,
                                std::vector<std::string>>;
using MprisMetadata = std::map<std::string, MprisValue>;

struct MprisPlayerState {
    std::string busName;        // "org.mpris.MediaPlayer2.<name>"
    std::string playbackStatus; // "Playing", "Paused", "Stopped"
    MprisMetadata metadata;
    std::optional<std::int64_t> positionMicros;
    bool canControl = false;
    bool canSeek = false;
    // What the player says it can do now (CanPlay, CanPause, CanGoNext,
    // CanGoPrevious). A player that says nothing counts as able: the
    // command goes to it and it answers for itself.
    bool canPlay = true;
    bool canPause = true;
    bool canGoNext = true;
    bool canGoPrevious = true;
};

// A player's song, with what it takes to address the player again.
struct PlayerReading {
    TrackInfo track;
    std::string busName;
    std::string trackId; // the mpris:trackid object path; empty when absent
    bool canControl = false;
    bool canSeek = false;
    bool canPlay = true;
    bool canPause = true;
    bool canGoNext = true;
    bool canGoPrevious = true;
    bool operator==(const PlayerReading&) const = default;
};

struct MprisReading {
    static constexpr std::string_view kBusPrefix = "org.mpris.MediaPlayer2.";
    static constexpr std::string_view kSpotifyBusName = "org.mpris.MediaPlayer2.spotify";
    // Longest text kept from a player (bytes, cut at a character boundary).
    static constexpr std::size_t kTextCap = 1024;
    static constexpr std::size_t kUrlCap = 4096;

    // Whether a bus name belongs to a media player.
    static bool isPlayerBusName(std::string_view name);
    // The streaming player (also a second instance of it) or any other.
    static TrackInfo::Source source(std::string_view busName);

    // The song a player reports: none while it is stopped, in an unknown
    // state, or has no title.
    static std::optional<PlayerReading> read(const MprisPlayerState& state);

    // One song out of the players' readings. A playing streaming-player
    // song wins; otherwise another player's song when it plays or when the
    // streaming player has none; otherwise the paused streaming-player
    // song. `others` are the other players' readings, the most recently
    // changed first: the first playing one is taken, else the first.
    static std::optional<PlayerReading> choose(const std::optional<PlayerReading>& spotify,
                                               const std::vector<PlayerReading>& others);

    // Microseconds for a position in seconds, within what the bus can
    // carry; none for a value that is not a finite number.
    static std::optional<std::int64_t> micros(double seconds);
};

// Where artwork may be read from: a local file, or an https address whose
// host is `allowedHost` or ends with "." + `allowedHost`.
struct ArtworkSource {
    enum class Kind { file, web, refused };
    Kind kind = Kind::refused;
    std::string path; // the decoded local path for a file
    static ArtworkSource classify(std::string_view url, std::string_view allowedHost);
};

} // namespace QuorvelKit
