/*
 * Checks the text layer the voice parser stands on. VoiceParser::normalize strips address,
 * politeness and punctuation, repairs misheard names and turns number words into digits;
 * digitsFromWords and the word classification behind it are also tried alone. The VoiceRegex tests
 * cover the matching underneath: groups, escaping, the time limit and the pattern cache.
 */
#include "QuorvelKit/Voice/VoiceParser.h"
#include "QuorvelKit/Voice/VoiceRegex.h"
#include "tests/QuorvelKit/Voice/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace QuorvelKit;

TEST(VoiceNormalize, CleansUtterances) {
    struct Row {
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        {"Hey Halvo, could you set a timer for twenty five minutes please?", "set a timer for 25 minutes"},
        {"Can you please tell me what's on my calendar", "what's on my calendar"},
        {"Halvo, I'd like to start a focus session", "start a focus session"},
        {"I'd like to know the weather", "I'd like to know the weather"},
        {"okay halvo thanks", "thanks"},
        {"Remind me at 5 p.m. to call Mom", "Remind me at 5 pm to call Mom"},
        {"wake me at 7AM", "wake me at 7 Am"}, // the letter keeps its case
        {"at 5 P.M", "at 5 Pm"},
        {"is cloud code done", "is Claude code done"},
        {"did my cloud backup finish", "did my cloud backup finish"},
        {"how are my clawed limits", "how are my Claude limits"},
        {"is claude cove finished", "is Claude Code finished"},
        {"what is code x doing", "what is Codex doing"},
        {"open quor vel settings", "open Quorvel settings"},
        {"1,500 steps", "1500 steps"},
        {"1,234,567", "1234 567"},
        {"convert 2.5 kilos", "convert 2.5 kilos"},
        {"it\xE2\x80\x99s five o'clock", "it's 5"},
        {"say \xE2\x80\x9Chello\xE2\x80\x9D; now!", "say hello now"},
        {"um so", "so"},
        {"", ""},
        {" ?!.,;", ""},
        {"next track please", "next track"},
        {"please", "please"},
        {"play it for me", "play it"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VoiceParser::normalize(row.in), row.out) << "input: " << row.in;
}

TEST(VoiceNormalize, NumberWordsBecomeDigits) {
    struct Row {
        const char* in;
        const char* out;
    };
    // "Hundred" multiplies what came before and later words are added: three hundred twenty is 3 *
    // 100 + 20 = 320. Words that cannot extend a number start a new one, hence "20 20" and "1 2
    // 3". An "and" with no number after it is given back as text. "One" stays a word where it
    // stands for a thing, as in "which one", but is a digit in "one timer".
    const Row rows[] = {
        {"one hundred and five", "105"},
        {"three hundred twenty", "320"},
        {"twenty-five", "25"},
        {"Twenty Five", "25"},
        {"two thousand", "2 thousand"},
        {"one two three", "1 2 3"},
        {"twenty twenty", "20 20"},
        {"nineteen eighty four", "19 84"},
        {"the next one", "the next one"},
        {"which one", "which one"},
        {"set one timer", "set 1 timer"},
        {"a hundred", "a hundred"},
        {"one hundred and twenty-five", "100 and 25"},
        {"five hundred and", "500 and"},
        {"zero", "0"},
        {"  spaced   out  ", "spaced out"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VoiceParser::digitsFromWords(row.in), row.out) << "input: " << row.in;
}

TEST(VoiceNormalize, NumberRunsSaturateInsteadOfOverflowing) {
    std::string words = "nine";
    // Multiplied out this would be 9 * 100^40, far beyond 64 bits.
    for (int i = 0; i < 40; ++i)
        words += " hundred";
    // This is 2^63 - 1, the largest signed 64-bit value.
    EXPECT_EQ(VoiceParser::digitsFromWords(words), "9223372036854775807");
    // The addition has to saturate as well: five more on top of the maximum must not wrap to a
    // negative number.
    EXPECT_EQ(VoiceParser::digitsFromWords(words + " and five"), "9223372036854775807");
}

TEST(VoiceNormalize, NumberWordClassification) {
    EXPECT_EQ(VoiceParser::numberValue("Nineteen"), 19);
    EXPECT_EQ(VoiceParser::numberValue("ninety"), 90);
    // "Hundred" has no value of its own because it only multiplies, yet it is a number word. Code
    // that needs a value therefore cannot rely on isNumberWord alone.
    EXPECT_EQ(VoiceParser::numberValue("hundred"), std::nullopt);
    EXPECT_TRUE(VoiceParser::isNumberWord("hundred"));
    EXPECT_TRUE(VoiceParser::isNumberWord("thirty-one"));
    // Empty pieces between hyphens are ignored, which leaves "thirty" and "one".
    EXPECT_TRUE(VoiceParser::isNumberWord("-thirty--one-"));
    // The tens have to come before the unit, and a third piece, as in the next line, is too many.
    EXPECT_FALSE(VoiceParser::isNumberWord("one-thirty"));
    EXPECT_FALSE(VoiceParser::isNumberWord("twenty-five-six"));
    // Agrees with "two thousand" becoming "2 thousand" above.
    EXPECT_FALSE(VoiceParser::isNumberWord("thousand"));
    EXPECT_FALSE(VoiceParser::isNumberWord("a"));
}

TEST(VoiceNormalize, LongUtterancesAreCapped) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "\xC3\xA9"; // é, two bytes each
    const std::string out = VoiceParser::normalize(text);
    // The limit counts characters and not bytes: each one kept here is two bytes long, so the size
    // is twice the limit.
    EXPECT_EQ(out.size(), VoiceParser::kMaxUtteranceLength * 2);
    // Invalid UTF-8 reads as replacement characters and never splits.
    EXPECT_EQ(VoiceParser::normalize("ok \xFF\xFE"), "ok \xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(VoiceRegex, FirstMatchGivesEveryGroup) {
    const auto m = VoiceParser::firstMatch("(a)|(b)", "xBy");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->size(), 3u);
    // The pattern is lower case, but the match ignores case and returns the letter as it stands in
    // the subject.
    EXPECT_EQ((*m)[0], "B");
    // A group that took no part is empty, which differs from a group that matched an empty string.
    EXPECT_EQ((*m)[1], std::nullopt);
    EXPECT_EQ((*m)[2], "B");
    EXPECT_FALSE(VoiceParser::firstMatch("(a)", "xyz"));
    EXPECT_FALSE(VoiceParser::firstMatch("(unclosed", "unclosed")); // does not compile: no match
}

TEST(VoiceRegex, EscapeMakesEveryAsciiPunctuationLiteral) {
    struct Row {
        const char* literal;
        const char* escaped;
    };
    const Row rows[] = {
        {"m/s", "m\\/s"},
        {"fl oz", "fl\\ oz"},
        {"km/h", "km\\/h"},
        {"brk.b", "brk\\.b"},
        {"btc-usd", "btc\\-usd"},
        {"a+b*c?", "a\\+b\\*c\\?"},
        {"(x)[y]{z}", "\\(x\\)\\[y\\]\\{z\\}"},
        {"^$|\\", "\\^\\$\\|\\\\"},
        {"#&~'\"", "\\#\\&\\~\\'\\\""},
        {"\xC2\xB0"
         "c",
         "\xC2\xB0"
         "c"},                      // non-ASCII stays
        {"abcXYZ019", "abcXYZ019"}, // a backslash before these would change their meaning
    };
    for (const Row& row : rows) {
        EXPECT_EQ(VoiceRegex::escape(row.literal), row.escaped) << row.literal;
        // The escaped form matches the literal exactly and nothing looser.
        const std::string pattern = "^" + VoiceRegex::escape(row.literal) + "$";
        EXPECT_TRUE(VoiceRegex::contains(pattern, row.literal)) << row.literal;
    }
    // Unescaped, the dot would accept the x, and "a+" in the next line would accept "aa".
    EXPECT_FALSE(VoiceRegex::contains("^" + VoiceRegex::escape("brk.b") + "$", "brkxb"));
    EXPECT_FALSE(VoiceRegex::contains("^" + VoiceRegex::escape("a+") + "$", "aa"));
}

TEST(VoiceRegex, RunawayMatchesStopAtTheTimeLimit) {
    // Catastrophic backtracking on a long subject: gives up as no match.
    const std::string subject(5000, 'a');
    // The nested repeats can split the letters in a number of ways that doubles with each one, and
    // the final b makes every split fail.
    EXPECT_FALSE(VoiceRegex::contains("^(a+)+$", subject + "b"));
    // A replacement that finds nothing or gives up returns the subject unchanged, not a partial
    // result.
    EXPECT_EQ(VoiceRegex::replaceAll("(a+)+b", subject, "x"), subject);
}

TEST(VoiceRegex, PatternCacheCanBeSwitchedOff) {
    VoiceRegex::setPatternCacheEnabled(false);
    const auto off = VoiceParser::parse("set a timer for 10 minutes", VoiceTest::context());
    // The setting is shared by the whole process, so this also leaves the cache on for tests that
    // run later.
    VoiceRegex::setPatternCacheEnabled(true);
    const auto on = VoiceParser::parse("set a timer for 10 minutes", VoiceTest::context());
    EXPECT_EQ(off, on);
    EXPECT_EQ(on, VoiceIntent::startTimer(600));
}
