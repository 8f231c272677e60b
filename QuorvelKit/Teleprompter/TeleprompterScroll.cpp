/*
 * Turns a script and a run's start into what the teleprompter draws: an offset, a progress
 * fraction, the time left and the texts of its controls. Nothing accumulates between frames,
 * because offsetAt computes the position from the run and the given moment, and progressAt builds
 * on it. Stored speeds pass through timingSpeed before they reach a multiplication or a division
 * by time, which keeps those results finite and the divisors above zero.
 */
#include "QuorvelKit/Teleprompter/TeleprompterScroll.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace QuorvelKit::TeleprompterScroll {

namespace {

// Callers pass values that are already whole, so zero decimals loses nothing. The largest double
// has 309 digits in fixed notation, so 400 characters always suffice and the result code needs no
// test.
std::string wholeNumber(double value) {
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 0);
    return std::string(buffer.data(), result.ptr);
}

} // namespace

double readSpeed(std::optional<double> stored) {
    // The negated comparison is only reached by finite values; zero and negatives fall back to the
    // default, while a large value such as 500 is returned as stored.
    if (!stored || !std::isfinite(*stored) || !(*stored > 0)) return kDefaultSpeed;
    return *stored;
}

double readFontSize(std::optional<double> stored) {
    if (!stored || !std::isfinite(*stored) || !(*stored > 0)) return kDefaultFontSize;
    return *stored;
}

double timingSpeed(double speed) {
    // Tested before the clamp, because std::clamp would let NaN through. Infinity also gives the
    // default here, not the ceiling.
    if (!std::isfinite(speed)) return kDefaultSpeed;
    return std::clamp(speed, kTimingSpeedFloor, kTimingSpeedCeiling);
}

double layoutFontSize(double fontSize) {
    if (!std::isfinite(fontSize)) return kDefaultFontSize;
    return std::clamp(fontSize, kLayoutFontFloor, kLayoutFontCeiling);
}

double endOffset(const Run& run) {
    // A text 1000 high in a viewport of 600 ends at 1000 − 180 = 820.
    return std::max(0.0, run.contentHeight - kReadingLine * run.viewportHeight);
}

double offsetAt(const Run& run, Date t) {
    if (!run.playing) return run.baseOffset;
    const double elapsed = std::max(0.0, t.secondsSince(run.playStart));
    const double travelled = elapsed * kPointsPerSecond * timingSpeed(run.speed);
    // If the text shrank and the base now lies past the end, say 900 against 820, the cap is 900,
    // so playing holds still and does not jump backwards.
    const double cap = std::max(run.baseOffset, endOffset(run));
    return std::min(run.baseOffset + travelled, cap);
}

double progressAt(const Run& run, Date t) {
    // Written as a negation so that a NaN height also gives 0. The next test protects the
    // division.
    if (!(run.contentHeight > kReadingLine * run.viewportHeight)) return 0;
    const double end = endOffset(run);
    if (!(end > 0)) return 0;
    return std::clamp(offsetAt(run, t) / end, 0.0, 1.0);
}

double endInterval(const Run& run) {
    const double remaining = std::max(0.0, endOffset(run) - run.baseOffset);
    // With 820 points left at speed 1 this is 820 / 26, about 31.5 s. At the end nothing remains
    // and the minimum applies.
    return std::max(remaining / (timingSpeed(run.speed) * kPointsPerSecond), kMinimumEndInterval);
}

std::size_t wordCount(std::string_view script) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(script.data());
    const auto length = int64_t(script.size());
    std::size_t words = 0;
    bool inWord = false;
    int64_t i = 0;
    while (i < length) {
        // Walk in chunks ICU's 32-bit indices can address.
        const int32_t chunk = int32_t(std::min<int64_t>(length - i, INT32_MAX));
        // The index j restarts for each code point, and U8_NEXT moves it past that code point.
        // Ill-formed bytes give a negative c, which counts as part of a word.
        int32_t j = 0;
        UChar32 c;
        U8_NEXT(bytes + i, j, chunk, c);
        i += j;
        const bool space = c >= 0 && u_isUWhiteSpace(c);
        if (space) {
            inWord = false;
        } else if (!inWord) {
            // A word is counted at its first character, so the last one needs no white space after
            // it.
            inWord = true;
            ++words;
        }
    }
    return words;
}

std::string speedLabel(double speed) {
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), speed, std::chars_format::fixed, 2);
    std::string text =
        result.ec == std::errc() ? std::string(buffer.data(), result.ptr) : std::string("1.00");
    // Zeros are cut only after a decimal point: "1.50" becomes "1.5", and "2.00" loses its zeros
    // and then the point.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text + "×";
}

std::string estimateText(std::size_t words, double speed) {
    if (words == 0) return "Add a script to start";
    // Halves round away from zero, as std::round does.
    const double seconds = std::round(double(words) / (timingSpeed(speed) * 2.3));
    // At speed 1, 100 words take 100 / 2.3, rounded to 43 s. 150 words give 65 s, shown as 1 min;
    // one word rounds to 0 and is raised to 1 s.
    if (seconds > 59) return "About " + wholeNumber(std::round(seconds / 60)) + " min on screen";
    return "About " + wholeNumber(std::max(seconds, 1.0)) + " s on screen";
}

std::string fontSizeLabel(double fontSize, bool withUnit) {
    const double whole = std::isfinite(fontSize) ? std::trunc(fontSize) : kDefaultFontSize;
    std::string text = wholeNumber(whole);
    return withUnit ? text + " pt" : text;
}

double steppedSpeed(double speed, double delta) {
    // Snaps to quarters: 1.1 plus 0.25 is 1.35, times 4 is 5.4, rounded to 5, giving 1.25.
    const double stepped = std::round(4 * (speed + delta)) / 4;
    if (!std::isfinite(stepped)) return delta < 0 ? kMinSpeed : kMaxSpeed;
    return std::min(std::max(stepped, kMinSpeed), kMaxSpeed);
}

double steppedFontSize(double fontSize, double delta) {
    // No snapping to the step here: 15 plus 2 stays 17. Only the range is enforced.
    const double stepped = fontSize + delta;
    if (!std::isfinite(stepped)) return delta < 0 ? kMinFontSize : kMaxFontSize;
    return std::min(std::max(stepped, kMinFontSize), kMaxFontSize);
}

bool canDecreaseSpeed(double speed) {
    return speed > kMinSpeed;
}
bool canIncreaseSpeed(double speed) {
    return speed < kMaxSpeed;
}
bool canDecreaseFontSize(double fontSize) {
    return fontSize > kMinFontSize;
}
bool canIncreaseFontSize(double fontSize) {
    return fontSize < kMaxFontSize;
}

} // namespace QuorvelKit::TeleprompterScroll
