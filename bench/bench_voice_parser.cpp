// How long the assistant takes to read one request: VoiceParser::parse over
// the example utterances the parser is written for, with the compiled
// fixed patterns kept and with every pattern compiled afresh on each call.
// Reports the median and the slowest utterance in microseconds (each the
// utterance's median over the iterations); the goal is 2 ms or less.
#include "QuorvelKit/Voice/VoiceParser.h"
#include "QuorvelKit/Voice/VoiceRegex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace QuorvelKit;

// The list is built on the first call and handed out by reference afterwards, so its order is
// fixed and an index into it identifies the same utterance throughout a run.
const std::vector<std::string>& utterances() {
    static const std::vector<std::string> list{
        "Hey Halvo, could you set a timer for twenty five minutes please?",
        "Can you please tell me what's on my calendar",
        "Halvo, I'd like to start a focus session",
        "okay halvo thanks",
        "Remind me at 5 p.m. to call Mom",
        "is cloud code done",
        "never mind",
        "good morning halvo",
        "what about last month",
        "take a note",
        "note: buy milk",
        "add call the bank to my notes",
        "remind me to call Mum tomorrow at 5 pm",
        "remind me about the rent",
        "add milk to my to-do list",
        "new to-do: milk",
        "run the deploy shortcut",
        "Run Backup Photos",
        "open stocks",
        "show the weather",
        "set a timer for 10 minutes",
        "start a 25 minute focus session",
        "pause the timer",
        "skip this song",
        "what's playing",
        "is claude done",
        "when does my codex limit reset",
        "how many tokens did I use this week",
        "how are sales this week compared to last week",
        "compare my revenue with last month",
        "why is my mac so slow",
        "how much space is left",
        "what's next",
        "am I free tomorrow",
        "what do I have to do",
        "read my to-dos",
        "do I need an umbrella tomorrow",
        "is it cold outside",
        "What did I copy",
        "find the Tracking Number I copied",
        "catch me up",
        "convert 5 km to miles",
        "how many teaspoons in a tablespoon",
        "convert 100 kilometers per hour to miles per hour",
        "how's apple doing",
        "check the rivn stock",
        "I love the facebook market",
        "sing me a song about the sea",
    };
    return list;
}

// The cache switch is set by a static call rather than on a parser object, so it outlasts this
// function: it is set before the first parse and turned back on at the end.
void parseUtterances(benchmark::State& state, bool cache) {
    VoiceRegex::setPatternCacheEnabled(cache);
    // A fixed moment, time zone, symbol list and previous intent give each run the same input, so
    // phrases such as "tomorrow" or "what about last month" do not depend on when the benchmark
    // runs.
    const VoiceParseContext context{Date{1741773600},
                                    Calendar("Europe/Berlin"),
                                    {"TSLA", "aapl"},
                                    VoiceIntent::revenue(VoicePeriod::thisWeek, false)};
    const auto& list = utterances();
    // This pass stays outside the timed loop; otherwise the first sample of an utterance could
    // include compiling its patterns. With the cache off there is nothing to keep, so it is
    // skipped.
    if (cache)
        for (const auto& u : list)
            benchmark::DoNotOptimize(VoiceParser::parse(u, context)); // warm the cache

    // samples[i] collects the times of list[i], one per iteration.
    std::vector<std::vector<double>> samples(list.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(VoiceParser::parse(list[i], context));
            // The clock is read while the argument is evaluated, before push_back may grow the
            // vector, so that growth is not in the sample, though it does count in the benchmark's
            // own time.
            samples[i].push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    // Takes a copy because sorting reorders it. An even count yields the upper middle value: 1, 2,
    // 3, 9 gives v[2], which is 3.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    std::vector<double> perUtterance;
    for (const auto& s : samples)
        perUtterance.push_back(median(s));
    state.counters["median_us"] = median(perUtterance);
    // Dereferencing the maximum needs at least one entry, which the non-empty utterance list
    // guarantees.
    state.counters["slowest_us"] = *std::max_element(perUtterance.begin(), perUtterance.end());
    // One iteration parses the whole list, so an item is one utterance.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
    VoiceRegex::setPatternCacheEnabled(true);
}

void parseWithPatternCache(benchmark::State& state) {
    parseUtterances(state, true);
}
void parseCompilingEveryPattern(benchmark::State& state) {
    parseUtterances(state, false);
}

// The reported milliseconds cover a pass over the whole list, while the two counters are
// microseconds for a single utterance.
BENCHMARK(parseWithPatternCache)->Unit(benchmark::kMillisecond);
BENCHMARK(parseCompilingEveryPattern)->Unit(benchmark::kMillisecond);

} // namespace
