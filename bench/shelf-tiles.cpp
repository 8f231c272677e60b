// The File Shelf holding 10,000 items: how long the tool takes to show
// them, how much memory that costs, and one scroll step through the grid.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench/shelf-tiles
#include "bench/QtBenchmarkMain.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Shelf/ShelfStore.h"
#include "Quorvel/Tools/Shelf/ShelfTool.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

using namespace Quorvel;

namespace {

constexpr int kItems = 10000;

// Resident memory of this process, in kB.
long residentKB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

struct Shelf {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    LiveStatus live;
    std::unique_ptr<ShelfStore> store;
    ShelfThumbnails thumbnails;

    Shelf() {
        const QString root = dir.filePath(QStringLiteral("Shelf"));
        for (int i = 0; i < kItems; ++i) {
            const QString folder = QStringLiteral("%1/ITEM%2").arg(root).arg(i, 5, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            QFile f(folder + QStringLiteral("/file %1.txt").arg(i));
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
        store = std::make_unique<ShelfStore>(root, defaults, live);
        store->reload(std::nullopt);
        for (int i = 0; i < 5; ++i) {
            store->waitUntilIdle();
            QApplication::processEvents();
        }
    }
};

void showTenThousandItems(benchmark::State& state) {
    Shelf s;
    long addedKB = -1;
    std::size_t tiles = 0;
    for (auto _ : state) {
        const long before = residentKB();
        auto tool = std::make_unique<ShelfTool>(*s.store, s.thumbnails);
        tool->resize(640, 300);
        tool->show();
        QApplication::processEvents();
        state.PauseTiming();
        if (addedKB < 0) addedKB = residentKB() - before; // the first showing: nothing cached yet
        tiles = tool->tiles().size();
        tool.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["items"] = double(s.store->items().size());
    state.counters["tilesMade"] = double(tiles);
    state.counters["addedMB"] = double(addedKB) / 1024.0;
}
BENCHMARK(showTenThousandItems)->Unit(benchmark::kMillisecond);

void scrollStepThroughTenThousand(benchmark::State& state) {
    Shelf s;
    ShelfTool tool(*s.store, s.thumbnails);
    tool.resize(640, 300);
    tool.show();
    QApplication::processEvents();
    QScrollBar* bar = tool.scrollArea()->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = (value + 126) % std::max(1, bar->maximum());
        bar->setValue(value);
        QApplication::processEvents();
    }
    state.counters["tilesMade"] = double(tool.tiles().size());
}
BENCHMARK(scrollStepThroughTenThousand)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runQtBenchmarks(argc, argv);
}
