#include "tests/support/SinkInputEvents.h"

#include "tests/support/WaitFor.h"

#include <QCoreApplication>

namespace QuorvelTest {

SinkInputEvents::~SinkInputEvents() {
    process_.kill();
    process_.waitForFinished(2000);
}

QByteArray SinkInputEvents::events() {
    QCoreApplication::processEvents();
    events_ += process_.readAllStandardOutput();
    return events_;
}

bool SinkInputEvents::start() {
    const QString sink = qEnvironmentVariable("QUORVEL_SESSION_SINK");
    if (sink.isEmpty()) return false;
    process_.start(QStringLiteral("pactl"), {QStringLiteral("subscribe")});
    if (!process_.waitForStarted(5000)) return false;
    // The subscription is in place once a change made now is reported:
    // muting and unmuting the sink, until the server's word on it arrives.
    const auto setMute = [&](const char* on) {
        QProcess::execute(QStringLiteral("pactl"),
                          {QStringLiteral("set-sink-mute"), sink, QString::fromLatin1(on)});
    };
    for (int attempt = 0; attempt < 20; ++attempt) {
        setMute("1");
        setMute("0");
        if (waitFor([&] { return events().contains("' on sink #"); }, 250)) {
            events_.clear();
            return true;
        }
    }
    return false;
}

int SinkInputEvents::opened() {
    return int(events().count("Event 'new' on sink-input #"));
}

} // namespace QuorvelTest
