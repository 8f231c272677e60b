/*
 * Builds voice intents, sorts them by tool and by kind, and prints them as text. An intent is one
 * flat value whose type decides which of its payload fields count. The named builders set the type
 * and exactly those fields, the rest keeping their defaults, while tool(), kind() and describe()
 * switch on the type to read them back. A new case therefore needs a name in the table of raw(), a
 * place in the switches and, if it carries a payload, a builder and a branch in describe().
 */
#include "QuorvelKit/Voice/VoiceIntent.h"

#include <charconv>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace QuorvelKit {

// Fixed spellings, returned as views of literals, so callers may keep them without owning
// anything. describe() prints them as they are.
std::string_view raw(VoicePeriod value) {
    switch (value) {
    case VoicePeriod::today:
        return "today";
    case VoicePeriod::yesterday:
        return "yesterday";
    case VoicePeriod::thisWeek:
        return "thisWeek";
    case VoicePeriod::lastWeek:
        return "lastWeek";
    case VoicePeriod::thisMonth:
        return "thisMonth";
    case VoicePeriod::lastMonth:
        return "lastMonth";
    case VoicePeriod::last30Days:
        return "last30Days";
    }
    // Reached only by a value that is no enumerator. The switch has no default, which lets a
    // compiler warn when a new period is left out; the other switches of this kind end the same
    // way.
    return "today";
}

std::string_view raw(VoiceDay value) {
    // A two-way choice: whatever is not tomorrow reads as "today".
    return value == VoiceDay::tomorrow ? "tomorrow" : "today";
}

std::string_view raw(VoiceSystemQuery value) {
    switch (value) {
    case VoiceSystemQuery::overview:
        return "overview";
    case VoiceSystemQuery::battery:
        return "battery";
    case VoiceSystemQuery::cpu:
        return "cpu";
    case VoiceSystemQuery::memory:
        return "memory";
    case VoiceSystemQuery::disk:
        return "disk";
    }
    return "overview";
}

std::string_view raw(VoiceMediaCommand value) {
    switch (value) {
    case VoiceMediaCommand::play:
        return "play";
    case VoiceMediaCommand::pause:
        return "pause";
    case VoiceMediaCommand::next:
        return "next";
    case VoiceMediaCommand::previous:
        return "previous";
    }
    return "play";
}

std::string_view raw(VoiceWeatherFocus value) {
    switch (value) {
    case VoiceWeatherFocus::general:
        return "general";
    case VoiceWeatherFocus::rain:
        return "rain";
    case VoiceWeatherFocus::temperature:
        return "temperature";
    }
    return "general";
}

std::string_view raw(VoiceIntent::Case type) {
    // Indexed by the numeric value of the case, so the names must stand in the order in which the
    // cases are declared: index 0 is "revenue", index 19 "unknown", index 34 "cancel". A case
    // inserted in the middle needs its name at the same place, or the later ones shift. The size
    // is fixed, so a missing name would leave an empty one at the end.
    static constexpr std::array<std::string_view, 35> kNames{
        "revenue",     "aiLimit",     "aiReset",      "aiTokens",      "agentStatus",   "system",
        "calendarDay", "addReminder", "addTodo",      "startFocus",    "startTimer",    "media",
        "weather",     "stock",       "convert",      "note",          "clipboardFind", "runShortcut",
        "open",        "unknown",     "calendarNext", "listReminders", "listTodos",     "pauseTimer",
        "resumeTimer", "stopTimer",   "timerStatus",  "nowPlaying",    "clipboardLast", "briefing",
        "greeting",    "thanks",      "help",         "stop",          "cancel"};
    const auto index = static_cast<std::size_t>(type);
    // A value beyond the table reads as "unknown" instead of indexing past its end.
    return index < kNames.size() ? kNames[index] : "unknown";
}

namespace {
// Common start of the builders. Fields that a builder does not set keep the defaults of the
// struct, and describe() does not print them for that case.
VoiceIntent make(VoiceIntent::Case type) {
    VoiceIntent intent;
    intent.type = type;
    return intent;
}

// The questions about one agent (or all when none is named).
VoiceIntent aboutAgent(VoiceIntent::Case type, std::optional<AgentKind> agent) {
    auto intent = make(type);
    intent.agent = agent;
    return intent;
}

// The cases whose only payload is the words that were said.
VoiceIntent withText(VoiceIntent::Case type, std::string text) {
    auto intent = make(type);
    intent.text = std::move(text);
    return intent;
}
} // namespace

using C = VoiceIntent::Case;

VoiceIntent VoiceIntent::revenue(VoicePeriod period, bool compare) {
    auto i = make(C::revenue);
    i.period = period;
    i.compare = compare;
    return i;
}
VoiceIntent VoiceIntent::aiLimit(std::optional<AgentKind> agent) {
    return aboutAgent(C::aiLimit, agent);
}
VoiceIntent VoiceIntent::aiReset(std::optional<AgentKind> agent) {
    return aboutAgent(C::aiReset, agent);
}
// The one agent question that also covers a period; the other three carry the agent alone.
VoiceIntent VoiceIntent::aiTokens(std::optional<AgentKind> agent, VoicePeriod period) {
    auto i = aboutAgent(C::aiTokens, agent);
    i.period = period;
    return i;
}
VoiceIntent VoiceIntent::agentStatus(std::optional<AgentKind> agent) {
    return aboutAgent(C::agentStatus, agent);
}
VoiceIntent VoiceIntent::system(VoiceSystemQuery query) {
    auto i = make(C::system);
    i.query = query;
    return i;
}
VoiceIntent VoiceIntent::calendarDay(VoiceDay day) {
    auto i = make(C::calendarDay);
    i.day = day;
    return i;
}
// The title travels in the shared text field. An empty due means that no time was given.
VoiceIntent VoiceIntent::addReminder(std::string title, std::optional<VoiceWhen> due) {
    auto i = withText(C::addReminder, std::move(title));
    i.due = due;
    return i;
}
VoiceIntent VoiceIntent::addTodo(std::string text) {
    return withText(C::addTodo, std::move(text));
}
// Whole minutes, or nullopt when no length was said. parseTimer has already rounded, and nothing
// is checked here.
VoiceIntent VoiceIntent::startFocus(std::optional<std::int64_t> minutes) {
    auto i = make(C::startFocus);
    i.minutes = minutes;
    return i;
}
// Counts in seconds, unlike a focus session, which counts in minutes.
VoiceIntent VoiceIntent::startTimer(std::int64_t seconds) {
    auto i = make(C::startTimer);
    i.seconds = seconds;
    return i;
}
VoiceIntent VoiceIntent::media(VoiceMediaCommand command) {
    auto i = make(C::media);
    i.command = command;
    return i;
}
VoiceIntent VoiceIntent::weather(VoiceDay day, VoiceWeatherFocus focus) {
    auto i = make(C::weather);
    i.day = day;
    i.focus = focus;
    return i;
}
// nullopt stands for stocks in general, as when parseStocks finds stock talk but no symbol.
VoiceIntent VoiceIntent::stock(std::optional<std::string> symbol) {
    auto i = make(C::stock);
    i.symbol = std::move(symbol);
    return i;
}
// Takes unit ids such as "mi" and "km", not the spoken words. That both belong to one category is
// checked by parseConversion beforehand, not here.
VoiceIntent VoiceIntent::convert(double amount, std::string from, std::string to) {
    auto i = make(C::convert);
    i.amount = amount;
    i.from = std::move(from);
    i.to = std::move(to);
    return i;
}
VoiceIntent VoiceIntent::note(std::string text) {
    return withText(C::note, std::move(text));
}
VoiceIntent VoiceIntent::clipboardFind(std::string text) {
    return withText(C::clipboardFind, std::move(text));
}
VoiceIntent VoiceIntent::runShortcut(std::string name) {
    return withText(C::runShortcut, std::move(name));
}
VoiceIntent VoiceIntent::open(ToolID tool) {
    auto i = make(C::open);
    i.target = tool;
    return i;
}
VoiceIntent VoiceIntent::unknown(std::string utterance) {
    return withText(C::unknown, std::move(utterance));
}
VoiceIntent VoiceIntent::bare(Case type) {
    // A payload case asked for here carries its default payload; callers
    // use the named builders for those.
    return make(type);
}

std::optional<ToolID> VoiceIntent::tool() const {
    switch (type) {
    case C::revenue:
        return ToolID::sales;
    case C::aiLimit:
    case C::aiReset:
    case C::aiTokens:
    case C::agentStatus:
        return ToolID::aiUsage;
    case C::system:
        return ToolID::system;
    case C::calendarDay:
    case C::calendarNext:
        return ToolID::calendar;
    case C::addReminder:
    case C::listReminders:
        return ToolID::reminders;
    case C::addTodo:
    case C::listTodos:
        return ToolID::todos;
    case C::startFocus:
    case C::startTimer:
    case C::pauseTimer:
    case C::resumeTimer:
    case C::stopTimer:
    case C::timerStatus:
        return ToolID::timers;
    case C::media:
    case C::nowPlaying:
        return ToolID::nowPlaying;
    case C::weather:
        return ToolID::weather;
    case C::stock:
        return ToolID::stocks;
    case C::convert:
        return ToolID::converter;
    case C::note:
        return ToolID::quickNote;
    case C::clipboardFind:
    case C::clipboardLast:
        return ToolID::clipboard;
    case C::runShortcut:
        return ToolID::shortcuts;
    case C::open:
        // The only case whose tool comes from the payload and not from the type.
        return target;
    case C::briefing:
        return ToolID::home;
    case C::unknown:
    case C::greeting:
    case C::thanks:
    case C::help:
    case C::stop:
    case C::cancel:
        return std::nullopt;
    }
    return std::nullopt;
}

// Sorts intents by their effect: actions change or open something, and control words steer the
// conversation.
VoiceIntentKind VoiceIntent::kind() const {
    switch (type) {
    case C::addReminder:
    case C::addTodo:
    case C::startFocus:
    case C::startTimer:
    case C::media:
    case C::note:
    case C::open:
    case C::pauseTimer:
    case C::resumeTimer:
    case C::stopTimer:
        return VoiceIntentKind::action;
    // Running a shortcut is the single case with the confirm kind, kept apart from the plain
    // actions.
    case C::runShortcut:
        return VoiceIntentKind::confirm;
    case C::stop:
    case C::cancel:
        return VoiceIntentKind::control;
    // Questions, small talk and unknown text all count as read. A new case lands here without a
    // compiler warning, so one that changes something must be added to the list above.
    default:
        return VoiceIntentKind::read;
    }
}

namespace {
std::string agentText(const std::optional<AgentKind>& agent) {
    return agent ? std::string(AgentKinds::rawValue(*agent)) : std::string("nil");
}
std::string numberText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
} // namespace

// Writes the case name followed by its payload in brackets, for example "revenue(thisWeek,
// compare: false)". Optional values that are empty appear as "nil".
std::string describe(const VoiceIntent& i) {
    std::string out(raw(i.type));
    // Appends the pieces in order straight to the result, taking literals, names and fields alike
    // as views without joining them first.
    auto add = [&out](std::initializer_list<std::string_view> parts) {
        for (const std::string_view part : parts)
            out.append(part);
    };
    const std::string agent = agentText(i.agent);
    switch (i.type) {
    case C::revenue:
        add({"(", raw(i.period), ", compare: ", i.compare ? "true" : "false", ")"});
        break;
    case C::aiLimit:
    case C::aiReset:
    case C::agentStatus:
        add({"(", agent, ")"});
        break;
    case C::aiTokens:
        add({"(", agent, ", ", raw(i.period), ")"});
        break;
    case C::system:
        add({"(", raw(i.query), ")"});
        break;
    case C::calendarDay:
        add({"(", raw(i.day), ")"});
        break;
    case C::addReminder: {
        // The due date is printed as Unix seconds and followed by whether a time of day was given;
        // without one the text reads addReminder("Call mom", due: nil).
        const std::string due = i.due ? numberText(i.due->date.unixSeconds) : std::string("nil");
        add({"(\"", i.text, "\", due: ", due, i.due ? (i.due->hasTime ? " with time" : " day only") : "",
             ")"});
        break;
    }
    case C::addTodo:
    case C::note:
    case C::clipboardFind:
    case C::runShortcut:
    case C::unknown:
        add({"(\"", i.text, "\")"});
        break;
    case C::startFocus: {
        const std::string minutes = i.minutes ? std::to_string(*i.minutes) : std::string("nil");
        add({"(minutes: ", minutes, ")"});
        break;
    }
    case C::startTimer: {
        const std::string seconds = std::to_string(i.seconds);
        add({"(seconds: ", seconds, ")"});
        break;
    }
    case C::media:
        add({"(", raw(i.command), ")"});
        break;
    case C::weather:
        add({"(", raw(i.day), ", ", raw(i.focus), ")"});
        break;
    case C::stock:
        // A real symbol is quoted and a missing one is not, so stock("AAPL") and stock(nil) cannot
        // be confused.
        if (i.symbol)
            add({"(\"", *i.symbol, "\")"});
        else
            add({"(nil)"});
        break;
    case C::convert: {
        // Five miles to kilometers reads "convert(5, from: mi, to: km)".
        const std::string amount = numberText(i.amount);
        add({"(", amount, ", from: ", i.from, ", to: ", i.to, ")"});
        break;
    }
    case C::open:
        add({"(", raw(i.target), ")"});
        break;
    // Cases without a payload stay a bare name, such as "greeting".
    default:
        break;
    }
    return out;
}

} // namespace QuorvelKit
