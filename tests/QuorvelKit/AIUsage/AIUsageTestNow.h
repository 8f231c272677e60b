#pragma once
// The moment the AI usage tests call now.
#include "QuorvelKit/Base/Calendar.h"

namespace AIUsageTest {

inline constexpr QuorvelKit::Date kNow =
    QuorvelKit::Date::fromUnix(1'741'600'000); // 2025-03-10 09:46:40 UTC, a Monday

} // namespace AIUsageTest
