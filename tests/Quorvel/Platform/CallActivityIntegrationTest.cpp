// A call in progress read from the harness's own sound server: a real
// recording stream of another program makes it true, and it ends with the
// stream; the recording process itself is never in a call of its own.
#include "tests/support/SessionPromise.h"
#include "Quorvel/Platform/CallActivity.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Quorvel;

namespace {

bool soundServerRuns() {
    return qEnvironmentVariableIsSet("QUORVEL_SESSION_SINK");
}

// Asks again and again until the answer is `wanted` or a few seconds have
// passed: the sound server lists a stream a moment after it starts.
bool settlesTo(CallActivity& calls, bool wanted, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    do {
        calls.refresh();
        calls.waitForAnswer();
        if (calls.answered() && calls.inCall() == wanted) return true;
        QThread::msleep(50);
    } while (t.elapsed() < ms);
    return false;
}

class Recorder {
public:
    explicit Recorder(const QStringList& extra = {}) {
        QStringList args{"--device=" + qEnvironmentVariable("QUORVEL_SESSION_SINK") + ".monitor", "--raw"};
        args += extra;
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start("parec", args);
    }
    bool started() { return process_.waitForStarted(5000); }
    long long pid() const { return process_.processId(); }
    void stop() {
        process_.kill();
        process_.waitForFinished(3000);
    }
    ~Recorder() { stop(); }

private:
    QProcess process_;
};

} // namespace

TEST(CallActivityIntegration, AnotherProgramsRecordingIsACallUntilItEnds) {
    QUORVEL_NEEDS(soundServerRuns(), "sound");
    CallActivity calls;
    ASSERT_TRUE(settlesTo(calls, false));

    {
        Recorder recorder;
        ASSERT_TRUE(recorder.started());
        EXPECT_TRUE(settlesTo(calls, true));
        recorder.stop();
        EXPECT_TRUE(settlesTo(calls, false));
    }
    // Twice, to see the answer follow each stream rather than stick.
    Recorder again;
    ASSERT_TRUE(again.started());
    EXPECT_TRUE(settlesTo(calls, true));
}

TEST(CallActivityIntegration, TheServerNamesEachRecordingsProcessSoOurOwnIsPassedOver) {
    QUORVEL_NEEDS(soundServerRuns(), "sound");
    Recorder recorder;
    ASSERT_TRUE(recorder.started());
    const long long pid = recorder.pid();
    std::optional<std::vector<CallActivity::Recording>> streams;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        streams = CallActivity::soundServer()();
        if (streams && !streams->empty()) break;
        QThread::msleep(50);
    }
    ASSERT_TRUE(streams);
    ASSERT_EQ(streams->size(), 1u);
    EXPECT_EQ(streams->front().pid, pid);
    EXPECT_FALSE(streams->front().corked);
    // Seen from the recording process itself, it is no call.
    EXPECT_FALSE(CallActivity::liveElsewhere(*streams, pid));
    EXPECT_TRUE(CallActivity::liveElsewhere(*streams, pid + 1));
}

TEST(CallActivityIntegration, NoSoundServerIsNoCall) {
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/quorvel-no-pulse");
    CallActivity calls;
    calls.refresh();
    calls.waitForAnswer();
    EXPECT_FALSE(calls.answered());
    EXPECT_FALSE(calls.inCall());
    if (saved.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", saved);
}
