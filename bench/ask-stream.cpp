// Ask streaming a long answer: 65,000 characters arrive as 8-character
// pieces at 200 pieces a second (about 40 s), each one a snapshot of the
// whole answer so far, the way the model layer hands them on. The tool is
// on screen (the offscreen platform unless QT_QPA_PLATFORM says otherwise,
// the real animation driver and its frame timer); what counts is the
// processor time over the stream as a share of one core, of the main thread
// and of the whole process (every thread, painting included).
//
//   build/bench/ask-stream [characters] [pieces-per-second] [limit-seconds] [paragraphs|one]
//
// "one" streams the answer as a single paragraph with no break at all.
//
// A view that cannot keep up stretches the stream: after limit-seconds
// (300 by default) the stream is cut short and the figures say how far it
// got.
#include "Quorvel/Platform/LanguageModel.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Ask/AskTool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

using namespace Quorvel;

namespace {

class StreamedAnswer : public ModelAnswer {
public:
    using ModelAnswer::ModelAnswer;
    void abort() override { Q_EMIT finished({ModelOutcome::Kind::cancelled, {}, {}}); }
    void push(const QString& whole) { Q_EMIT snapshot(whole); }
    void end() { Q_EMIT finished({ModelOutcome::Kind::answered, {}, {}}); }
};

class StreamingModel : public LanguageModel {
public:
    StreamedAnswer* last = nullptr;
    void probe(QObject* context, std::function<void(ModelProbe)> done) override {
        QTimer::singleShot(0, context, [done] { done({QuorvelKit::AskAvailability::available, "bench"}); });
    }
    ModelAnswer* answer(const QString&, const QString&, const QString&, QObject* parent) override {
        last = new StreamedAnswer(parent);
        return last;
    }
};

// Prose in paragraphs of a few sentences, as a long answer reads, or as
// one paragraph.
QString answerText(int characters, bool paragraphs) {
    static const char* kWords[] = {"the",     "model",  "answers", "with",  "a",     "long",     "list",
                                   "of",      "steps",  "that",    "cover", "every", "detail",   "you",
                                   "asked",   "about,", "and",     "then",  "some",  "examples", "follow.",
                                   "Because", "it",     "streams", "each",  "word",  "arrives",  "quickly."};
    QString text;
    text.reserve(characters);
    int i = 0;
    while (text.size() < characters) {
        text += QLatin1String(kWords[i % 28]);
        ++i;
        text += (paragraphs && i % 70 == 0) ? QStringLiteral("\n\n") : QStringLiteral(" ");
    }
    text.truncate(characters);
    return text;
}

double cpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int characters = argc > 1 ? std::max(8, std::atoi(argv[1])) : 65000;
    const int rate = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const int limit = argc > 3 ? std::max(1, std::atoi(argv[3])) : 300;
    const bool paragraphs = !(argc > 4 && std::strcmp(argv[4], "one") == 0);
    constexpr int kPiece = 8;

    StreamingModel model;
    LiveStatus status;
    AskTool tool(model, status, QColor(0, 200, 255));
    tool.resize(620, 240);
    tool.show();
    {
        QEventLoop settle;
        QTimer::singleShot(1500, &settle, &QEventLoop::quit);
        settle.exec();
    }
    if (tool.availability() != QuorvelKit::AskAvailability::available) {
        std::fprintf(stderr, "the model did not answer its check\n");
        return 1;
    }

    const QString text = answerText(characters, paragraphs);
    tool.setPrompt(QStringLiteral("Explain everything."));
    tool.send(QuorvelKit::AskAction::ask);
    StreamedAnswer* answer = model.last;

    QEventLoop loop;
    QTimer pieces;
    pieces.setTimerType(Qt::PreciseTimer);
    pieces.setInterval(1000 / rate);
    int sent = 0, snapshots = 0;
    QElapsedTimer wall;
    QObject::connect(&pieces, &QTimer::timeout, [&] {
        sent = std::min(int(text.size()), sent + kPiece);
        answer->push(text.left(sent));
        ++snapshots;
        if (sent >= text.size() || wall.elapsed() > qint64(limit) * 1000) {
            pieces.stop();
            answer->end();
            loop.quit();
        }
    });
    const double cpuStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    wall.start();
    pieces.start();
    loop.exec();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
    const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;

    if (tool.answer() != text.left(sent)) {
        std::fprintf(stderr, "the answer shown is not the answer streamed\n");
        return 1;
    }
    // Figures never depend on the locale Qt has set: QString::number.
    const QString line =
        QStringLiteral("{\"shape\": \"%1\", \"platform\": \"%2\", \"characters\": %3, \"streamed\": %4, "
                       "\"snapshots\": %5, \"pieces_per_second_asked\": %6, \"wall_seconds\": %7, "
                       "\"main_thread_cpu_seconds\": %8, \"cpu_percent_of_one_core\": %9, ")
            .arg(paragraphs ? QStringLiteral("paragraphs") : QStringLiteral("one"),
                 QGuiApplication::platformName())
            .arg(characters)
            .arg(sent)
            .arg(snapshots)
            .arg(rate)
            .arg(QString::number(seconds, 'f', 2), QString::number(cpu, 'f', 2),
                 QString::number(100.0 * cpu / seconds, 'f', 1)) +
        QStringLiteral("\"process_cpu_seconds\": %1, \"process_cpu_percent_of_one_core\": %2}")
            .arg(QString::number(process, 'f', 2), QString::number(100.0 * process / seconds, 'f', 1));
    std::puts(line.toUtf8().constData());
    return 0;
}
