#pragma once
// The teleprompter's arithmetic. The scroll position is a function of the
// clock: a run keeps the offset it started from and the moment it started,
// and the stage asks for the offset at the time of each frame it draws.
// Also the words of a script, the reading-time line, the speed label and
// the steps of the speed and text-size controls.
#include "QuorvelKit/Base/Calendar.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit::TeleprompterScroll {

// Points a second at speed 1.
inline constexpr double kPointsPerSecond = 26;
// The text's top edge starts at this fraction of the viewport's height.
inline constexpr double kReadingLine = 0.3;
// The end timer never fires sooner than this.
inline constexpr double kMinimumEndInterval = 0.05;

inline constexpr double kDefaultSpeed = 1;
inline constexpr double kDefaultFontSize = 26;
inline constexpr double kMinSpeed = 0.25, kMaxSpeed = 3, kSpeedStep = 0.25;
inline constexpr double kMinFontSize = 14, kMaxFontSize = 44, kFontSizeStep = 2;

// Values read from the settings file are kept as stored (the controls snap
// them back into range on the first step), but layout and timing use them
// only within these bounds, so a hand-edited value can neither hang the
// stage nor make the end timer or the estimate overflow.
inline constexpr double kTimingSpeedFloor = 0.01, kTimingSpeedCeiling = 100;
inline constexpr double kLayoutFontFloor = 6, kLayoutFontCeiling = 160;

struct Run {
    double baseOffset = 0;
    Date playStart;
    bool playing = false;
    double contentHeight = 0;
    double viewportHeight = 0;
    double speed = kDefaultSpeed;
};

// Stored values as read: missing, not a number or not above 0 gives the default.
double readSpeed(std::optional<double> stored);
double readFontSize(std::optional<double> stored);
// The speed the clock arithmetic uses, and the size the stage lays out at.
double timingSpeed(double speed);
double layoutFontSize(double fontSize);

// max(0, contentHeight − 0.3 × viewportHeight).
double endOffset(const Run& run);
// The offset at `t`: baseOffset while paused; while playing it moves at
// 26 × speed points a second (a clock that went back counts as no time)
// and stops at the end, or where it started when that lies beyond the end.
double offsetAt(const Run& run, Date t);
// 0 … 1 of the way to the end; 0 while the text is shorter than the
// space above the reading line.
double progressAt(const Run& run, Date t);
// Seconds from the run's base offset to the end at its speed, at least 0.05.
double endInterval(const Run& run);

// Words: pieces between Unicode white space (line breaks included).
std::size_t wordCount(std::string_view script);
// "1×", "1.5×", "0.25×": two decimals without trailing zeros.
std::string speedLabel(double speed);
// "Add a script to start", "About 59 s on screen", "About 2 min on screen".
std::string estimateText(std::size_t words, double speed);
// "26" (stage) or "26 pt" (editor): the whole number, fraction cut off.
std::string fontSizeLabel(double fontSize, bool withUnit);

// One step of the controls, snapped and clamped to their ranges.
double steppedSpeed(double speed, double delta);
double steppedFontSize(double fontSize, double delta);
bool canDecreaseSpeed(double speed);
bool canIncreaseSpeed(double speed);
bool canDecreaseFontSize(double fontSize);
bool canIncreaseFontSize(double fontSize);

} // namespace QuorvelKit::TeleprompterScroll
