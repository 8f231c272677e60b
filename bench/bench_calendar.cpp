// How fast timestamps turn into day keys and wall-clock fields: the usage
// history asks the calendar for each distinct day of its records (the log
// scanner itself reads no calendar), and the views format dates.
#include "QuorvelKit/Base/Calendar.h"

#include <benchmark/benchmark.h>

namespace {

void dayKeySequential(benchmark::State& state) {
    QuorvelKit::Calendar calendar("Europe/Berlin");
    double seconds = 1704067200; // 2024-01-01T00:00:00Z
    for (auto _ : state) {
        benchmark::DoNotOptimize(calendar.dayKey(QuorvelKit::Date{seconds}));
        seconds += 7.3;
    }
}
BENCHMARK(dayKeySequential);

void componentsScattered(benchmark::State& state) {
    QuorvelKit::Calendar calendar("America/New_York");
    double seconds = 1704067200;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calendar.components(QuorvelKit::Date{seconds}));
        seconds += 86400 * 3 + 1234.5; // a new day every call: the slow path
    }
}
BENCHMARK(componentsScattered);

void formatSkeleton(benchmark::State& state) {
    QuorvelKit::Calendar calendar("America/New_York", 1, "en_US");
    double seconds = 1704067200;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calendar.format(QuorvelKit::Date{seconds}, "MMMd"));
        seconds += 3600;
    }
}
BENCHMARK(formatSkeleton);

} // namespace
