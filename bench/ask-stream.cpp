// Ask streaming a long answer: 65,000 characters arrive as 8-character
// pieces at 200 pieces a second (about 40 s), each one a snapshot of the
// whole answer so far, the way the model layer hands them on. The tool is
// on screen (offscreen platform, the real animation driver and its frame
// timer); what counts is the main thread's processor time over the stream,
// as a share of one core.
//
//   QT_QPA_PLATFORM=offscreen build/bench/ask-stream [characters] [pieces-per-second] [limit-seconds]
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
#include <QTimer>

#include <cstdio>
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

// Prose in paragraphs of a few sentences, as a long answer reads.
QString answerText(int characters) {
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
        text += (i % 70 == 0) ? QStringLiteral("\n\n") : QStringLiteral(" ");
    }
    text.truncate(characters);
    return text;
}

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int characters = argc > 1 ? std::max(8, std::atoi(argv[1])) : 65000;
    const int rate = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const int limit = argc > 3 ? std::max(1, std::atoi(argv[3])) : 300;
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

    const QString text = answerText(characters);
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
    const double cpuStart = threadSeconds();
    wall.start();
    pieces.start();
    loop.exec();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = threadSeconds() - cpuStart;

    if (tool.answer() != text.left(sent)) {
        std::fprintf(stderr, "the answer shown is not the answer streamed\n");
        return 1;
    }
    // Figures never depend on the locale Qt has set: QString::number.
    const QString line = QStringLiteral("{\"characters\": %1, \"streamed\": %2, \"snapshots\": %3, "
                                        "\"pieces_per_second_asked\": %4, \"wall_seconds\": %5, "
                                        "\"main_thread_cpu_seconds\": %6, \"cpu_percent_of_one_core\": %7}")
                             .arg(characters)
                             .arg(sent)
                             .arg(snapshots)
                             .arg(rate)
                             .arg(QString::number(seconds, 'f', 2), QString::number(cpu, 'f', 2),
                                  QString::number(100.0 * cpu / seconds, 'f', 1));
    std::puts(line.toUtf8().constData());
    return 0;
}
