/*
 * Checks lyric parsing, playback lookups, the choice among candidates and title clean-up against
 * fixed values. Text goes through LRC::parse into a SyncedLyrics, whose lines are compared as
 * pairs of time and text. Lookup tests build the lines directly, so they do not depend on the
 * parser. No state passes from one test to the next.
 */
#include "QuorvelKit/Media/SyncedLyrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace QuorvelKit;

namespace {

// Reduces each line to its time and text, so a whole result compares with one == and order counts
// too.
std::vector<std::pair<double, std::string>> flat(const SyncedLyrics& lyrics) {
    std::vector<std::pair<double, std::string>> out;
    for (const auto& l : lyrics.lines)
        out.emplace_back(l.time, l.text);
    return out;
}

using Lines = std::vector<std::pair<double, std::string>>;

} // namespace

TEST(LRCParse, ReadsStampsFractionsAndBadLines) {
    struct Case {
        const char* text;
        Lines lines;
    };
    // Minutes may exceed 59 and so may seconds: "[123:45]" is 123 × 60 + 45 = 7425. A second colon
    // starts the fraction like a point does, and fraction digits are read by position, so .5 and
    // .500 are equal while .05 is less. Stamps must open the line and touch each other; after a
    // gap the next one is plain text.
    const Case cases[] = {
        {"", {}},
        {"[ar:Some Artist]\n[ti:Title]\nplain words\n", {}},
        {"Intro [00:05.00]", {}},
        {"[00:12.50]Hello", {{12.5, "Hello"}}},
        {"[01:02]x", {{62, "x"}}},
        {"[00:12:34]x", {{12.34, "x"}}},
        {"[1:2.3]x", {{62.3, "x"}}},
        {"[123:45]x", {{7425, "x"}}},
        {"[00:75.00]late", {{75, "late"}}},
        {"[00:01.5]a\n[00:01.500]b\n[00:01.05]c", {{1.05, "c"}, {1.5, "a"}, {1.5, "b"}}},
        {"[00:10.00][00:20.00]Chorus", {{10, "Chorus"}, {20, "Chorus"}}},
        {"[00:10.00] [00:20.00]Chorus", {{10, "[00:20.00]Chorus"}}},
        {"   [00:01.00]  a \t   b  ", {{1, "a b"}}},
        {"[00:03.00]<00:03.10>Hel<00:03.50>lo", {{3, "Hello"}}},
        {"[00:03.00]", {{3, ""}}},
        // Bad stamps: too many digits, letters, unclosed.
        {"[0000:01.00]x\n[00:1x]y\n[00:01.00z\n[00:02.0000]w", {}},
        // Every kind of line break, a CR LF pair among them.
        {"[00:01]a\r\n[00:02]b\r[00:03]c\u2028[00:04]d\u0085[00:05]e",
         {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}}},
        // Out of order in the file: sorted, equal times keep file order.
        {"[00:30]third\n[00:10]first\n[00:10]second", {{10, "first"}, {10, "second"}, {30, "third"}}},
        // Digits of other scripts are not ASCII numbers: the stamp reads as 0.
        {"[\xd9\xa1:00]arabic", {{0, "arabic"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(flat(LRC::parse(c.text)), c.lines) << c.text;
}

TEST(LRCParse, OffsetMovesLaterLinesOnly) {
    // A positive offset makes later stamps earlier: 1.00 − 0.5 gives 0.5, while 0.20 − 0.5 would
    // be negative and is held at 0. The line above the tag keeps its 2.
    EXPECT_EQ(flat(LRC::parse("[00:02.00]above\n[offset:+500]\n[00:01.00]x\n[00:00.20]y")),
              (Lines{{0, "y"}, {0.5, "x"}, {2, "above"}}));
    EXPECT_EQ(flat(LRC::parse("[OFFSET: -500]\n[00:01.00]x")), (Lines{{1.5, "x"}}));
    // A later offset replaces the earlier one.
    EXPECT_EQ(flat(LRC::parse("[offset:1000]\n[00:05]a\n[offset:0]\n[00:05]b")), (Lines{{4, "a"}, {5, "b"}}));
    // An offset that is not a plain number resets to 0; a tag that is not
    // the whole pattern is ignored like metadata.
    EXPECT_EQ(flat(LRC::parse("[offset:+500]\n[offset:99999999999999999999]\n[00:01]x")), (Lines{{1, "x"}}));
    EXPECT_EQ(flat(LRC::parse("[offset:abc]\n[00:01]x")), (Lines{{1, "x"}}));
}

TEST(SyncedLyrics, EmptinessIndexNextChangeAndDuration) {
    EXPECT_TRUE(SyncedLyrics().isEmpty());
    // Lines without text are still stored, yet they do not count as lyrics; one line with text is
    // enough.
    EXPECT_TRUE(LRC::parse("[00:01]\n[00:02]").isEmpty());
    EXPECT_FALSE(LRC::parse("[00:01]\n[00:02]a").isEmpty());

    // Passed out of order on purpose: the constructor sorts, so index 0 is the line at 10.
    const SyncedLyrics l({{30, "c"}, {10, "a"}, {20, "b"}});
    struct At {
        double t;
        std::optional<int> index;
        std::optional<double> next;
    };
    const At table[] = {{5, std::nullopt, 10},
                        {10, 0, 20},
                        {19.99, 0, 20},
                        {20, 1, 30},
                        {30, 2, std::nullopt},
                        {100, 2, std::nullopt},
                        {std::nan(""), std::nullopt, std::nullopt}};
    for (const auto& a : table) {
        EXPECT_EQ(l.index(a.t), a.index) << a.t;
        EXPECT_EQ(l.nextChange(a.t), a.next) << a.t;
    }
    EXPECT_EQ(SyncedLyrics().index(3), std::nullopt);
    // Of lines with equal times the last one wins.
    EXPECT_EQ(SyncedLyrics({{10, "a"}, {10, "b"}, {20, "c"}}).index(15), 1);

    // The last line runs to the end of the track, 35 − 30 = 5, but for no more than 10 seconds, as
    // the next check shows.
    EXPECT_DOUBLE_EQ(l.duration(2, 35), 5);
    EXPECT_DOUBLE_EQ(l.duration(2, 60), 10);
    EXPECT_DOUBLE_EQ(l.duration(0, 60), 10);
    // A gap of zero or less is raised to 0.1; an index outside the lines gives a plain 0 instead.
    EXPECT_DOUBLE_EQ(SyncedLyrics({{10, "a"}, {10, "b"}}).duration(0, 60), 0.1);
    EXPECT_DOUBLE_EQ(l.duration(2, 20), 0.1);
    EXPECT_EQ(l.duration(-1, 60), 0);
    EXPECT_EQ(l.duration(3, 60), 0);
}

TEST(LRCBestMatch, ClosestWithinFourSeconds) {
    using C = LRC::Candidate;
    EXPECT_EQ(LRC::bestMatch({C{203, "A"}, C{199, "B"}}, 200), "B");
    EXPECT_EQ(LRC::bestMatch({C{205, "A"}}, 200), std::nullopt);
    // Both are 2 seconds off, so the earlier candidate is kept.
    EXPECT_EQ(LRC::bestMatch({C{198, "A"}, C{202, "B"}}, 200), "A");
    // Candidates with missing or empty lyrics are passed over, even at the exact length.
    EXPECT_EQ(LRC::bestMatch({C{200, std::nullopt}, C{200, ""}, C{203, "C"}}, 200), "C");
    // With a length of 0 the four second limit does not apply and the shortest candidate is taken.
    EXPECT_EQ(LRC::bestMatch({C{240, "long"}, C{100, "short"}, C{150, "mid"}}, 0), "short");
    EXPECT_EQ(LRC::bestMatch({}, 200), std::nullopt);
}

TEST(LRCSearchTitle, DropsEditionAndFeatureNotes) {
    // The words are found inside longer ones too, so "(Alive)" goes because it contains "live". A
    // bracket or dash part without such a word stays.
    const std::pair<const char*, const char*> cases[] = {
        {"Song (Remastered 2011)", "Song"},
        {"Song [Live]", "Song"},
        {"Song (feat. Someone)", "Song"},
        {"Song (From the Film)", "Song"},
        {"Song - 2011 Remaster", "Song"},
        {"Song - Mono Version", "Song"},
        {"Song (Alive)", "Song"},
        {"Song (Acoustic)", "Song (Acoustic)"},
        {"  Song  ", "Song"},
        {"Song - Part Two", "Song - Part Two"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(LRC::searchTitle(in), out) << in;
}
