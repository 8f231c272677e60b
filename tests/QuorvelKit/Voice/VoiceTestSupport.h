#pragma once
// Shared by the voice tests: readable intents in failure messages, and the
// context most cases are read against (a Wednesday, 10:00 UTC).
#include "QuorvelKit/Voice/VoiceIntent.h"
#include "QuorvelKit/Voice/VoiceParser.h"
#include "tests/support/TestTimes.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {
inline void PrintTo(const VoiceIntent& intent, std::ostream* os) {
    *os << describe(intent);
}
} // namespace QuorvelKit

namespace VoiceTest {

using namespace QuorvelKit;

// Wall-clock time in the calendar's zone.
using QuorvelTest::at;

// Wednesday 12 March 2025, 10:00 UTC.
inline Date wednesday10() {
    return at(Calendar("UTC"), 2025, 3, 12, 10);
}

inline VoiceParseContext context(std::vector<std::string> stocks = {},
                                 std::optional<VoiceIntent> previous = std::nullopt) {
    return VoiceParseContext{wednesday10(), Calendar("UTC"), std::move(stocks), std::move(previous)};
}

inline std::string show(const std::optional<VoiceIntent>& intent) {
    return intent ? describe(*intent) : std::string("nil");
}

// One line of a parsing table: what is said, and the intent it must give
// (none when the parser must leave it to another).
struct IntentRow {
    const char* text;
    std::optional<VoiceIntent> expected;
};

using IntentParser = std::function<std::optional<VoiceIntent>(std::string_view)>;

// Reads every row with `parse`; a failure names the words and what they gave.
template <class Rows> void expectIntents(const IntentParser& parse, const Rows& rows) {
    for (const IntentRow& row : rows) {
        const auto intent = parse(row.text);
        EXPECT_EQ(intent, row.expected) << row.text << " → " << show(intent);
    }
}

inline void expectIntents(const IntentParser& parse, std::initializer_list<IntentRow> rows) {
    expectIntents<std::initializer_list<IntentRow>>(parse, rows);
}

} // namespace VoiceTest
