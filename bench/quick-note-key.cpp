// One key typed into a 4 MB Quick Note, as the user sees it: the key event
// through the editor, the view's own work for the change, and the repaint
// that follows. The counts of the footer are made off the main thread; the
// second figure is how long they take to catch up with a change.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench/quick-note-key
#include "bench/QtBenchmarkMain.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Notes/QuickNoteFile.h"
#include "Quorvel/Tools/Notes/QuickNoteTool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QThread>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace Quorvel;

namespace {

// About `bytes` of prose in lines of some sixty characters.
QByteArray note(qsizetype bytes) {
    static const char* kWords[] = {"the",    "quick", "brown", "fox",    "jumps", "over", "lazy",
                                   "dog",    "call",  "Sam",   "about",  "the",   "trip", "on",
                                   "Friday", "oat",   "milk",  "lemons", "and",   "notes"};
    QByteArray text;
    text.reserve(bytes + 64);
    int i = 0, line = 0;
    while (text.size() < bytes) {
        const QByteArray w(kWords[i++ % 20]);
        text += w;
        line += int(w.size()) + 1;
        if (line > 60) {
            text += '\n';
            line = 0;
        } else {
            text += ' ';
        }
    }
    return text;
}

struct Note {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    LiveStatus live;
    std::unique_ptr<QuickNoteFile> file;
    std::unique_ptr<QuickNoteTool> tool;

    explicit Note(qsizetype bytes) {
        QFile f(dir.filePath(QStringLiteral("note.txt")));
        f.open(QIODevice::WriteOnly);
        f.write(note(bytes));
        f.close();
        file = std::make_unique<QuickNoteFile>(dir.filePath(QStringLiteral("note.txt")));
        tool = std::make_unique<QuickNoteTool>(*file, defaults, live);
        tool->resize(600, 260);
        tool->show();
        QApplication::processEvents();
        // A long note is read on a worker: wait until it is there.
        const int characters = int(QString::fromUtf8(note(bytes)).size()) + 1;
        for (int i = 0; i < 100000 && tool->editor()->document()->characterCount() != characters; ++i) {
            QApplication::processEvents();
            QThread::msleep(1);
        }
        tool->waitForCounts();
        tool->editor()->setFocus();
    }
    void key(Qt::Key k, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(tool->editor(), &press);
        QApplication::sendEvent(tool->editor(), &release);
        QApplication::processEvents(); // the repaint
    }
};

void keyIn4MBNote(benchmark::State& state) {
    Note n(4 * 1024 * 1024);
    int i = 0;
    for (auto _ : state) {
        if (++i % 2)
            n.key(Qt::Key_A, QStringLiteral("a"));
        else
            n.key(Qt::Key_Backspace, QString());
    }
    state.counters["noteBytes"] = double(n.tool->text().size());
}
BENCHMARK(keyIn4MBNote)->Unit(benchmark::kMillisecond);

void countsCatchUpIn4MBNote(benchmark::State& state) {
    Note n(4 * 1024 * 1024);
    for (auto _ : state) {
        n.key(Qt::Key_A, QStringLiteral("a"));
        n.tool->waitForCounts();
        state.PauseTiming();
        n.key(Qt::Key_Backspace, QString());
        n.tool->waitForCounts();
        state.ResumeTiming();
    }
}
BENCHMARK(countsCatchUpIn4MBNote)->Unit(benchmark::kMillisecond);

// The first show of the largest note the tool takes in (10 MB), as a
// switch to the tool does it: what the interface thread does for the
// first frame (`firstFrameMs`), and the longest turn of its event loop
// after that until the whole note is shown and drawn (`takeNoteMs`; work
// on other threads is not counted). The time is the larger of the two:
// the longest the interface thread is held. `leaveMs`: the view leaving
// the screen and going, as a switch to another tool does.
void firstShowOf10MBNote(benchmark::State& state) {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    LiveStatus live;
    const QString path = dir.filePath(QStringLiteral("note.txt"));
    const QByteArray bytes = note(10 * 1000 * 1000);
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    const int characters = int(QString::fromUtf8(bytes).size()) + 1; // and the document's last separator
    QuickNoteFile file(path);
    double firstFrame = 0, takeNote = 0, leave = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto tool = std::make_unique<QuickNoteTool>(file, defaults, live);
        tool->resize(600, 260);
        tool->show();
        QApplication::processEvents();
        (void)tool->grab();
        const double first = double(timer.nsecsElapsed()) / 1e6;
        double longest = 0;
        for (int turn = 0; turn < 100000; ++turn) {
            timer.restart();
            QApplication::processEvents();
            const bool shown = tool->editor()->document()->characterCount() == characters;
            if (shown) (void)tool->grab();
            longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
            if (shown) break;
            QThread::msleep(1);
        }
        firstFrame += first;
        takeNote += longest;
        state.SetIterationTime(std::max(first, longest) / 1000);
        state.PauseTiming();
        tool->waitForCounts();
        timer.restart();
        tool->hide();
        tool.reset();
        QApplication::processEvents();
        leave += double(timer.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["firstFrameMs"] = benchmark::Counter(firstFrame, benchmark::Counter::kAvgIterations);
    state.counters["takeNoteMs"] = benchmark::Counter(takeNote, benchmark::Counter::kAvgIterations);
    state.counters["leaveMs"] = benchmark::Counter(leave, benchmark::Counter::kAvgIterations);
}
BENCHMARK(firstShowOf10MBNote)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    return runQtBenchmarks(argc, argv);
}
