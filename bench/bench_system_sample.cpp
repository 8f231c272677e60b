// What one system sample costs on this machine: the /proc and /sys reads,
// statvfs and the arithmetic, with a primed sampler (no 0.3 s pause). The
// monitor takes one every 2 s while a display is on screen; it should stay
// well under a millisecond of CPU.
#include "QuorvelKit/System/SystemSampler.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

void systemSample(benchmark::State& state) {
    const char* home = std::getenv("HOME");
    QuorvelKit::SystemSampler sampler(QuorvelKit::SystemSampler::filesUnder(
        "/", home ? home : "/",
        [] {
            return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        },
        [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }));
    benchmark::DoNotOptimize(sampler.sample()); // primes once
    for (auto _ : state)
        benchmark::DoNotOptimize(sampler.sample());
}
BENCHMARK(systemSample)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// The same with the three busiest processes, as a one-off question about
// the machine asks for them: a walk of every /proc/<pid>/stat and three
// comm reads. The monitor's regular sample does not pay this.
void systemSampleWithProcesses(benchmark::State& state) {
    const char* home = std::getenv("HOME");
    QuorvelKit::SystemSampler sampler(QuorvelKit::SystemSampler::filesUnder(
        "/", home ? home : "/",
        [] {
            return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        },
        [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }));
    benchmark::DoNotOptimize(sampler.sample(3));
    for (auto _ : state)
        benchmark::DoNotOptimize(sampler.sample(3));
}
BENCHMARK(systemSampleWithProcesses)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

} // namespace
