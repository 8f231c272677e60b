// The sub-parsers of commands that create or change something: quick
// notes, reminders, to-dos, shortcut runs, opening a tool, timers and
// focus sessions, playback.
#include "QuorvelKit/Voice/VoiceParser.h"
#include "QuorvelKit/Voice/VoiceRegex.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace QuorvelKit {

namespace {

using VoiceRegex::contains;
using C = VoiceIntent::Case;

// Group `index` of the first match, when the match and the group exist.
std::optional<std::string> group(std::string_view pattern, std::string_view text, std::size_t index) {
    // Group numbers follow the regex, so the first pair of capturing parentheses is 1. A group
    // that took no part in the match comes back as nullopt, just as a failed match does, so
    // callers need a single test for both.
    auto match = VoiceRegex::firstMatch(pattern, text);
    if (!match || match->size() <= index) return std::nullopt;
    return std::move((*match)[index]);
}

// Tidying comes first so that the capital goes to the text that is kept. The result can be empty,
// and the callers test for that before they build an intent.
std::string tidyCapitalized(std::string_view text) {
    return VoiceRegex::capitalized(VoiceRegex::tidy(text));
}

// Removes the pattern as long as the text contains it; stops early should a
// removal change nothing.
std::string removedRepeatedly(std::string_view pattern, std::string text) {
    // Cutting one word can bring the next one up to the pattern's anchor, hence the loop: with the
    // leading pattern of parseReminder, "about the rent" remains of "to about the rent", and then
    // "the rent".
    while (contains(pattern, text)) {
        std::string next = VoiceRegex::replaceAll(pattern, text, "");
        if (next == text) break;
        text = std::move(next);
    }
    return text;
}

} // namespace

// Tries two forms: a dictation verb at the start, or "add ... to my notes". Both patterns span the
// whole sentence, so "notebook" does not count as "note" followed by text.
std::optional<VoiceIntent> VoiceParser::parseNote(std::string_view N) {
    const auto dictation = VoiceRegex::firstMatch(
        "^(?:take a note|make a note|add a note|new note|quick note|note|write down|jot down|write this down)"
        "(?:\\s*(?:that|saying|to say|:|-))?(?:\\s+(.+))?$",
        N);
    if (dictation) {
        // Group 1 is absent when nothing follows the verb. "note that" ends here as well, since
        // "that" is taken as the connective, and the tool opens for typing.
        if (dictation->size() < 2 || !(*dictation)[1]) return VoiceIntent::open(ToolID::quickNote);
        std::string text = tidyCapitalized(*(*dictation)[1]);
        if (text.empty()) return VoiceIntent::open(ToolID::quickNote);
        return VoiceIntent::note(std::move(text));
    }
    // The lazy body grows until the ending fits at the end of the sentence: "add milk to the list
    // to my notes" yields "milk to the list", not "milk".
    if (const auto body =
            group("^(?:add|put)\\s+(.+?)\\s+(?:to|in)\\s+(?:my|the)\\s+(?:quick\\s+)?notes?$", N, 1)) {
        std::string text = tidyCapitalized(*body);
        if (!text.empty()) return VoiceIntent::note(std::move(text));
    }
    return std::nullopt;
}

// Cuts the sentence down in steps: the opening phrase, then the time, then the connecting words
// around the title. The word boundary after the opening keeps "reminders" from passing as
// "reminder".
std::optional<VoiceIntent> VoiceParser::parseReminder(std::string_view N, const VoiceParseContext& context) {
    const auto match = VoiceRegex::firstMatch("^(?:remind me|set a reminder|add a reminder|create a "
                                              "reminder|make a reminder|new reminder|reminder)\\b(.*)$",
                                              N);
    if (!match) return std::nullopt;
    const std::string rest = match->size() > 1 && (*match)[1] ? *(*match)[1] : std::string();

    // The time has to come out before the title is trimmed, because its removal can leave a loose
    // preposition at the end. If " to call mom at" remains, the next two steps make it "call mom
    // at" and then "call mom".
    VoiceWhenResult when = parseWhen(rest, context.now, context.calendar);
    // Only the rest is moved out of the result; its time is still read when the reminder is built.
    std::string text = removedRepeatedly("^\\s*(?:to|about|that|for|of|:|-)\\s+", std::move(when.rest));
    text = removedRepeatedly("\\s+(?:at|on|by|in|for)\\s*$", std::move(text));
    text = tidyCapitalized(text);
    // A reminder needs a title, so without one the tool opens and a time that was found is not
    // carried along.
    if (text.empty()) return VoiceIntent::open(ToolID::reminders);
    return VoiceIntent::addReminder(std::move(text), when.when);
}

// Accepts the item before the list ("add milk to my to-do list") or after it ("new to-do: call the
// bank"). A bare "new to-do" fits neither and gives nullopt, whereas a bare "new note" opens its
// tool.
std::optional<VoiceIntent> VoiceParser::parseTodo(std::string_view N) {
    if (const auto body =
            group("^(?:add|put)\\s+(.+?)\\s+(?:to|on|in)\\s+(?:my|the)\\s+to[- ]?dos?(?:\\s+list)?$", N, 1)) {
        std::string text = tidyCapitalized(*body);
        if (!text.empty()) return VoiceIntent::addTodo(std::move(text));
    }
    if (const auto body = group(
            "^(?:new|add a|add|create a)\\s+to[- ]?do(?:\\s+item)?(?:\\s*(?::|-|to|for))?\\s+(.+)$", N, 1)) {
        std::string text = tidyCapitalized(*body);
        if (!text.empty()) return VoiceIntent::addTodo(std::move(text));
    }
    return std::nullopt;
}

std::optional<VoiceIntent> VoiceParser::parseShortcut(std::string_view N) {
    // With "shortcut" as the last word several verbs will do, and timer words are allowed in the
    // name: "run my focus shortcut" yields "focus". The check further down guards only the shorter
    // form.
    if (const auto name =
            group("^(?:run|start|launch|trigger|do)\\s+(?:my\\s+|the\\s+)?(.+?)\\s+shortcut$", N, 1)) {
        std::string text = VoiceRegex::tidy(*name);
        if (!text.empty()) return VoiceIntent::runShortcut(std::move(text));
    }
    // "run a timer" and "run a focus session" belong to the timers.
    if (!contains("\\b(?:timer|focus|pomodoro|countdown)\\b", N)) {
        // Without the closing word only "run" counts; "start" and "launch" are too general to name
        // a shortcut on their own.
        if (const auto name = group("^run\\s+(?:my\\s+|the\\s+)?(.+)$", N, 1)) {
            std::string text = VoiceRegex::tidy(*name);
            if (!text.empty()) return VoiceIntent::runShortcut(std::move(text));
        }
    }
    return std::nullopt;
}

// Goes from the clearest wording to the vaguest: an opening verb reaches whatever tool toolNamed
// finds, while "show me" or a bare name must also pass isOpenedByName. A name that is not found
// falls through to the next form.
std::optional<VoiceIntent> VoiceParser::parseOpen(std::string_view L) {
    if (const auto match = VoiceRegex::firstMatch("^(?:open|go to|switch to|launch|jump to)\\s+(.+)$", L)) {
        const std::string name = match->size() > 1 && (*match)[1] ? *(*match)[1] : std::string();
        if (const auto tool = toolNamed(name)) return VoiceIntent::open(*tool);
    }
    // Without an opening verb only the tools that answer no question of
    // their own open; "show me my calendar" is a calendar question.
    if (const auto name = group("^(?:show me|show|bring up|pull up)\\s+(.+)$", L, 1)) {
        if (const auto tool = toolNamed(*name); tool && isOpenedByName(*tool))
            return VoiceIntent::open(*tool);
    }
    if (const auto tool = toolNamed(L); tool && isOpenedByName(*tool)) return VoiceIntent::open(*tool);
    return std::nullopt;
}

// The order of the tests decides the meaning. Stopping, pausing, resuming and asking come before
// starting, because those sentences name a timer too and would otherwise reach the branches below.
std::optional<VoiceIntent> VoiceParser::parseTimer(std::string_view L) {
    // Shared ending of the three control patterns. The closing word boundary belongs to it: "stop
    // the timer" matches, "stop the timers" does not.
    constexpr std::string_view kTarget =
        "(?:the\\s+|my\\s+|this\\s+)?(?:timer|focus(?: session)?|pomodoro|countdown)\\b";
    if (contains("\\b(?:stop|cancel|end|reset|kill|clear|finish)\\s+" + std::string(kTarget), L))
        return VoiceIntent::bare(C::stopTimer);
    if (contains("\\b(?:pause|hold)\\s+" + std::string(kTarget), L)) return VoiceIntent::bare(C::pauseTimer);
    if (contains("\\b(?:resume|continue|unpause|restart)\\s+" + std::string(kTarget), L))
        return VoiceIntent::bare(C::resumeTimer);
    if (contains(
            "\\bhow (?:much time|long)(?: is| do i have)? (?:left|remaining)\\b|\\btime (?:left|remaining)\\b"
            "|\\bhow long until (?:my |the )?(?:timer|focus|break)\\b",
            L))
        return VoiceIntent::bare(C::timerStatus);

    const auto duration = parseDuration(L);
    // Needs both a focus word and a starting phrase. It runs ahead of the timer test, so "set a 25
    // minute focus timer" becomes a focus session.
    if (contains("\\b(?:focus|pomodoro|deep work)\\b", L) &&
        contains("^(?:start|begin|set|go|time to|let's|do|focus|pomodoro|deep work)\\b"
                 "|\\b(?:start|begin) (?:a |my |the )?(?:\\d+ ?-?minute )?(?:focus|pomodoro|deep work)"
                 "|\\bfocus (?:for|session|mode)\\b",
                 L)) {
        if (!duration) return VoiceIntent::startFocus(std::nullopt);
        // Whole minutes, rounded down but at least 1: 45 seconds give 1, 90 give 1, 1500 give 25.
        return VoiceIntent::startFocus(duration->seconds < 60 ? 1 : duration->seconds / 60);
    }
    // From here on a timer phrase is required. With a duration it starts a timer; without one,
    // "set a timer" opens the tool, a plain "timer" asks for the status, and "wake me" alone gives
    // nullopt.
    if (!contains("\\btimer\\b|\\bcount ?down\\b|\\bwake me\\b|\\balarm in\\b", L)) return std::nullopt;
    if (duration) return VoiceIntent::startTimer(duration->seconds);
    if (contains("^(?:set|start|new)\\b", L)) return VoiceIntent::open(ToolID::timers);
    if (contains("\\btimer\\b", L)) return VoiceIntent::bare(C::timerStatus);
    return std::nullopt;
}

// Player commands first, then questions about the current song. "stop the music" maps to pause, as
// there is no separate stop command in the table.
std::optional<VoiceIntent> VoiceParser::parseMedia(std::string_view L) {
    static constexpr std::array<std::pair<std::string_view, VoiceMediaCommand>, 4> kCommands{{
        {"^(?:pause|pause (?:the\\s+)?(?:music|song|track|playback|it|spotify|podcast)"
         "|stop (?:the\\s+)?(?:music|song|track|playback|it|spotify|podcast)|mute the music)$",
         VoiceMediaCommand::pause},
        {"^(?:play|resume|continue|unpause|keep playing|play some music|play music"
         "|resume (?:the\\s+)?(?:music|song|track|playback|it|spotify|podcast)"
         "|play (?:the\\s+)?(?:music|song|track|playback|it|spotify|podcast))$",
         VoiceMediaCommand::play},
        {"^(?:next|skip|skip (?:this|it)|(?:play )?(?:the )?next (?:song|track|one)|skip (?:this |the "
         ")?(?:song|track)"
         "|next please)$",
         VoiceMediaCommand::next},
        {"^(?:previous|back|go back|(?:play )?(?:the )?previous (?:song|track|one)"
         "|(?:play )?(?:the )?last (?:song|track)(?: again)?)$",
         VoiceMediaCommand::previous},
    }};
    // Each pattern is anchored at both ends, so only a complete command counts: "play music"
    // matches, "play some jazz" does not.
    for (const auto& [pattern, command] : kCommands)
        if (contains(pattern, L)) return VoiceIntent::media(command);
    // Unlike the commands, these questions may stand anywhere in the sentence.
    if (contains("\\bwhat(?:'s| is) (?:this |the )?(?:song|track|playing)\\b|\\bwhat song is "
                 "(?:this|playing|on)\\b"
                 "|\\bwho (?:sings|is singing|is this)\\b|\\bwhat am i listening to\\b|\\bname (?:of )?this "
                 "song\\b"
                 "|\\bnow playing\\b",
                 L))
        return VoiceIntent::bare(C::nowPlaying);
    return std::nullopt;
}

} // namespace QuorvelKit
