#pragma once
// Shared by the voice tests: readable intents in failure messages, and the
// context most cases are read against (a Wednesday, 10:00 UTC).
#include "QuorvelKit/Voice/VoiceIntent.h"
#include "QuorvelKit/Voice/VoiceParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace QuorvelKit {
inline void PrintTo(const VoiceIntent& intent, std::ostream* os) { *os << describe(intent); }
} // namespace QuorvelKit

namespace VoiceTest {

using namespace QuorvelKit;

// Wall-clock time in the calendar's zone.
inline Date at(const Calendar& calendar, int year, int month, int day, int hour, int minute = 0) {
    return *calendar.date(DateComponents{year, month, day, hour, minute, 0, 0});
}

// Wednesday 12 March 2025, 10:00 UTC.
inline Date wednesday10() { return at(Calendar("UTC"), 2025, 3, 12, 10); }

inline VoiceParseContext context(std::vector<std::string> stocks = {},
                                 std::optional<VoiceIntent> previous = std::nullopt) {
    return VoiceParseContext{wednesday10(), Calendar("UTC"), std::move(stocks), std::move(previous)};
}

inline std::string show(const std::optional<VoiceIntent>& intent) {
    return intent ? describe(*intent) : std::string("nil");
}

} // namespace VoiceTest
