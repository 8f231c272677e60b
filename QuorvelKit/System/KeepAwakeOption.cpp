/*
 * Turns a Keep Awake choice into its raw key, its title, its length in seconds and the messages
 * built from them. A start time goes through endsAt(), which adds duration(), and status() later
 * compares that end with the current time. No state is kept; callers pass both times in.
 */
#include "QuorvelKit/System/KeepAwakeOption.h"
#include "QuorvelKit/Agents/AILimitText.h"

namespace QuorvelKit {

std::string_view KeepAwakeText::rawValue(KeepAwakeOption option) {
    switch (option) {
    case KeepAwakeOption::thirtyMinutes:
        return "thirtyMinutes";
    case KeepAwakeOption::oneHour:
        return "oneHour";
    case KeepAwakeOption::twoHours:
        return "twoHours";
    case KeepAwakeOption::untilOff:
        return "untilOff";
    }
    return "untilOff";
}

std::optional<KeepAwakeOption> KeepAwakeText::option(std::string_view raw) {
    // Searches the array that lists the choices, so one missing from it would have a raw value
    // that never reads back.
    for (const auto o : kAllKeepAwakeOptions)
        if (rawValue(o) == raw) return o;
    return std::nullopt;
}

std::string KeepAwakeText::title(KeepAwakeOption option) {
    switch (option) {
    case KeepAwakeOption::thirtyMinutes:
        return "30 minutes";
    case KeepAwakeOption::oneHour:
        return "1 hour";
    case KeepAwakeOption::twoHours:
        return "2 hours";
    case KeepAwakeOption::untilOff:
        return "Until turned off";
    }
    return {};
}

std::optional<double> KeepAwakeText::duration(KeepAwakeOption option) {
    switch (option) {
    case KeepAwakeOption::thirtyMinutes:
        return 1800;
    case KeepAwakeOption::oneHour:
        return 3600;
    case KeepAwakeOption::twoHours:
        return 7200;
    case KeepAwakeOption::untilOff:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Date> KeepAwakeText::endsAt(KeepAwakeOption option, Date from) {
    const auto d = duration(option);
    // untilOff has no length and so no end, which status() shows as "On".
    if (!d) return std::nullopt;
    return from.adding(*d);
}

std::string KeepAwakeText::started(KeepAwakeOption option) {
    if (option == KeepAwakeOption::untilOff) return "Awake until turned off";
    return "Awake for " + title(option);
}

std::string KeepAwakeText::status(std::optional<Date> endsAt, Date now) {
    if (!endsAt) return "On";
    const double remaining = endsAt->secondsSince(now);
    // An end exactly at now leaves 0 seconds and already reads "Off".
    if (remaining > 0) return AILimitText::duration(remaining) + " left";
    return "Off";
}

} // namespace QuorvelKit
