/*
 * Pins down how written text is turned into words for reading aloud. Most tests are tables of
 * input and expected output run through normalize(), so they also show how the rules for money,
 * signs, times and units combine within one sentence. The remaining tests call the number helpers
 * directly, including the limits of 64-bit integers, where a mistake would read out a wrong
 * figure. The helpers are used without any setup or order of calls.
 */
#include "QuorvelKit/Voice/SpokenText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace QuorvelKit;

namespace {

using Case = std::pair<std::string, std::string>;

// EXPECT_EQ does not stop the loop, so one run reports each failing row, and the printed input
// tells the rows apart.
void expectAll(const std::vector<Case>& cases) {
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SpokenText::normalize(in), out) << "input: " << in;
}

} // namespace

TEST(SpokenText, MoneyBecomesUnitsAndSubUnits) {
    // Decimals are read in two ways. With a scale letter they belong to the number, so "$1.5k" is
    // "one point five thousand". Without one they are sub-units filled up to two digits, so "£1.5"
    // is fifty pence and "£2.01" a single penny. Zero sub-units are left out, but zero whole units
    // are spoken.
    expectAll({
        {"Revenue today · $1,234.50",
         "Revenue today, one thousand two hundred and thirty-four dollars and fifty cents"},
        {"$1.5k", "one point five thousand dollars"},
        {"$1k", "one thousand dollars"},
        {"€2m", "two million euros"},
        {"£1.5", "one pound and fifty pence"},
        {"£2.01", "two pounds and one penny"},
        {"$0.99", "zero dollars and ninety-nine cents"},
        {"$3.00", "three dollars"},
        {"$1", "one dollar"},
        {"$1,234,567",
         "one million two hundred and thirty-four thousand five hundred and sixty-seven dollars"},
    });
}

TEST(SpokenText, SignsPercentagesAndSeparators) {
    // A hyphen counts as a minus in front of a number, not between two digits, so "2-3" stays a
    // range. The typographic minus sign works like the hyphen. "&" becomes "and" only when it
    // stands apart, which keeps "R&D" whole, and "VS" in capitals is left alone.
    expectAll({
        {"Sales are up +12.5% vs last week", "Sales are up plus twelve point five percent versus last week"},
        {"Low of -3°", "Low of minus three degrees"},
        {"Down −4%", "Down minus four percent"},
        {"2-3 days", "two-three days"},
        {"v1.2-3", "vone point two-three"},
        {"A → B", "A to B"},
        {"R & D", "R and D"},
        {"R&D", "R&D"},
        {"Apple VS Google", "Apple VS Google"},
        {"a vs. b", "a versus b"},
        {"It’s done — finally | ok", "It's done, finally, ok"},
    });
}

TEST(SpokenText, ClockTimes) {
    // Answers carry times as the en_US short format writes them: a narrow
    // no-break space (U+202F) before AM/PM.
    expectAll({
        {"Your next meeting is at 17:00.", "Your next meeting is at five P.M."},
        {"at 9:05am", "at nine oh five A.M."},
        {"at 9:05\u202FAM", "at nine oh five A.M."},
        {"at 2:30\u202FPM.", "at two thirty P.M."},
        {"12:00 am", "twelve A.M."},
        {"5pm", "five P.M."},
        {"at 5 p.m. sharp", "at five P.M. sharp"},
        {"00:30", "twelve thirty A.M."},
        {"13:15", "one fifteen P.M."},
        {"12:10", "twelve ten P.M."},
    });
}

TEST(SpokenText, UnitsOrdinalsAndWholeNumbers) {
    // The singular needs a written "1": "1.0 km" is plural. An abbreviation must be a whole word,
    // so "3 men" is not read as a unit. Only the last word of an ordinal changes, as in "one
    // hundred and fifth". Runs of spaces collapse and the ends are trimmed, but a line break
    // survives.
    expectAll({
        {"It's 20°C and 3 km away", "It's twenty degrees and three kilometres away"},
        {"1 km", "one kilometre"},
        {"1.0 km", "one point zero kilometres"},
        {"2.5 GB", "two point five gigabytes"},
        {"45 min", "forty-five minutes"},
        {"5 ml", "five millilitres"},
        {"3 mm", "three millimetres"},
        {"60 km/h", "sixty kilometres per hour"},
        {"70°F", "seventy degrees Fahrenheit"},
        {"3 men", "three men"},
        {"the 21st", "the twenty-first"},
        {"3rd", "third"},
        {"12th", "twelfth"},
        {"30th", "thirtieth"},
        {"105th", "one hundred and fifth"},
        {"2024", "two thousand and twenty-four"},
        {"1005", "one thousand and five"},
        {"115", "one hundred and fifteen"},
        {"007", "seven"},
        {"line one\nline  two", "line one\nline two"},
        {"  spaced  out  ", "spaced out"},
    });
}

TEST(SpokenText, DigitsPastSixtyFourBitsSaturate) {
    const std::string max = SpokenText::words(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(SpokenText::normalize("99999999999999999999999"), max);
    // The largest value itself reads the same as a saturated one, so a caller cannot tell the two
    // apart.
    EXPECT_EQ(SpokenText::normalize("9223372036854775807"), max);
    // Figures whose value wraps past 2^64 (to 4, to 0, to 2^63) must not
    // read as the small number left after the wrap.
    for (const std::string digits :
         {"9223372036854775808", "18446744073709551615", "18446744073709551616", "18446744073709551620",
          "27670116110564327424", "100000000000000000000"}) {
        EXPECT_EQ(SpokenText::readInteger(digits), std::numeric_limits<std::int64_t>::max()) << digits;
        EXPECT_EQ(SpokenText::normalize(digits), max) << digits;
    }
    // One below the maximum must come back exact, which shows that saturation does not start too
    // early.
    EXPECT_EQ(SpokenText::readInteger("9223372036854775806"), std::numeric_limits<std::int64_t>::max() - 1);
}

TEST(SpokenText, Words) {
    // Billion is the largest scale word, so larger amounts are counted in billions:
    // 2,000,000,000,000 is "two thousand billion". A final group below one hundred is joined with
    // "and", as in "one million and one".
    const std::vector<std::pair<std::int64_t, std::string>> cases{
        {0, "zero"},
        {-7, "minus seven"},
        {40, "forty"},
        {99, "ninety-nine"},
        {100, "one hundred"},
        {1'000'001, "one million and one"},
        {1'234'000'000, "one billion two hundred and thirty-four million"},
        {2'000'000'000'000, "two thousand billion"},
    };
    for (const auto& [n, w] : cases)
        EXPECT_EQ(SpokenText::words(n), w) << n;
    // The minimum has no positive counterpart in 64 bits, so plain negation would overflow. Its
    // count of billions is 9,223,372,036, which is itself read with "billion" and "million", and
    // its last three digits are 808.
    const std::string min = SpokenText::words(std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(min.starts_with("minus nine billion two hundred and twenty-three million")) << min;
    EXPECT_TRUE(min.ends_with("eight hundred and eight")) << min;
}

TEST(SpokenText, OrdinalsNumbersAndClocks) {
    const std::vector<std::pair<std::int64_t, std::string>> ordinals{
        {0, "zeroth"},
        {1, "first"},
        {4, "fourth"},
        {11, "eleventh"},
        {20, "twentieth"},
        {44, "forty-fourth"},
        {90, "ninetieth"},
        {100, "one hundredth"},
        {2000, "two thousandth"},
        {101, "one hundred and first"},
        {1120, "one thousand one hundred and twentieth"},
    };
    for (const auto& [n, w] : ordinals)
        EXPECT_EQ(SpokenText::ordinalWord(n), w) << n;
    // Digits after the point are read one by one, so the zero in "12.05" is heard.
    EXPECT_EQ(SpokenText::numberWords("12.05"), "twelve point zero five");
    EXPECT_EQ(SpokenText::numberWords("7"), "seven");
    // The hour is folded to the twelve-hour clock, 17 to five and 0 to twelve, while the half of
    // the day is passed in by the caller.
    EXPECT_EQ(SpokenText::clockWords(17, 5, "P.M."), "five oh five P.M.");
    EXPECT_EQ(SpokenText::clockWords(0, 30, "A.M."), "twelve thirty A.M.");
}
