#pragma once
// What a spoken request means once understood: one value of a closed set of
// intents with small payloads, the tool each belongs to and what it does.
// Plain immutable values; any thread may build, copy and compare them.
#include "QuorvelKit/Agents/AgentEvent.h"
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Base/RawValue.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace QuorvelKit {

enum class VoiceIntentKind : std::uint8_t { read, action, confirm, control };

enum class VoicePeriod : std::uint8_t {
    today,
    yesterday,
    thisWeek,
    lastWeek,
    thisMonth,
    lastMonth,
    last30Days
};
enum class VoiceDay : std::uint8_t { today, tomorrow };
enum class VoiceSystemQuery : std::uint8_t { overview, battery, cpu, memory, disk };
enum class VoiceMediaCommand : std::uint8_t { play, pause, next, previous };
enum class VoiceWeatherFocus : std::uint8_t { general, rain, temperature };

inline constexpr std::array<VoicePeriod, 7> kVoicePeriods{
    VoicePeriod::today,     VoicePeriod::yesterday, VoicePeriod::thisWeek,  VoicePeriod::lastWeek,
    VoicePeriod::thisMonth, VoicePeriod::lastMonth, VoicePeriod::last30Days};
inline constexpr std::array<VoiceDay, 2> kVoiceDays{VoiceDay::today, VoiceDay::tomorrow};
inline constexpr std::array<VoiceSystemQuery, 5> kVoiceSystemQueries{
    VoiceSystemQuery::overview, VoiceSystemQuery::battery, VoiceSystemQuery::cpu, VoiceSystemQuery::memory,
    VoiceSystemQuery::disk};
inline constexpr std::array<VoiceMediaCommand, 4> kVoiceMediaCommands{
    VoiceMediaCommand::play, VoiceMediaCommand::pause, VoiceMediaCommand::next, VoiceMediaCommand::previous};
inline constexpr std::array<VoiceWeatherFocus, 3> kVoiceWeatherFoci{
    VoiceWeatherFocus::general, VoiceWeatherFocus::rain, VoiceWeatherFocus::temperature};

// Raw values equal the case names.
std::string_view raw(VoicePeriod value);
std::string_view raw(VoiceDay value);
std::string_view raw(VoiceSystemQuery value);
std::string_view raw(VoiceMediaCommand value);
std::string_view raw(VoiceWeatherFocus value);

template <> constexpr std::span<const VoicePeriod> allCases<VoicePeriod>() {
    return kVoicePeriods;
}
template <> constexpr std::span<const VoiceDay> allCases<VoiceDay>() {
    return kVoiceDays;
}
template <> constexpr std::span<const VoiceSystemQuery> allCases<VoiceSystemQuery>() {
    return kVoiceSystemQueries;
}
template <> constexpr std::span<const VoiceMediaCommand> allCases<VoiceMediaCommand>() {
    return kVoiceMediaCommands;
}
template <> constexpr std::span<const VoiceWeatherFocus> allCases<VoiceWeatherFocus>() {
    return kVoiceWeatherFoci;
}

// A spoken due time. hasTime is true when a time of day, a part of the day
// or a delay from now was said; false when only a day was named.
struct VoiceWhen {
    Date date;
    bool hasTime = false;
    friend bool operator==(const VoiceWhen&, const VoiceWhen&) = default;
};

struct VoiceIntent {
    // In declaration order: the twenty cases with a payload, then the bare ones.
    enum class Case : std::uint8_t {
        revenue,
        aiLimit,
        aiReset,
        aiTokens,
        agentStatus,
        system,
        calendarDay,
        addReminder,
        addTodo,
        startFocus,
        startTimer,
        media,
        weather,
        stock,
        convert,
        note,
        clipboardFind,
        runShortcut,
        open,
        unknown,
        calendarNext,
        listReminders,
        listTodos,
        pauseTimer,
        resumeTimer,
        stopTimer,
        timerStatus,
        nowPlaying,
        clipboardLast,
        briefing,
        greeting,
        thanks,
        help,
        stop,
        cancel,
    };

    Case type = Case::unknown;
    // The payload: only the fields of the case are set, the rest keep their
    // defaults, so that comparing every field compares the payload.
    VoicePeriod period = VoicePeriod::today;
    bool compare = false;
    std::optional<AgentKind> agent;
    VoiceSystemQuery query = VoiceSystemQuery::overview;
    VoiceDay day = VoiceDay::today;
    std::string text; // reminder title, to-do, note, clipboard phrase, shortcut name, unknown utterance
    std::optional<VoiceWhen> due;
    std::optional<std::int64_t> minutes;
    std::int64_t seconds = 0;
    VoiceMediaCommand command = VoiceMediaCommand::play;
    VoiceWeatherFocus focus = VoiceWeatherFocus::general;
    std::optional<std::string> symbol;
    double amount = 0;
    std::string from;
    std::string to;
    ToolID target = ToolID::home;

    static VoiceIntent revenue(VoicePeriod period, bool compare);
    static VoiceIntent aiLimit(std::optional<AgentKind> agent);
    static VoiceIntent aiReset(std::optional<AgentKind> agent);
    static VoiceIntent aiTokens(std::optional<AgentKind> agent, VoicePeriod period);
    static VoiceIntent agentStatus(std::optional<AgentKind> agent);
    static VoiceIntent system(VoiceSystemQuery query);
    static VoiceIntent calendarDay(VoiceDay day);
    static VoiceIntent addReminder(std::string title, std::optional<VoiceWhen> due);
    static VoiceIntent addTodo(std::string text);
    static VoiceIntent startFocus(std::optional<std::int64_t> minutes);
    static VoiceIntent startTimer(std::int64_t seconds);
    static VoiceIntent media(VoiceMediaCommand command);
    static VoiceIntent weather(VoiceDay day, VoiceWeatherFocus focus);
    static VoiceIntent stock(std::optional<std::string> symbol);
    static VoiceIntent convert(double amount, std::string from, std::string to);
    static VoiceIntent note(std::string text);
    static VoiceIntent clipboardFind(std::string text);
    static VoiceIntent runShortcut(std::string name);
    static VoiceIntent open(ToolID tool);
    static VoiceIntent unknown(std::string utterance);
    static VoiceIntent bare(Case type); // one of the fifteen cases without payload

    // The tool the intent belongs to; none for unknown and the assistant's
    // own phrases.
    std::optional<ToolID> tool() const;
    VoiceIntentKind kind() const;

    friend bool operator==(const VoiceIntent&, const VoiceIntent&) = default;
};

std::string_view raw(VoiceIntent::Case type);
// A one-line description for logs and test failures ("revenue(thisWeek, compare: true)").
std::string describe(const VoiceIntent& intent);

} // namespace QuorvelKit
