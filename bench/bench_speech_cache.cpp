// The speech cache's work on its queue over a folder of 1,500 sentences:
// one store (atomic write, then a prune that lists and sizes every file)
// while the folder is within its limit, one store that must delete the
// oldest files to get back within it, and a lookup that reads a file back.
#include "Quorvel/Features/Voice/SpeechCache.h"
#include "QuorvelKit/Voice/SpeechAudio.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

using namespace Quorvel;
namespace SA = QuorvelKit::SpeechAudio;

namespace {

constexpr int kFiles = 1'500;

QString keyOf(int i) {
    return QString::fromStdString(SA::cacheKey("Sentence number " + std::to_string(i) + "."));
}

// `kFiles` files of `bytes` each (sparse), used one second apart.
void fill(SpeechCache& cache, qint64 bytes) {
    for (int i = 0; i < kFiles; ++i) {
        const QString path = cache.pathFor(keyOf(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes)) std::abort();
        file.close();
        const timespec times[2] = {{1'000'000 + i, 0}, {1'000'000 + i, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    }
}

void BM_StoreWithinTheLimit(benchmark::State& state) {
    QTemporaryDir dir;
    SpeechCache cache(dir.path());
    fill(cache, 30'000);                    // 1,500 files, 43 MiB
    const QByteArray audio(66'150, '\x10'); // 1.5 s of speech
    int n = 0;
    for (auto _ : state)
        cache.storeNow(audio, keyOf(100'000 + (n++ % 8)));
}
BENCHMARK(BM_StoreWithinTheLimit)->Unit(benchmark::kMillisecond);

void BM_StoreThatPrunes(benchmark::State& state) {
    QTemporaryDir dir;
    SpeechCache cache(dir.path());
    const QByteArray audio(66'150, '\x10');
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fill(cache, 36'000); // 1,500 files, 51.5 MiB: over the limit
        state.ResumeTiming();
        cache.storeNow(audio, keyOf(200'000 + n++));
    }
}
BENCHMARK(BM_StoreThatPrunes)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LookupHit(benchmark::State& state) {
    QTemporaryDir dir;
    SpeechCache cache(dir.path());
    fill(cache, 30'000);
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.readNow(keyOf(n++ % kFiles)));
}
BENCHMARK(BM_LookupHit)->Unit(benchmark::kMicrosecond);

} // namespace
