/*
 * Checks the speech audio helpers: how a sentence becomes a cache file name, which cached files
 * are picked for deletion once their sizes pass a limit, and how a stream of 16-bit samples is cut
 * into pieces for playback. The cutter tests feed chunks to add() in arrival order, play whatever
 * pieces it returns, then call finish() for the remainder. What was retained for the cache is read
 * back from the same cutter. Each scenario builds its own cutter, so no bytes carry over between
 * them.
 */
#include "QuorvelKit/Voice/SpeechAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace SA = QuorvelKit::SpeechAudio;

TEST(SpeechAudio, CacheKeyIsTheDigestOfPrefixAndSentenceInLowercaseHex) {
    // Digests computed independently of this code.
    EXPECT_EQ(SA::cacheKey(""), "fe3aa9db0834d2b682023d210dd33568680a2f8f3bb53f382e633c85c3019d0f");
    EXPECT_EQ(SA::cacheKey("Hello there."),
              "121fa5e526edd0714974378bfec1e0bbe05aa56152cf5e2f8b7262dee2c2cf7c");
    EXPECT_EQ(SA::cacheKey("Hello there."), SA::cacheKey("Hello there."));
    EXPECT_NE(SA::cacheKey("Hello there."), SA::cacheKey("Hello there!"));
    // The key depends on the raw UTF-8 bytes: the accented letter is two bytes here and is not
    // folded to a plain "e".
    EXPECT_NE(SA::cacheKey("caf\xc3\xa9"), SA::cacheKey("cafe"));
    EXPECT_EQ(SA::cacheFileName(SA::cacheKey("")), SA::cacheKey("") + ".pcm");
}

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

// An empty size stands for a file whose size could not be read, an empty date for one without a
// modification time.
SA::CacheEntry entry(std::string name, std::optional<std::uint64_t> size, std::optional<double> modified) {
    return {std::move(name), size, modified};
}

// pruneVictims returns indices into entries. Mapping them to names in the returned order means the
// tables check the order of deletion as well as the selection.
std::vector<std::string> victimNames(const std::vector<SA::CacheEntry>& entries, std::uint64_t limit) {
    std::vector<std::string> names;
    for (std::size_t i : SA::pruneVictims(entries, limit))
        names.push_back(entries[i].name);
    return names;
}

} // namespace

TEST(SpeechAudio, PruneDeletesLeastRecentlyUsedUntilWithinTheLimit) {
    struct Case {
        const char* what;
        std::vector<SA::CacheEntry> entries;
        std::uint64_t limit;
        std::vector<std::string> victims;
    };
    // Rows list entries out of age order where the sorting matters. In the six-entry row the sum
    // is 60 MiB, and deleting "a" leaves exactly 50, which is within the limit, so "b" stays. In
    // the undated row 61 MiB drops to 60 and then to 20. "broken" is picked for its age, but the
    // sum stays at 60 MiB, so "old" has to go too.
    const std::vector<Case> cases = {
        {"exactly at the limit: nothing", {entry("a", 30 * MiB, 1), entry("b", 20 * MiB, 2)}, 50 * MiB, {}},
        {"one byte over: the oldest only",
         {entry("new", 30 * MiB, 30), entry("old", 20 * MiB + 1, 10)},
         50 * MiB,
         {"old"}},
        {"stops at the first entry that brings the sum within",
         {entry("d", 10 * MiB, 4), entry("a", 10 * MiB, 1), entry("c", 10 * MiB, 3), entry("b", 10 * MiB, 2),
          entry("e", 10 * MiB, 5), entry("f", 10 * MiB, 6)},
         50 * MiB,
         {"a"}},
        {"sixty MiB down to fifty: the newest survives",
         {entry("f1", 20 * MiB, 100), entry("f2", 20 * MiB, 200), entry("f3", 20 * MiB, 300)},
         50 * MiB,
         {"f1"}},
        {"an entry without a date goes first",
         {entry("dated", 40 * MiB, 5), entry("undated", 1 * MiB, std::nullopt), entry("x", 20 * MiB, 6)},
         50 * MiB,
         {"undated", "dated"}},
        {"an unreadable size counts nothing and frees nothing",
         {entry("broken", std::nullopt, 1), entry("old", 30 * MiB, 2), entry("new", 30 * MiB, 3)},
         50 * MiB,
         {"broken", "old"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(victimNames(c.entries, c.limit), c.victims) << c.what;
}

// The minimum piece is 4,410 bytes, or 2,205 samples of two bytes. Reaching it exactly releases a
// piece from add(); one byte less is held until finish(), which returns nothing when no whole
// sample is left.
TEST(SpeechAudio, PieceCutterHandsOverPiecesOfAtLeastATenthOfASecond) {
    {
        SA::PieceCutter cutter;
        const auto pieces = cutter.add(std::string(4'410, 'a'));
        ASSERT_EQ(pieces.size(), 1u) << "4,410 bytes play at once";
        EXPECT_EQ(pieces[0].size(), 4'410u);
        EXPECT_FALSE(cutter.finish());
    }
    {
        SA::PieceCutter cutter;
        EXPECT_TRUE(cutter.add(std::string(4'409, 'a')).empty()) << "4,409 bytes wait for the end";
        const auto last = cutter.finish();
        ASSERT_TRUE(last);
        EXPECT_EQ(last->size(), 4'408u) << "the odd last byte is dropped";
    }
    {
        SA::PieceCutter cutter;
        EXPECT_TRUE(cutter.add("x").empty());
        EXPECT_FALSE(cutter.finish()) << "a last piece of one byte plays nothing";
        // The cache copy keeps even the byte that was too short to play.
        EXPECT_EQ(cutter.whole(), "x");
    }
}

TEST(SpeechAudio, OddSizedChunksKeepSamplesAlignedAcrossPieces) {
    // Samples 0, 1, 2, ... as little-endian 16-bit: a piece that split a
    // sample would shift every later sample by one byte.
    std::string reply;
    for (int i = 0; i < 6'000; ++i) {
        reply.push_back(static_cast<char>(i & 0xff));
        reply.push_back(static_cast<char>((i >> 8) & 0xff));
    }
    reply.push_back('\x7f'); // one odd byte at the very end
    SA::PieceCutter cutter;
    std::string played;
    std::size_t at = 0;
    // The sizes are mostly odd, so a chunk can end in the middle of a sample: after the first
    // 4,411 bytes at least one must wait for the next chunk. Together they cover 10,823 of the
    // 12,001 bytes, and the add() after the loop takes the remaining 1,178.
    for (std::size_t size : {4'411u, 3u, 1'999u, 4'409u, 1u}) {
        for (const std::string& piece : cutter.add(std::string_view(reply).substr(at, size))) {
            EXPECT_GE(piece.size(), SA::kPieceBytes);
            EXPECT_EQ(piece.size() % 2, 0u);
            played += piece;
        }
        at += size;
    }
    for (const std::string& piece : cutter.add(std::string_view(reply).substr(at)))
        played += piece;
    if (auto last = cutter.finish()) played += *last;
    // Comparing the joined pieces with the input catches lost, repeated or reordered bytes, which
    // the size checks above would miss.
    EXPECT_EQ(played, reply.substr(0, reply.size() - 1));
    EXPECT_EQ(cutter.whole(), reply) << "the cache keeps exactly the bytes streamed";
    EXPECT_TRUE(cutter.wholeKept());
}

TEST(SpeechAudio, AudioPastTheCacheCapIsPlayedButNotKept) {
    SA::PieceCutter cutter;
    const std::string chunk(1024 * 1024, 'p');
    std::size_t played = 0;
    for (int i = 0; i < 9; ++i)
        for (const auto& piece : cutter.add(chunk))
            played += piece.size();
    // finish() is not called: each chunk is even and far above the minimum piece, so add() alone
    // has handed everything over.
    EXPECT_EQ(played, 9u * chunk.size());
    EXPECT_FALSE(cutter.wholeKept());
    // Past the cap whole() is empty rather than a truncated start of the reply, while received()
    // goes on counting.
    EXPECT_TRUE(cutter.whole().empty());
    EXPECT_EQ(cutter.received(), 9u * chunk.size());
}
