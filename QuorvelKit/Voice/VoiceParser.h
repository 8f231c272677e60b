#pragma once
// The rule-based understanding of a short English request. An utterance is
// normalised, then tried against nineteen sub-parsers in a fixed order; the
// first that recognises it decides, and what none recognises comes back as
// `unknown` (which the assistant hands to the on-device model). Pure: the
// present moment, the calendar and the watchlist are passed in, and nothing
// survives a call but the compiled fixed patterns.
#include "QuorvelKit/Agents/AgentEvent.h"
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#include "QuorvelKit/Voice/VoiceIntent.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QuorvelKit {

// What a request is read against. The caller decides what counts as
// previous (the assistant passes its last intent while under 90 s old).
struct VoiceParseContext {
    Date now;
    Calendar calendar;
    std::vector<std::string> stocks; // watchlist symbols as stored, any case
    std::optional<VoiceIntent> previous;
};

struct VoiceDuration {
    std::int64_t seconds = 0; // saturates at the 64-bit range
    std::size_t begin = 0;    // UTF-8 byte range of the phrase in the text
    std::size_t end = 0;
    friend bool operator==(const VoiceDuration&, const VoiceDuration&) = default;
};

struct VoiceWhenResult {
    std::optional<VoiceWhen> when;
    std::string rest; // the text with the time words cut out
};

struct VoiceParser {
    // Longer utterances are cut to this many code points before anything
    // else reads them.
    static constexpr std::size_t kMaxUtteranceLength = 1000;

    static VoiceIntent parse(std::string_view utterance, const VoiceParseContext& context);

    // Cleaning and matching.
    static std::string normalize(std::string_view text);
    static std::optional<std::vector<std::optional<std::string>>> firstMatch(std::string_view pattern,
                                                                             std::string_view text);
    static std::string digitsFromWords(std::string_view text);
    static std::optional<int> numberValue(std::string_view word);
    static bool isNumberWord(std::string_view word);

    // Spoken times and durations (on normalised text).
    static std::optional<VoiceDuration> parseDuration(std::string_view text);
    static VoiceWhenResult parseWhen(std::string_view text, Date now, const Calendar& calendar);

    // Shared word tables.
    static VoicePeriod period(std::string_view text);
    static std::optional<ToolID> toolNamed(std::string_view text);
    static bool isOpenedByName(ToolID tool);
    // (word, unit id), longest word first.
    static const std::vector<std::pair<std::string, std::string>>& unitWords();
    static const std::vector<std::pair<std::string, std::string>>& companyTickers();
    static std::optional<std::string> findTicker(std::string_view lowered,
                                                 const std::vector<std::string>& stocks);

    // The sub-parsers, in the order parse tries them. N is the normalised
    // text in its spoken case, L its lower-cased form.
    static std::optional<VoiceIntent> parseControl(std::string_view L);
    static std::optional<VoiceIntent> parseFollowUp(std::string_view L, const VoiceParseContext& context);
    static std::optional<VoiceIntent> parseNote(std::string_view N);
    static std::optional<VoiceIntent> parseReminder(std::string_view N, const VoiceParseContext& context);
    static std::optional<VoiceIntent> parseTodo(std::string_view N);
    static std::optional<VoiceIntent> parseShortcut(std::string_view N);
    static std::optional<VoiceIntent> parseOpen(std::string_view L);
    static std::optional<VoiceIntent> parseTimer(std::string_view L);
    static std::optional<VoiceIntent> parseMedia(std::string_view L);
    static std::optional<VoiceIntent> parseAgents(std::string_view L);
    static std::optional<VoiceIntent> parseRevenue(std::string_view L);
    static std::optional<VoiceIntent> parseSystem(std::string_view L);
    static std::optional<VoiceIntent> parseCalendar(std::string_view L);
    static std::optional<VoiceIntent> parseLists(std::string_view L);
    static std::optional<VoiceIntent> parseConversion(std::string_view L);
    static std::optional<VoiceIntent> parseWeather(std::string_view L);
    static std::optional<VoiceIntent> parseStocks(std::string_view L, const VoiceParseContext& context);
    static std::optional<VoiceIntent> parseClipboard(std::string_view N);
    static std::optional<VoiceIntent> parseBriefing(std::string_view L);
};

} // namespace QuorvelKit
