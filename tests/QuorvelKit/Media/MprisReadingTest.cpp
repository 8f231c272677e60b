/*
 * Tests the path from a media player's raw state on the message bus to the one song shown, along
 * with its artwork and its time display. A raw state turns into a reading or into nothing;
 * readings from several players then compete, with playing ones ahead of paused ones. Artwork
 * addresses are sorted into local file, allowed web host or refused before they are used. The last
 * part turns positions and lengths into text, fractions and bar heights that stay in range for
 * extreme input.
 */
#include "QuorvelKit/Media/MprisReading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace QuorvelKit;

namespace {

// Builds a complete, valid state, so that a test can spoil a single field and know that this field
// caused the outcome. Length and position are in microseconds, and the artist is a list of texts,
// as MPRIS defines them.
MprisPlayerState playerState(std::string bus, std::string status, std::string title = "Night Drive") {
    MprisPlayerState s;
    s.busName = std::move(bus);
    s.playbackStatus = std::move(status);
    s.metadata["xesam:title"] = title;
    s.metadata["xesam:artist"] = std::vector<std::string>{"The Examples"};
    s.metadata["xesam:album"] = std::string("Roads");
    s.metadata["mpris:length"] = std::int64_t(215'500'000);
    s.metadata["mpris:trackid"] = std::string("/org/example/track/1");
    s.positionMicros = 12'000'000;
    s.canControl = true;
    s.canSeek = true;
    return s;
}

PlayerReading reading(const char* bus, bool playing, const char* title = "T") {
    auto r = MprisReading::read(playerState(bus, playing ? "Playing" : "Paused", title));
    // The result is dereferenced unchecked, which holds because the status is one of the two
    // accepted ones and callers pass a title that is not empty.
    return *r;
}

} // namespace

TEST(MprisReading, MapsMetadataToTrack) {
    const auto r = MprisReading::read(playerState("org.mpris.MediaPlayer2.vlc", "Playing"));
    ASSERT_TRUE(r);
    // Any player that is not Spotify counts as the music source, whatever program is behind the
    // bus name.
    EXPECT_EQ(r->track.source, TrackInfo::Source::music);
    EXPECT_EQ(r->track.title, "Night Drive");
    EXPECT_EQ(r->track.artist, "The Examples");
    EXPECT_EQ(r->track.album, "Roads");
    // 215'500'000 microseconds divided by a million is 215.5 seconds; the position of 12'000'000
    // becomes 12 in the same way.
    EXPECT_DOUBLE_EQ(r->track.duration, 215.5);
    EXPECT_DOUBLE_EQ(r->track.position, 12);
    EXPECT_TRUE(r->track.playing);
    EXPECT_EQ(r->trackId, "/org/example/track/1");
    EXPECT_EQ(r->busName, "org.mpris.MediaPlayer2.vlc");
    // Identity is built from source, title and artist alone, so a moving position or a pause does
    // not make it a different song.
    EXPECT_EQ(r->track.identity(), "music|Night Drive|The Examples");
}

TEST(MprisReading, StatusTitleAndOddValues) {
    struct Case {
        const char* name;
        std::function<void(MprisPlayerState&)> change;
        std::function<void(const std::optional<PlayerReading>&)> check;
    };
    // A usable status, matched with its exact case, and a text title are required, and without
    // them there is no song. Other fields are optional: a bad length or position becomes 0, and
    // the song is kept. Lengths are accepted as signed, unsigned or floating numbers, but not as
    // text.
    const Case cases[] = {
        {"stopped gives no song", [](auto& s) { s.playbackStatus = "Stopped"; },
         [](auto& r) { EXPECT_FALSE(r); }},
        {"unknown status gives no song", [](auto& s) { s.playbackStatus = "playing"; },
         [](auto& r) { EXPECT_FALSE(r); }},
        {"paused", [](auto& s) { s.playbackStatus = "Paused"; },
         [](auto& r) { EXPECT_FALSE(r->track.playing); }},
        {"no title", [](auto& s) { s.metadata.erase("xesam:title"); }, [](auto& r) { EXPECT_FALSE(r); }},
        {"title of the wrong type", [](auto& s) { s.metadata["xesam:title"] = std::int64_t(5); },
         [](auto& r) { EXPECT_FALSE(r); }},
        {"artist as one text", [](auto& s) { s.metadata["xesam:artist"] = std::string("Solo"); },
         [](auto& r) { EXPECT_EQ(r->track.artist, "Solo"); }},
        {"several artists",
         [](auto& s) {
             // The empty name is dropped before joining; otherwise the result would hold two
             // separators in a row.
             s.metadata["xesam:artist"] = std::vector<std::string>{"A", "", "B"};
         },
         [](auto& r) { EXPECT_EQ(r->track.artist, "A, B"); }},
        {"unsigned length", [](auto& s) { s.metadata["mpris:length"] = std::uint64_t(60'000'000); },
         [](auto& r) { EXPECT_DOUBLE_EQ(r->track.duration, 60); }},
        {"floating length", [](auto& s) { s.metadata["mpris:length"] = 1.5e6; },
         [](auto& r) { EXPECT_DOUBLE_EQ(r->track.duration, 1.5); }},
        {"negative length", [](auto& s) { s.metadata["mpris:length"] = std::int64_t(-5); },
         [](auto& r) { EXPECT_EQ(r->track.duration, 0); }},
        {"absurd length", [](auto& s) { s.metadata["mpris:length"] = std::uint64_t(UINT64_MAX); },
         [](auto& r) { EXPECT_EQ(r->track.duration, 0); }},
        {"length as text", [](auto& s) { s.metadata["mpris:length"] = std::string("215"); },
         [](auto& r) { EXPECT_EQ(r->track.duration, 0); }},
        {"negative position", [](auto& s) { s.positionMicros = -3; },
         [](auto& r) { EXPECT_EQ(r->track.position, 0); }},
        {"no position", [](auto& s) { s.positionMicros.reset(); },
         [](auto& r) { EXPECT_EQ(r->track.position, 0); }},
        {"artwork", [](auto& s) { s.metadata["mpris:artUrl"] = std::string("file:///tmp/a.png"); },
         [](auto& r) { EXPECT_EQ(r->track.artworkURL, "file:///tmp/a.png"); }},
        {"empty artwork", [](auto& s) { s.metadata["mpris:artUrl"] = std::string(""); },
         [](auto& r) { EXPECT_FALSE(r->track.artworkURL); }},
        {"long title is capped at a character boundary",
         [](auto& s) {
             std::string t;
             // Each character takes two bytes in UTF-8, so this title is 1200 bytes long.
             for (int i = 0; i < 600; ++i)
                 t += "\xc3\xa9";
             s.metadata["xesam:title"] = t;
         },
         [](auto& r) {
             EXPECT_LE(r->track.title.size(), MprisReading::kTextCap);
             // An odd size would mean that the cut went through the middle of a two-byte character
             // and left invalid UTF-8.
             EXPECT_EQ(r->track.title.size() % 2, 0u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh state, so one case's change cannot leak into the next.
        auto s = playerState("org.mpris.MediaPlayer2.vlc", "Playing");
        c.change(s);
        c.check(MprisReading::read(s));
    }
}

TEST(MprisReading, SourceByBusName) {
    // The player's name must be the whole remainder or be followed by a dot, as with an instance
    // suffix. A longer word such as "spotifyd" is a different program, although it starts with the
    // same letters.
    EXPECT_EQ(MprisReading::source("org.mpris.MediaPlayer2.spotify"), TrackInfo::Source::spotify);
    EXPECT_EQ(MprisReading::source("org.mpris.MediaPlayer2.spotify.instance42"), TrackInfo::Source::spotify);
    EXPECT_EQ(MprisReading::source("org.mpris.MediaPlayer2.spotifyd"), TrackInfo::Source::music);
    EXPECT_EQ(MprisReading::source("org.mpris.MediaPlayer2.firefox.instance_1_2"), TrackInfo::Source::music);
    EXPECT_TRUE(MprisReading::isPlayerBusName("org.mpris.MediaPlayer2.vlc"));
    // The prefix alone is not enough; a player name has to follow it.
    EXPECT_FALSE(MprisReading::isPlayerBusName("org.mpris.MediaPlayer2."));
    EXPECT_FALSE(MprisReading::isPlayerBusName("org.freedesktop.DBus"));
}

TEST(MprisReading, ChoosesOneSong) {
    const char* spotifyBus = "org.mpris.MediaPlayer2.spotify";
    struct Case {
        const char* name;
        std::optional<PlayerReading> spotify;
        std::vector<PlayerReading> others;
        std::optional<std::string> chosen; // title
    };
    // The order of preference is Spotify playing, the first other that plays, Spotify paused, then
    // the first paused other. The list of others is expected with the most recent first, which is
    // why "A" wins when both are paused. Playing state outranks recency, so "B" wins in the case
    // before that.
    const Case cases[] = {
        {"spotify playing wins over a playing other",
         reading(spotifyBus, true, "S"),
         {reading("org.mpris.MediaPlayer2.vlc", true, "V")},
         "S"},
        {"a playing other wins over paused spotify",
         reading(spotifyBus, false, "S"),
         {reading("org.mpris.MediaPlayer2.vlc", true, "V")},
         "V"},
        {"paused spotify wins over a paused other",
         reading(spotifyBus, false, "S"),
         {reading("org.mpris.MediaPlayer2.vlc", false, "V")},
         "S"},
        {"no spotify: the paused other",
         std::nullopt,
         {reading("org.mpris.MediaPlayer2.vlc", false, "V")},
         "V"},
        {"the first playing other, not the most recent paused one",
         std::nullopt,
         {reading("org.mpris.MediaPlayer2.a", false, "A"), reading("org.mpris.MediaPlayer2.b", true, "B")},
         "B"},
        {"the most recent of the paused others",
         std::nullopt,
         {reading("org.mpris.MediaPlayer2.a", false, "A"), reading("org.mpris.MediaPlayer2.b", false, "B")},
         "A"},
        {"nothing at all", std::nullopt, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto r = MprisReading::choose(c.spotify, c.others);
        // The title is wrapped in an optional so that having no song can be compared like any
        // other outcome.
        EXPECT_EQ(r ? std::optional<std::string>(r->track.title) : std::nullopt, c.chosen) << c.name;
    }
}

TEST(MprisReading, MicrosAreBounded) {
    EXPECT_EQ(MprisReading::micros(50), 50'000'000);
    EXPECT_EQ(MprisReading::micros(1.25), 1'250'000);
    EXPECT_EQ(MprisReading::micros(std::nan("")), std::nullopt);
    EXPECT_EQ(MprisReading::micros(INFINITY), std::nullopt);
    // Converting an out-of-range double to an integer is undefined in C++, so huge values have to
    // be limited first. Only the sign is checked, which leaves the exact limit open.
    EXPECT_GT(*MprisReading::micros(1e300), 0);
    EXPECT_LT(*MprisReading::micros(-1e300), 0);
}

TEST(ArtworkSource, FilesAndAllowedHostsOnly) {
    using K = ArtworkSource::Kind;
    struct Case {
        const char* url;
        K kind;
        const char* path;
    };
    // A web address needs https and a host that equals the allowed name or ends in a dot followed
    // by it, in either letter case. Text before an @ is user information, not the host, so an
    // allowed name placed there does not count. File addresses need an empty host or localhost and
    // have their escapes decoded; a zero byte or an incomplete escape is refused.
    const Case cases[] = {
        {"file:///home/u/cover%20art.png", K::file, "/home/u/cover art.png"},
        {"file://localhost/tmp/a.jpg", K::file, "/tmp/a.jpg"},
        {"file://otherhost/tmp/a.jpg", K::refused, ""},
        {"file:///tmp/a%00b", K::refused, ""},
        {"file:///tmp/a%2", K::refused, ""},
        {"https://i.scdn.co/image/ab67", K::web, ""},
        {"https://scdn.co/image", K::web, ""},
        {"https://I.SCDN.CO/image", K::web, ""},
        {"https://evilscdn.co/image", K::refused, ""},
        {"https://scdn.co.evil.example/image", K::refused, ""},
        {"http://i.scdn.co/image", K::refused, ""},
        {"https://user@evil.example/?x=.scdn.co", K::refused, ""},
        {"https://user@i.scdn.co/image", K::refused, ""}, // credentials would travel with it
        {"https://i.scdn.co@evil.example/image", K::refused, ""},
        {"https://i_1.scdn.co/image", K::web, ""},
        {"https://i&x.scdn.co/image", K::refused, ""},          // no host to the fetcher
        {"https://\xef\xbd\x89.scdn.co/image", K::refused, ""}, // fullwidth "i", rewritten when fetched
        {"https://..scdn.co/image", K::refused, ""},            // empty labels: no host to the fetcher
        {"https://-i.scdn.co/image", K::refused, ""},
        {"data:image/png;base64,AAAA", K::refused, ""},
        {"not a url", K::refused, ""},
    };
    for (const auto& c : cases) {
        const auto s = ArtworkSource::classify(c.url, "scdn.co");
        EXPECT_EQ(s.kind, c.kind) << c.url;
        // The path carries meaning for local files alone, so the other kinds are judged by kind
        // only.
        if (c.kind == K::file) {
            EXPECT_EQ(s.path, c.path) << c.url;
        }
    }
    EXPECT_EQ(ArtworkSource::classify("https://i.scdn.co/a", "").kind, K::refused);
}

TEST(PlaybackText, TimesFractionsAndMeter) {
    // Seconds are cut, not rounded, so 65.9 shows as 1:05. Minutes run on past an hour: 3725 is 62
    // × 60 + 5 and shows as 62:05. Negative and non-finite input falls back to zero.
    const std::pair<double, const char*> times[] = {{0, "0:00"},       {65.9, "1:05"}, {3725, "62:05"},
                                                    {4500, "75:00"},   {-3, "0:00"},   {std::nan(""), "0:00"},
                                                    {INFINITY, "0:00"}};
    for (const auto& [s, text] : times)
        EXPECT_EQ(PlaybackText::time(s), text) << s;

    EXPECT_DOUBLE_EQ(PlaybackText::fraction(50, 200), 0.25);
    // Results are held between 0 and 1, so a position past the end or before the start cannot push
    // a progress bar out of its frame.
    EXPECT_DOUBLE_EQ(PlaybackText::fraction(300, 200), 1);
    EXPECT_DOUBLE_EQ(PlaybackText::fraction(-1, 200), 0);
    EXPECT_DOUBLE_EQ(PlaybackText::fraction(0.5, 0), 0.5); // a length under 1 s counts as 1 s

    const double peaks[] = {13, 8, 15, 10};
    // The largest step value is included because the height comes from arithmetic on it, which
    // must stay within the bar's limits even there.
    for (std::int64_t k : {std::int64_t(0), std::int64_t(1), std::int64_t(2'000'000'000), INT64_MAX})
        for (int i = 0; i < 4; ++i) {
            const double h = PlaybackText::equalizerHeight(i, k, peaks[i]);
            EXPECT_GE(h, 3);
            EXPECT_LE(h, peaks[i]);
        }
    EXPECT_DOUBLE_EQ(PlaybackText::equalizerHeight(0, 0, 13), 3);
    // The value 232 out of 255 is scaled onto the span from 3 up to the peak of 8, which gives
    // about 7.55. A value of 0 gives the floor of 3, as in the line above.
    EXPECT_DOUBLE_EQ(PlaybackText::equalizerHeight(1, 1, 8), (232.0 / 255) * 5 + 3); // (55 + 177) mod 256

    TrackInfo t;
    t.position = 10;
    // Elapsed seconds are added only while the track plays: paused it stays at 10, and playing it
    // reaches 10 + 5 = 15.
    EXPECT_EQ(t.livePosition(5), 10);
    t.playing = true;
    EXPECT_EQ(t.livePosition(5), 15);
}
