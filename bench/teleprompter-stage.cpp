// The teleprompter stage under load: a 5,000-word script at 26 points in a
// 600 × 180 stage. Measures one drawn frame while the script plays, a full
// re-layout after a text-size step, and counts the timer wake-ups of a
// paused stage over a second of idle event loop (there must be none).
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench/teleprompter-stage
#include "bench/QtBenchmarkMain.h"
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStage.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStore.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace Quorvel;

namespace {

QString script(int words) {
    static const char* kWords[] = {"the",  "quick", "brown",  "fox",   "jumps",  "over", "lazy",
                                   "dog",  "while", "camera", "rolls", "steady", "eyes", "on",
                                   "lens", "speak", "slowly", "and",   "clear",  "notch"};
    QString text;
    text.reserve(words * 6);
    for (int i = 0; i < words; ++i) {
        text += QLatin1String(kWords[i % 20]);
        text += (i % 97 == 96) ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text;
}

struct Stage {
    QTemporaryDir dir;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    TeleprompterStore store{defaults, *clock};
    std::unique_ptr<TeleprompterStage> stage;

    Stage() {
        store.setScript(script(5000));
        stage = std::make_unique<TeleprompterStage>(store, QColor(255, 120, 200));
        stage->resize(600, 180);
        stage->show();
        QApplication::processEvents();
    }
};

void stagePaint(benchmark::State& state) {
    Stage s;
    s.store.play();
    s.clock->advance(30); // well into the script
    QImage frame(600, 180, QImage::Format_ARGB32_Premultiplied);
    auto* view = s.stage->scriptView();
    for (auto _ : state) {
        s.clock->advance(1.0 / 60);
        frame.fill(Qt::black);
        view->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["contentHeight"] = s.store.contentHeight();
}
BENCHMARK(stagePaint)->Unit(benchmark::kMillisecond);

void relayoutAfterSizeStep(benchmark::State& state) {
    Stage s;
    double step = 2;
    for (auto _ : state) {
        s.store.stepFontSize(step); // the stage lays the script out again
        step = -step;
    }
    state.counters["layouts"] = s.stage->scriptView()->layouts();
}
BENCHMARK(relayoutAfterSizeStep)->Unit(benchmark::kMillisecond);

// Counts every timer event the process receives.
class TimerCounter : public QObject {
public:
    int count = 0;
    QObject* ignored = nullptr; // the benchmark's own one-second timer

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Timer && receiver != ignored) {
            ++count;
            if (qEnvironmentVariableIsSet("QUORVEL_BENCH_TRACE"))
                qInfo("timer on %s", receiver->metaObject()->className());
        }
        return false;
    }
};

void pausedWakeups(benchmark::State& state) {
    Stage s;
    s.store.play();
    s.clock->advance(5);
    s.store.pause();
    {
        // The control bar brightens for 0.3 s after the pause; let it settle.
        QEventLoop settle;
        QTimer::singleShot(600, &settle, &QEventLoop::quit);
        settle.exec();
    }
    TimerCounter counter;
    QApplication::instance()->installEventFilter(&counter);
    for (auto _ : state) {
        QEventLoop loop;
        QTimer second;
        second.setSingleShot(true);
        counter.ignored = &second;
        QObject::connect(&second, &QTimer::timeout, &loop, &QEventLoop::quit);
        second.start(1000);
        loop.exec();
    }
    QApplication::instance()->removeEventFilter(&counter);
    state.counters["wakeups"] = counter.count;
    state.counters["driverTicking"] = AnimationDriver::shared().isTicking();
}
BENCHMARK(pausedWakeups)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return runQtBenchmarks(argc, argv);
}
