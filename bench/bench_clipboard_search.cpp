// How fast the Clipboard tool's search answers a keystroke over a full
// history: 200 entries of long texts (some with accents), searched ignoring
// case and accents. The index folds each entry once, when it enters the
// history; a keystroke then folds only the query.
#include "QuorvelKit/Clipboard/ClipboardHistory.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace QuorvelKit;

std::vector<ClipEntry> history(std::size_t textBytes) {
    std::mt19937 rng(7);
    const char* words[] = {
        "notch", "clipboard",  "Caf\u00e9",  "r\u00e9sum\u00e9", "lorem",     "ipsum",  "dolor",  "sit",
        "amet",  "\u00dcbung", "na\u00efve", "fa\u00e7ade",      "quarterly", "report", "meeting"};
    std::vector<ClipEntry> out;
    for (int i = 0; i < 200; ++i) {
        std::string text;
        while (text.size() < textBytes) {
            text += words[rng() % std::size(words)];
            text += (rng() % 9 == 0) ? '\n' : ' ';
        }
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", i);
        out.push_back(ClipEntry::make(id, ClipKind::text, text, Date::fromUnix(i), std::string("Editor")));
    }
    return out;
}

const char* kQueries[] = {"c",       "ca",       "caf",       "cafe", "cafe r",
                          "cafe re", "cafe res", "cafe resu", "zz",   "facade"};

void searchKeystrokeIndexed(benchmark::State& state) {
    const auto entries = history(std::size_t(state.range(0)));
    ClipSearchIndex index;
    index.update(entries);
    std::size_t q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.matches(entries, kQueries[q++ % std::size(kQueries)], std::nullopt));
    }
    state.SetLabel("200 entries");
}
BENCHMARK(searchKeystrokeIndexed)->Arg(2'000)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void searchKeystrokeUnindexed(benchmark::State& state) {
    const auto entries = history(std::size_t(state.range(0)));
    std::size_t q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ClipboardHistory::filter(entries, kQueries[q++ % std::size(kQueries)], std::nullopt));
    }
}
BENCHMARK(searchKeystrokeUnindexed)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMicrosecond);

// The cost a new copy adds: folding one entry into the index.
void indexOneNewCopy(benchmark::State& state) {
    auto entries = history(20'000);
    ClipSearchIndex index;
    index.update(entries);
    int n = 1000;
    for (auto _ : state) {
        char id[40];
        std::snprintf(id, sizeof id, "10000000-0000-0000-0000-%012d", n++);
        auto fresh = entries.back();
        fresh.id = id;
        entries.insert(entries.begin(), fresh);
        entries.pop_back();
        index.update(entries);
    }
}
BENCHMARK(indexOneNewCopy)->Unit(benchmark::kMicrosecond);

} // namespace
