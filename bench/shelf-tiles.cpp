// The File Shelf holding 10,000 items: how long the tool takes to show
// them, how much memory that costs, and one scroll step through the grid.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench/shelf-tiles
//
// `shelf-tiles --visits [ITEMS]` shows a shelf of ITEMS (100,000 by default)
// five times, as five visits to the tool, and prints the process's resident
// size after each; it fails when a later visit holds more than 1.2 times
// what the first or the second did.
#include "bench/QtBenchmarkMain.h"
#include "Quorvel/Foundation/MemoryTuning.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Shelf/ShelfStore.h"
#include "Quorvel/Tools/Shelf/ShelfTool.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Quorvel;

namespace {

constexpr int kItems = 10000;
int argc_ = 0;
char** argv_ = nullptr;

// Resident memory of this process, in kB.
long residentKB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Threads of this process, or those of them whose name starts with `prefix`.
int threads(const QString& prefix = {}) {
    int n = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).startsWith(prefix)) ++n;
    }
    return n;
}

// Where a shelf of many items is made: in memory where the system offers a
// folder there, as making and removing 100,000 folders on a disk takes
// minutes.
QString scratch() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return (shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath()) +
           QStringLiteral("/quorvel-shelf-XXXXXX");
}

struct Shelf {
    QTemporaryDir dir{scratch()};
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    LiveStatus live;
    std::unique_ptr<ShelfStore> store;
    ShelfThumbnails thumbnails;

    explicit Shelf(int items = kItems) {
        const QString root = dir.filePath(QStringLiteral("Shelf"));
        for (int i = 0; i < items; ++i) {
            // Named as the store names them: a folder per item named by a
            // UUID, holding the copy under its own name.
            const QString folder =
                QStringLiteral("%1/%2-5A1F-4C2B-9D3E-%3")
                    .arg(root, QStringLiteral("%1").arg(unsigned(i) * 2654435761u, 8, 16, QLatin1Char('0')).toUpper(),
                         QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0')));
            QDir().mkpath(folder);
            static const char* kNames[] = {"Quarterly report %1.pdf", "notes %1.txt", "Screenshot %1.png",
                                           "invoice-%1.pdf", "photo %1.jpg"};
            QFile f(folder + QLatin1Char('/') + QString::fromLatin1(kNames[i % 5]).arg(i));
            f.open(QIODevice::WriteOnly);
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

// Five visits to a long shelf: each makes the tool, shows it (which looks
// at the shelf again), draws it and closes it, as the panel does. Prints
// the resident size after each visit; 0 when the visits stay within 1.2
// times each other (see the end).
int visits(int items) {
    QApplication app(argc_, argv_);
    // The painter's helper threads, as the application sets them.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QElapsedTimer made;
    made.start();
    Shelf s(items);
    std::printf("{\"items\":%zu,\"made_s\":%.1f,\"rss_mb_before\":%.1f}\n", s.store->items().size(),
                double(made.elapsed()) / 1000, double(residentKB()) / 1024);
    std::vector<double> after;
    for (int visit = 1; visit <= 5; ++visit) {
        QElapsedTimer timer;
        timer.start();
        double shownMs = 0;
        {
            ShelfTool tool(*s.store, s.thumbnails);
            tool.resize(640, 300);
            tool.show();
            QApplication::processEvents();
            s.store->waitUntilIdle();
            QApplication::processEvents();
            s.thumbnails.waitUntilIdle();
            QApplication::processEvents();
            (void)tool.grab();
            shownMs = double(timer.nsecsElapsed()) / 1e6;
        }
        QApplication::processEvents();
        // Between two visits the user is elsewhere for a while: the
        // shelf's worker threads end once idle, and the next visit starts
        // new ones, as in the application.
        QElapsedTimer idle;
        idle.start();
        while (threads(QStringLiteral("quorvel-")) > 0 && idle.elapsed() < 10000) {
            QApplication::processEvents();
            QThread::msleep(50);
        }
        after.push_back(double(residentKB()) / 1024);
        std::printf("{\"visit\":%d,\"ms\":%.0f,\"rss_mb\":%.1f,\"threads\":%d}\n", visit, shownMs,
                    after.back(), threads());
        std::fflush(stdout);
    }
    // The bound: the fifth visit within 1.2 times the second. The
    // allocator may keep a visit's leftovers from the first visit on, so
    // every later visit is held to 1.2 times the first as well.
    const double fifthOverSecond = after[4] / after[1];
    const double mostOverFirst = *std::max_element(after.begin() + 1, after.end()) / after[0];
    std::printf("{\"fifth_over_second\":%.3f,\"most_over_first\":%.3f,\"limit\":1.2}\n", fifthOverSecond,
                mostOverFirst);
    return fifthOverSecond <= 1.2 && mostOverFirst <= 1.2 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--visits") == 0) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // The allocator as the application sets it up.
        MemoryTuning::apply();
        argc_ = 1;
        argv_ = argv;
        return visits(argc > 2 ? std::atoi(argv[2]) : 100000);
    }
    return runQtBenchmarks(argc, argv);
}
