/*
 * Follows a lyrics lookup from track to stored or fetched text, then checks the tint drawn from
 * cover artwork. A track becomes a normalized key, the key becomes a hashed file name, and the
 * file's bytes and age decide whether a request is needed. Requests come in an exact form and a
 * looser search form, and replies are parsed so that malformed input yields no lyrics. The tint
 * part is independent and works on raw pixel bytes.
 */
#include "QuorvelKit/Media/ArtworkTint.h"
#include "QuorvelKit/Media/LyricsLookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace QuorvelKit;

namespace {
TrackInfo track(const char* title, const char* artist, double duration, const char* album = "") {
    TrackInfo t;
    t.title = title;
    t.artist = artist;
    t.album = album;
    t.duration = duration;
    return t;
}
} // namespace

TEST(LyricsLookup, CacheKeyAndFileName) {
    // Length is rounded to whole seconds, with halves going up: 295.5 gives 296 and 295.4 gives
    // 295. Small differences in reported length can therefore share one entry, but those on either
    // side of a half cannot.
    EXPECT_EQ(LyricsLookup::cacheKey(track("Night Drive", "The Examples", 295.5)),
              "night drive|the examples|296");
    EXPECT_EQ(LyricsLookup::cacheKey(track("Night Drive", "The Examples", 295.4)),
              "night drive|the examples|295");
    EXPECT_EQ(LyricsLookup::cacheKey(track("Night Drive", "The Examples", 0)), "night drive|the examples|0");
    // Lower-casing covers letters beyond ASCII, and a length that is not a number falls back to 0
    // so that the key stays usable.
    EXPECT_EQ(LyricsLookup::cacheKey(track("ÉTÉ", "ÖZ", std::nan(""))), "été|öz|0");
    // SHA-256 of "abc".
    EXPECT_EQ(LyricsLookup::cacheFileName("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.lrc");
    // The size is 64 hex digits plus four characters of extension, however long the title and
    // artist are.
    EXPECT_EQ(LyricsLookup::cacheFileName(LyricsLookup::cacheKey(track("Night Drive", "The Examples", 295.5)))
                  .size(),
              68u);
}

TEST(LyricsLookup, WhatACacheFileSays) {
    using K = LyricsLookup::CacheKind;
    struct Case {
        const char* name;
        std::optional<std::string> bytes;
        std::optional<double> age;
        K kind;
    };
    // Stored lyrics are valid at any age, while an empty file records an earlier search without a
    // result and lapses after 7 × 86400 = 604800 seconds. The limit itself still counts as fresh,
    // and so does an unknown age. Content that cannot be read as lyrics is a miss, so it does not
    // block a new lookup.
    const Case cases[] = {
        {"no file", std::nullopt, std::nullopt, K::miss},
        {"lyrics never expire", "[00:01]a", 1e9, K::lyrics},
        {"instrumental lyrics are still lyrics", "[00:01]", 5, K::lyrics},
        {"a fresh negative entry", "", 3600, K::nothingFound},
        {"a negative entry of unknown age", "", std::nullopt, K::nothingFound},
        {"a negative entry just inside a week", "", 604800, K::nothingFound},
        {"an old negative entry", "", 604801, K::miss},
        {"text that no longer parses", "garbage without stamps", 5, K::miss},
        {"bytes that are not UTF-8", std::string("[00:01]\xff\xfe"), 5, K::miss},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LyricsLookup::readCache(c.bytes, c.age).kind, c.kind) << c.name;
    EXPECT_EQ(LyricsLookup::readCache(std::string("[00:01]a"), 0).text, "[00:01]a");
}

TEST(LyricsLookup, QueriesArePercentEncoded) {
    EXPECT_EQ(LyricsLookup::percentEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(LyricsLookup::percentEncode("a b&c=d+e/f?g#h%"), "a%20b%26c%3Dd%2Be%2Ff%3Fg%23h%25");
    // Escaping works on UTF-8 bytes, not characters, so this one letter becomes two escapes.
    EXPECT_EQ(LyricsLookup::percentEncode("é"), "%C3%A9");
    EXPECT_EQ(LyricsLookup::getQuery(track("Rock & Roll", "AC/DC", 295.5, "Live+")),
              "track_name=Rock%20%26%20Roll&artist_name=AC%2FDC&album_name=Live%2B&duration=296");
    // An unknown length is left out of the query altogether, whereas an empty album is still sent
    // as an empty value.
    EXPECT_EQ(LyricsLookup::getQuery(track("T", "A", 0)), "track_name=T&artist_name=A&album_name=");
    // The search form is deliberately wider: the bracketed suffix goes, and neither album nor
    // length is sent.
    EXPECT_EQ(LyricsLookup::searchQuery(track("Song (Remastered 2011)", "A", 200, "X")),
              "track_name=Song&artist_name=A");
}

TEST(LyricsLookup, ReadsReplies) {
    EXPECT_EQ(LyricsLookup::syncedFromGet(R"({"syncedLyrics":"[00:01]a"})"), "[00:01]a");
    // Null, empty text, a wrong type, a wrong outer shape and broken JSON all end the same way, so
    // a caller has one case to handle.
    for (const char* body : {R"({"syncedLyrics":null})", R"({"syncedLyrics":""})", R"({"syncedLyrics":5})",
                             R"({})", R"([])", "not json", ""})
        EXPECT_EQ(LyricsLookup::syncedFromGet(body), std::nullopt) << body;

    const auto c = LyricsLookup::searchCandidates(
        R"([{"duration":200,"syncedLyrics":"A"},{"duration":"200","syncedLyrics":null},{"duration":true}])");
    // A field of the wrong type costs only that field: the text "200" and the value true both read
    // as a length of 0, and the entry stays in the list.
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].duration, 200);
    EXPECT_EQ(c[0].synced, "A");
    EXPECT_EQ(c[1].duration, 0);
    EXPECT_EQ(c[1].synced, std::nullopt);
    EXPECT_EQ(c[2].duration, 0);
    // An element that is not an object discards the whole list, including the valid entry before
    // it in the last case.
    for (const char* body : {"{}", "[1,2]", "nope", "[{\"duration\":1}, 3]"})
        EXPECT_TRUE(LyricsLookup::searchCandidates(body).empty()) << body;
}

TEST(ArtworkTint, VividAndNeverDark) {
    // The buffer is 12 × 12 pixels of four bytes, 576 in all, with red, green, blue and alpha in
    // that order.
    std::vector<std::uint8_t> px(12 * 12 * 4, 0);
    // All red: hue 0, saturated, full brightness.
    for (size_t i = 0; i < 144; ++i)
        px[i * 4] = 255, px[i * 4 + 3] = 255;
    auto t = ArtworkTint::tint(px);
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->r, 1, 1e-9);
    EXPECT_NEAR(t->g, 0, 1e-9);
    EXPECT_NEAR(t->b, 0, 1e-9);
    // All black: no saturation, brightness lifted to 0.88, stays grey.
    std::fill(px.begin(), px.end(), 0);
    t = ArtworkTint::tint(px);
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->r, 0.88, 1e-9);
    EXPECT_NEAR(t->g, 0.88, 1e-9);
    // Dull blue: saturation raised to at least 0.5.
    for (size_t i = 0; i < 144; ++i)
        px[i * 4] = 100, px[i * 4 + 1] = 100, px[i * 4 + 2] = 140;
    t = ArtworkTint::tint(px);
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->b, 0.88, 1e-9);
    // The input's saturation is (140 − 100) ÷ 140, about 0.29, so it is raised to 0.5. At a
    // brightness of 0.88 the weakest channels then land at 0.88 × (1 − 0.5) = 0.44.
    EXPECT_NEAR(t->r, 0.88 * 0.5, 1e-6);
    // Ten bytes are far short of the 576 needed, and the answer is no tint instead of a read past
    // the end.
    EXPECT_FALSE(ArtworkTint::tint(std::span<const std::uint8_t>(px.data(), 10)));
}
