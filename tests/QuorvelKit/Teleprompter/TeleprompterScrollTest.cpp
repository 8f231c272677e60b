/*
 * Pins down how a teleprompter's scroll position follows from a run record and a clock reading,
 * with no ticking state. A run holds a base offset, its start time, a playing flag, the two
 * heights and a speed; offset, progress and time left are all derived from it. The remaining tests
 * cover the bounds on stored settings, the word count behind the screen-time estimate, the labels
 * and the step buttons. Stored values may lie far outside the usable range, so the limits are
 * checked where the values are used.
 */
#include "QuorvelKit/Teleprompter/TeleprompterScroll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace QuorvelKit;
namespace T = QuorvelKit::TeleprompterScroll;

namespace {
// A fixed start instant keeps every expected offset independent of the real clock.
const Date t0 = Date::fromUnix(1'700'000'000);
T::Run playing(double base, double content, double viewport, double speed = 1) {
    return T::Run{base, t0, true, content, viewport, speed};
}
} // namespace

TEST(TeleprompterScroll, OffsetFollowsTheClockAndStopsAtTheEnd) {
    // 1000 points of text in a 200-point viewport: the end is 940.
    const auto run = playing(100, 1000, 200, 1.5);
    // The end lies 60 points short of the content height, which is 0.3 of the 200-point viewport:
    // 1000 - 60 = 940.
    EXPECT_DOUBLE_EQ(T::endOffset(run), 940);
    EXPECT_DOUBLE_EQ(T::offsetAt(run, t0), 100);
    // Speed 1 means 26 points per second, so two seconds at 1.5 add 78 points to the base of 100.
    EXPECT_DOUBLE_EQ(T::offsetAt(run, t0.adding(2)), 100 + 2 * 26 * 1.5);
    EXPECT_DOUBLE_EQ(T::offsetAt(run, t0.adding(-5)), 100); // the clock went back
    EXPECT_DOUBLE_EQ(T::offsetAt(run, t0.adding(1e6)), 940);
    // Paused: the base offset, whatever the time.
    auto paused = run;
    paused.playing = false;
    EXPECT_DOUBLE_EQ(T::offsetAt(paused, t0.adding(50)), 100);
    // A run that starts beyond the end (the text shrank) stays put.
    EXPECT_DOUBLE_EQ(T::offsetAt(playing(2000, 1000, 200), t0.adding(10)), 2000);
    // With the offset already past the end the distance left is negative, so the interval falls
    // back to a small positive 0.05.
    EXPECT_DOUBLE_EQ(T::endInterval(playing(2000, 1000, 200)), 0.05);
    // The distance left is 940 - 100 = 840 points, covered at 39 points per second, about 21.5
    // seconds.
    EXPECT_DOUBLE_EQ(T::endInterval(run), 840 / (1.5 * 26));
}

TEST(TeleprompterScroll, Progress) {
    EXPECT_DOUBLE_EQ(T::progressAt(playing(0, 1000, 200), t0), 0);
    // Progress is the offset divided by the end offset, here 470 / 940.
    EXPECT_DOUBLE_EQ(T::progressAt(playing(470, 1000, 200), t0), 0.5);
    EXPECT_DOUBLE_EQ(T::progressAt(playing(0, 1000, 200), t0.adding(1e4)), 1);
    // Text shorter than the space above the reading line: no progress.
    EXPECT_DOUBLE_EQ(T::progressAt(playing(0, 50, 200), t0.adding(10)), 0);
    // Exactly 60 points of text puts the end at 0, so this row guards the division by a zero end
    // offset.
    EXPECT_DOUBLE_EQ(T::progressAt(playing(0, 60, 200), t0.adding(10)), 0);
    EXPECT_DOUBLE_EQ(T::endOffset(playing(0, 50, 200)), 0);
}

TEST(TeleprompterScroll, StoredValuesAndTheirBounds) {
    EXPECT_EQ(T::readSpeed(std::nullopt), 1);
    // Zero, negative and not-a-number speeds count as unset and read as 1, while 5 is kept
    // although the buttons stop at 3.
    EXPECT_EQ(T::readSpeed(0.0), 1);
    EXPECT_EQ(T::readSpeed(-2.0), 1);
    EXPECT_EQ(T::readSpeed(5.0), 5);
    EXPECT_EQ(T::readSpeed(std::nan("")), 1);
    EXPECT_EQ(T::readFontSize(0.0), 26);
    EXPECT_EQ(T::readFontSize(1e9), 1e9);
    // Kept as stored, bounded where used: a tiny speed never gives an
    // endless timer, a huge size never a huge layout.
    const auto slow = playing(0, 1e7, 200, 1e-300);
    EXPECT_TRUE(std::isfinite(T::endInterval(slow)));
    // The speed is held to at least 0.01 here, which limits the wait to about 38.5 million
    // seconds.
    EXPECT_LE(T::endInterval(slow), 1e7 / (0.01 * 26));
    EXPECT_EQ(T::layoutFontSize(1e9), T::kLayoutFontCeiling);
    EXPECT_EQ(T::layoutFontSize(26), 26);
    // The estimate uses the same floor: 5000 words take about 36.23 minutes at speed 1, hence 3623
    // at 0.01.
    EXPECT_EQ(T::estimateText(5000, 1e-300), "About 3623 min on screen");
    EXPECT_EQ(T::fontSizeLabel(1e9, true), "1000000000 pt");
}

TEST(TeleprompterScroll, WordCount) {
    struct Case {
        const char* script;
        std::size_t words;
    };
    // Any run of white space separates words, and leading or trailing space adds none.
    const Case cases[] = {
        {"", 0},
        {"  \n\n \t ", 0},
        {"hello", 1},
        {"  hello \n\n  world  ", 2},
        {"one\u2028two\u00A0three\u3000four", 4}, // Unicode line separator and spaces
        {"naïve café, déjà-vu", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(T::wordCount(c.script), c.words) << c.script;
}

TEST(TeleprompterScroll, LabelsAndEstimate) {
    const std::pair<double, const char*> speeds[] = {
        {1, "1×"}, {1.5, "1.5×"}, {0.25, "0.25×"}, {10, "10×"}, {2.5, "2.5×"}, {2, "2×"}, {1.1, "1.1×"}};
    for (auto [speed, label] : speeds)
        EXPECT_EQ(T::speedLabel(speed), label);
    struct Case {
        std::size_t words;
        double speed;
        const char* text;
    };
    // The rows fit 2.3 words per second: 136 words give 59.1 s, while 137 give 59.6 s, which
    // rounds to 60 and switches to minutes. One word would round to 0 and is shown as 1 s.
    const Case cases[] = {
        {0, 1, "Add a script to start"},     {1, 1, "About 1 s on screen"},
        {1, 3, "About 1 s on screen"},       {136, 1, "About 59 s on screen"},
        {137, 1, "About 1 min on screen"},   {207, 1, "About 2 min on screen"},
        {5000, 1, "About 36 min on screen"}, {5000, 3, "About 12 min on screen"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(T::estimateText(c.words, c.speed), c.text) << c.words;
    EXPECT_EQ(T::fontSizeLabel(26, true), "26 pt");
    // The fraction is cut off, not rounded: 26.9 shows as 26.
    EXPECT_EQ(T::fontSizeLabel(26.9, false), "26");
}

TEST(TeleprompterScroll, Steps) {
    struct Case {
        double from, delta, to;
    };
    // A step is added first, then snapped to quarters and held within 0.25 to 3: 1.1 + 0.25 = 1.35
    // snaps to 1.25, and 5 - 0.25 = 4.75 comes down to 3.
    const Case speeds[] = {{1, 0.25, 1.25}, {1.1, 0.25, 1.25}, {0.25, -0.25, 0.25}, {3, 0.25, 3},
                           {5, 0.25, 3},    {5, -0.25, 3},     {0.3, -0.25, 0.25},  {1e300, 0.25, 3}};
    for (const Case& c : speeds)
        EXPECT_DOUBLE_EQ(T::steppedSpeed(c.from, c.delta), c.to) << c.from;
    // Sizes stay within 14 to 44, so 15 - 2 = 13 becomes 14.
    const Case sizes[] = {{26, 2, 28}, {14, -2, 14}, {44, 2, 44}, {1e9, -2, 44}, {15, -2, 14}};
    for (const Case& c : sizes)
        EXPECT_DOUBLE_EQ(T::steppedFontSize(c.from, c.delta), c.to) << c.from;
    EXPECT_FALSE(T::canDecreaseSpeed(0.25));
    EXPECT_TRUE(T::canIncreaseSpeed(2.75));
    EXPECT_FALSE(T::canIncreaseSpeed(3));
    EXPECT_FALSE(T::canDecreaseFontSize(14));
    EXPECT_FALSE(T::canIncreaseFontSize(44));
}
