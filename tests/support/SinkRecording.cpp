/*
 * Runs parec on the monitor of the sink named in QUORVEL_SESSION_SINK and measures how loud the
 * captured samples are. loudest() and quietFor() first pull the recorder's new output through
 * recorded() into one growing buffer, so a byte offset taken earlier with mark() still points at
 * the same moment.
 */
#include "tests/support/SinkRecording.h"

#include "tests/support/WaitFor.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace QuorvelTest {

namespace {

// The RMS (0 … 1) of `frames` samples from byte `at`.
double rms(const QByteArray& pcm, qsizetype at, qsizetype frames) {
    double sum = 0;
    for (qsizetype i = 0; i < frames; ++i) {
        // Samples are little-endian. Going through quint8 stops a low byte of 0x80 or more from
        // sign-extending over the high byte: 00 80 becomes 0x8000, which is -32768, or -1.0 after
        // scaling.
        const auto s = static_cast<qint16>(static_cast<quint8>(pcm[at + 2 * i]) |
                                           (static_cast<quint8>(pcm[at + 2 * i + 1]) << 8));
        sum += (s / 32768.0) * (s / 32768.0);
    }
    return frames > 0 ? std::sqrt(sum / double(frames)) : 0;
}

} // namespace

SinkRecording::~SinkRecording() {
    process_.kill();
    process_.waitForFinished(2000);
}

bool SinkRecording::start() {
    const QByteArray sink = qgetenv("QUORVEL_SESSION_SINK");
    if (sink.isEmpty()) return false;
    process_.start(QStringLiteral("parec"),
                   {QStringLiteral("--device=%1.monitor").arg(QString::fromUtf8(sink)),
                    QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRate),
                    QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20"), QStringLiteral("--raw")});
    // An idle null sink's monitor streams silence: recording has begun once
    // the first bytes are in.
    return process_.waitForStarted(5000) && waitFor([this] { return mark() > 0; }, 5000);
}

const QByteArray& SinkRecording::recorded() {
    QCoreApplication::processEvents();
    recorded_ += process_.readAllStandardOutput();
    return recorded_;
}

double SinkRecording::loudest(qsizetype from) {
    const QByteArray& pcm = recorded();
    const qsizetype window = kRate / 10;
    double best = 0;
    // Windows overlap by half, on whole samples.
    const qsizetype start = std::max<qsizetype>(0, from + (from & 1));
    // A window is 2205 samples (4410 bytes) and the step is 2205 + 1 = 2206 bytes, even so that it
    // lands on a sample. With less than one whole window after `from`, the result stays 0.
    for (qsizetype at = start; at + 2 * window <= pcm.size(); at += window + (window & 1))
        best = std::max(best, rms(pcm, at, window));
    return best;
}

bool SinkRecording::quietFor(int ms) {
    const QByteArray& pcm = recorded();
    const qsizetype frames = qsizetype(kRate) * ms / 1000;
    // Drops a half-received sample at the end, then goes back two bytes a frame: 200 ms is 4410
    // frames, 8820 bytes. A shorter recording makes this negative and counts as not quiet.
    const qsizetype at = (pcm.size() & ~qsizetype(1)) - 2 * frames;
    return at >= 0 && rms(pcm, at, frames) < 0.001;
}

} // namespace QuorvelTest
