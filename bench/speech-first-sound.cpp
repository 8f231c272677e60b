// Main-thread cost of speaking a cached sentence: from speak() to the
// moment its audio is handed to the sound device, the wall time and the
// CPU time the main thread spent (the cache read runs on the cache's own
// thread and is not counted). Run inside tests/harness/with-session for a
// real sound server; without one the output is not opened and only the
// speaker's own path is measured. Prints one JSON object.
#include "Quorvel/Features/Voice/SpeechOutput.h"
#include "Quorvel/Features/Voice/VoiceSpeaker.h"
#include "Quorvel/Features/Voice/VoiceUsageMeter.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "QuorvelKit/Voice/SpeechAudio.h"
#include "QuorvelKit/Voice/SpokenText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace Quorvel;

namespace {

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Marks {
    double cpuAtSpeak = 0;
    double cpuAtWrite = 0;
    qint64 nsAtWrite = 0;
    bool written = false;
    bool deviceOpened = false;
};

// The system output, noting when the first piece reaches it.
class TimedOutput final : public SpeechOutput {
public:
    TimedOutput(Marks& marks, QElapsedTimer& clock)
        : marks_(marks), clock_(clock), inner_(makeSystemSpeechOutput()) {
        inner_->onPieceHeard = [this] {
            if (onPieceHeard) onPieceHeard();
        };
    }
    bool start() override {
        marks_.deviceOpened = inner_->start();
        return true;
    }
    void append(const QByteArray& pcm) override {
        if (marks_.deviceOpened) inner_->append(pcm);
        if (!marks_.written) {
            marks_.written = true;
            marks_.nsAtWrite = clock_.nsecsElapsed();
            marks_.cpuAtWrite = threadCpuMs();
        }
    }
    void stop() override { inner_->stop(); }

private:
    Marks& marks_;
    QElapsedTimer& clock_;
    std::unique_ptr<SpeechOutput> inner_;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    auto cache = std::make_shared<SpeechCache>(dir.filePath(QStringLiteral("VoiceCache")));
    const QString text = QStringLiteral("Your next meeting starts in ten minutes.");
    const std::string spoken = QuorvelKit::SpokenText::normalize(text.toStdString());
    {
        QDir().mkpath(cache->folder());
        QFile file(cache->pathFor(QString::fromStdString(QuorvelKit::SpeechAudio::cacheKey(spoken))));
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write(QByteArray(2 * 22'050, '\0')); // a second of silence
    }
    Marks marks;
    QElapsedTimer clock;
    clock.start();
    VoiceUsageMeter meter(defaults, Clock::shared().now(), [] { return QuorvelKit::Calendar("UTC"); });
    VoiceSpeakerSetup setup;
    setup.usage = &meter;
    setup.cache = cache;
    setup.defaults = &defaults;
    setup.loadKey = [] { return std::optional<QString>(); };
    setup.makeOutput = [&] { return std::make_unique<TimedOutput>(marks, clock); };
    VoiceSpeaker speaker(std::move(setup));

    constexpr int kRuns = 40;
    std::vector<double> wallMs, cpuMs;
    for (int i = 0; i < kRuns; ++i) {
        marks.written = false;
        const qint64 start = clock.nsecsElapsed();
        marks.cpuAtSpeak = threadCpuMs();
        speaker.speak(text);
        // Blocked waits for the cache's answer cost the main thread no CPU.
        while (!marks.written)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        wallMs.push_back((marks.nsAtWrite - start) / 1e6);
        cpuMs.push_back(marks.cpuAtWrite - marks.cpuAtSpeak);
        speaker.stop();
        QCoreApplication::processEvents();
    }
    std::printf("{\"runs\": %d, \"device\": %s, \"wall_ms_median\": %.3f, \"wall_ms_max\": %.3f, "
                "\"main_cpu_ms_median\": %.3f, \"main_cpu_ms_max\": %.3f}\n",
                kRuns, marks.deviceOpened ? "true" : "false", median(wallMs),
                *std::max_element(wallMs.begin(), wallMs.end()), median(cpuMs),
                *std::max_element(cpuMs.begin(), cpuMs.end()));
    return 0;
}
