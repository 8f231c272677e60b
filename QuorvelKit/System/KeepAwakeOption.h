#pragma once
// The four Keep Awake choices and the texts the menu and the control show.
#include "QuorvelKit/Base/Calendar.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit {

enum class KeepAwakeOption { thirtyMinutes, oneHour, twoHours, untilOff };

inline constexpr std::array<KeepAwakeOption, 4> kAllKeepAwakeOptions{
    KeepAwakeOption::thirtyMinutes, KeepAwakeOption::oneHour, KeepAwakeOption::twoHours,
    KeepAwakeOption::untilOff};

struct KeepAwakeText {
    static std::string_view rawValue(KeepAwakeOption option);
    static std::optional<KeepAwakeOption> option(std::string_view rawValue); // exact match only
    static std::string title(KeepAwakeOption option);
    static std::optional<double> duration(KeepAwakeOption option); // seconds; none for untilOff
    static std::optional<Date> endsAt(KeepAwakeOption option, Date from);
    // "Awake for 2 hours", "Awake until turned off".
    static std::string started(KeepAwakeOption option);
    // "On" without an end, "1h 30m left" before it, "Off" once it has passed.
    static std::string status(std::optional<Date> endsAt, Date now);
};

} // namespace QuorvelKit
