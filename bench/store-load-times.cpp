// How long large stores hold the main thread when the notch starts and
// when the To-dos tool is first shown. Prints one JSON object per case:
//
// - a 300 MB clipboard history (beyond what 200 capped entries can need):
//   refused by its size, moved aside, never read;
// - the largest history that can be written, 200 entries at the entry cap;
// - 5,000 to-dos: loading the list and the first switch to the tool
//   (construction, first layout and first paint).
//
// "main_ms" is the time the main thread is held; "loaded_ms" is until the
// history is in, off the main thread. Limits: the notch waits for no history
// (main_ms well under 1000), and the first switch takes at most 100 ms.
#include "ClipboardBenchFixtures.h"
#include "QuorvelKit/Clipboard/ClipboardHistory.h"
#include "QuorvelKit/Todos/TodoItem.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"
#include "Quorvel/Tools/Todos/TodoStore.h"
#include "Quorvel/Tools/Todos/TodosTool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

using namespace Quorvel;
using QuorvelKit::ClipEntry;
using QuorvelKit::ClipKind;

namespace {

using QuorvelBench::QuietClipboard;
using QuorvelBench::uuid;

// `count` entries whose texts are `textBytes` long.
std::string history(int count, std::size_t textBytes) {
    std::vector<ClipEntry> entries;
    for (int i = 0; i < count; ++i) {
        std::string text(textBytes, char('a' + i % 26));
        entries.push_back(
            ClipEntry::make(uuid(i), ClipKind::text, std::move(text), QuorvelKit::Date{}, "Editor"));
    }
    return QuorvelKit::ClipHistoryFile::encode(entries);
}

void clipboardCase(const char* name, const QString& path) {
    QuietClipboard board;
    LiveStatus live;
    ClipboardStore store(board, {}, live, path);
    QElapsedTimer timer;
    timer.start();
    store.start();
    const double mainMs = double(timer.nsecsElapsed()) / 1e6;
    while (store.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double loadedMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("{\"case\":\"%s\",\"main_ms\":%.3f,\"loaded_ms\":%.1f,\"entries\":%zu,\"moved_aside\":%s}\n",
                name, mainMs, loadedMs, store.items().size(),
                store.movedAsidePath().isEmpty() ? "false" : "true");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;

    {
        // 300 MB of history: 200 entries of 1.5 MB each, as an older version
        // (no entry cap) could write.
        const QString path = dir.filePath(QStringLiteral("big-clipboard.json"));
        std::ofstream(path.toStdString(), std::ios::binary) << history(200, 1'500'000);
        clipboardCase("clipboard history of 300 MB", path);
    }
    {
        // The largest history the capped writer makes: 200 entries, each
        // as large as the cap lets it be.
        const std::size_t text = (QuorvelKit::ClipboardHistory::kMaxEntryBytes - 512) / 2;
        const QString path = dir.filePath(QStringLiteral("full-clipboard.json"));
        std::ofstream(path.toStdString(), std::ios::binary) << history(200, text);
        clipboardCase("clipboard history of 200 capped entries", path);
    }
    {
        std::vector<QuorvelKit::TodoItem> items;
        for (int i = 0; i < 5000; ++i)
            items.push_back({uuid(i), "Task number " + std::to_string(i), i % 7 == 0, i % 11 == 0,
                             QuorvelKit::Date::fromUnix(1'700'000'000 + i)});
        const QString path = dir.filePath(QStringLiteral("todos.json"));
        std::ofstream(path.toStdString(), std::ios::binary) << QuorvelKit::TodoList::encode(items);
        LiveStatus live;
        QElapsedTimer timer;
        timer.start();
        TodoStore store(path, &live);
        const double loadMs = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        TodosTool tool(store);
        tool.resize(640, 300);
        tool.show();
        QCoreApplication::processEvents();
        (void)tool.grab(); // the first paint
        const double switchMs = double(timer.nsecsElapsed()) / 1e6;
        std::printf(
            "{\"case\":\"5000 to-dos\",\"load_ms\":%.1f,\"first_switch_ms\":%.1f,\"rows_made\":%zu}\n",
            loadMs, switchMs, tool.rows().size());
    }
    return 0;
}
