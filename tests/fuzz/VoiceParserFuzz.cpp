// Spoken requests as the recogniser or the on-device model hands them over:
// normalising and parsing never crash, stay within a time bound whatever
// the text (patterns run under a time limit, utterances are capped), and
// every reading of a time stays a finite date. The first line of the input
// is a watchlist symbol, so outside text also reaches the patterns built
// from the watchlist.
#include "QuorvelKit/Voice/VoiceParser.h"
#include "tests/fuzz/FuzzCheck.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view symbol =
        newline == std::string_view::npos ? std::string_view() : input.substr(0, newline);
    const std::string_view utterance = newline == std::string_view::npos ? input : input.substr(newline + 1);

    const auto started = std::chrono::steady_clock::now();
    static const Calendar berlin("Europe/Berlin");
    const Date now{1743314400}; // 30 March 2025 08:00 in Berlin, the day the clocks go forward

    const std::string normalised = VoiceParser::normalize(utterance);
    FUZZ_CHECK(normalised.size() <= VoiceParser::kMaxUtteranceLength * 16);
    FUZZ_CHECK(normalised.empty() || (normalised.front() != ' ' && normalised.back() != ' '));

    const VoiceIntent previous[] = {VoiceIntent::revenue(VoicePeriod::thisWeek, false),
                                    VoiceIntent::aiTokens(AgentKind::claude, VoicePeriod::today),
                                    VoiceIntent::weather(VoiceDay::today, VoiceWeatherFocus::rain)};
    for (const VoiceIntent& before : previous) {
        const VoiceParseContext context{now, berlin, {std::string(symbol), "AAPL"}, before};
        const VoiceIntent intent = VoiceParser::parse(utterance, context);
        if (intent.type == VoiceIntent::Case::addReminder) {
            FUZZ_CHECK(!intent.text.empty());
            if (intent.due) FUZZ_CHECK(std::isfinite(intent.due->date.unixSeconds));
        }
        if (intent.type == VoiceIntent::Case::convert) FUZZ_CHECK(std::isfinite(intent.amount));
        if (intent.type == VoiceIntent::Case::startFocus && intent.minutes) FUZZ_CHECK(*intent.minutes >= 1);
    }

    if (const auto duration = VoiceParser::parseDuration(normalised)) {
        FUZZ_CHECK(duration->seconds >= 0);
        FUZZ_CHECK(duration->begin <= duration->end && duration->end <= normalised.size());
    }
    const auto when = VoiceParser::parseWhen(normalised, now, berlin);
    if (when.when) FUZZ_CHECK(std::isfinite(when.when->date.unixSeconds));

    const auto elapsed = std::chrono::steady_clock::now() - started;
    FUZZ_CHECK(elapsed < std::chrono::seconds(10));
    return 0;
}
