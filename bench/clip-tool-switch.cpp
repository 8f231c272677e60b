// The switch to a full Clipboard tool: the rows made, laid out and first
// drawn for the largest history the app accepts. Prints one JSON object
// per case with the first switch, a switch back after another tool was
// shown, and the process's peak memory.
//
// - 200 entries at the entry cap (about 128,000 characters each);
// - 200 entries of 20 KB;
// - 200 entries of one short line, for scale.
//
// A small tool is shown first, so the process's own start (fonts, styles,
// the first window) is not counted. Limit: a switch takes at most 100 ms,
// as for the other tools.
#include "ClipboardBenchFixtures.h"
#include "QuorvelKit/Clipboard/ClipboardHistory.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"
#include "Quorvel/Tools/Clipboard/ClipboardTool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

#include <sys/resource.h>

using namespace Quorvel;
using QuorvelKit::ClipEntry;
using QuorvelKit::ClipKind;

namespace {

using QuorvelBench::QuietClipboard;
using QuorvelBench::uuid;

// Words of prose, so the rows wrap and cut at spaces as real text does.
std::string text(std::size_t bytes, int seed) {
    static const char* words[] = {"the ", "notch ", "keeps ", "what ", "you ", "copied ", "today, ", "and "};
    std::string out;
    out.reserve(bytes + 8);
    for (int i = seed; out.size() < bytes; ++i)
        out += words[i % 8];
    out.resize(bytes);
    return out;
}

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

void switchCase(const char* name, const QString& path, std::size_t bytes) {
    {
        std::vector<ClipEntry> entries;
        for (int i = 0; i < 200; ++i)
            entries.push_back(ClipEntry::make(uuid(i), ClipKind::text, text(bytes, i),
                                              QuorvelKit::Date::fromUnix(1'800'000'000 - i * 60), "Editor"));
        std::ofstream(path.toStdString(), std::ios::binary) << QuorvelKit::ClipHistoryFile::encode(entries);
    }
    QuietClipboard board;
    LiveStatus live;
    ClipboardStore store(board, {}, live, path);
    store.start();
    store.waitUntilLoaded();

    // The process's first tool pays for fonts, styles and the first
    // window: a small one is shown first, so the figures are the rows'.
    {
        QTemporaryDir warmDir;
        const QString warmPath = warmDir.filePath(QStringLiteral("warm.json"));
        std::ofstream(warmPath.toStdString(), std::ios::binary)
            << QuorvelKit::ClipHistoryFile::encode({ClipEntry::make(
                   uuid(0), ClipKind::text, "warm", QuorvelKit::Date::fromUnix(1'800'000'000), "Editor")});
        ClipboardStore warmStore(board, {}, live, warmPath);
        warmStore.start();
        warmStore.waitUntilLoaded();
        ClipboardTool warm(warmStore);
        warm.resize(640, 300);
        warm.show();
        QCoreApplication::processEvents();
        (void)warm.grab();
    }

    const long peakBefore = peakMegabytes();
    QWidget other;
    other.resize(640, 300);
    QElapsedTimer timer;
    timer.start();
    auto* tool = new ClipboardTool(store);
    tool->resize(640, 300);
    tool->show();
    QCoreApplication::processEvents();
    (void)tool->grab();
    const double first = msSince(timer);

    // Away to another tool and back: the rows are there, shown and drawn again.
    tool->hide();
    other.show();
    QCoreApplication::processEvents();
    timer.restart();
    other.hide();
    tool->show();
    QCoreApplication::processEvents();
    (void)tool->grab();
    const double again = msSince(timer);
    std::printf("{\"case\":\"%s\",\"rows\":%zu,\"first_switch_ms\":%.1f,\"switch_back_ms\":%.1f,"
                "\"peak_rss_mb_before\":%ld,\"peak_rss_mb\":%ld}\n",
                name, tool->rows().size(), first, again, peakBefore, peakMegabytes());
    std::fflush(stdout);
    delete tool;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Clock::install(std::make_shared<VirtualClock>(QuorvelKit::Date::fromUnix(1'800'000'000)));
    QTemporaryDir dir;
    // Each case in a process of its own gives its own peak: pass the case's name.
    const std::string only = argc > 1 ? argv[1] : "";
    const std::size_t capped = (QuorvelKit::ClipboardHistory::kMaxEntryBytes - 512) / 2;
    if (only.empty() || only == "short")
        switchCase("200 short entries", dir.filePath(QStringLiteral("short.json")), 40);
    if (only.empty() || only == "20k")
        switchCase("200 entries of 20 KB", dir.filePath(QStringLiteral("20k.json")), 20'000);
    if (only.empty() || only == "capped")
        switchCase("200 entries at the entry cap", dir.filePath(QStringLiteral("capped.json")), capped);
    Clock::install(nullptr);
    return 0;
}
