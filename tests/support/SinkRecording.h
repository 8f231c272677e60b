#pragma once
// Records the session's null sink (QUORVEL_SESSION_SINK, which the session
// harness makes the sound server's default) through its monitor, as 16-bit
// mono samples, so a test hears what a program played.
#include <QByteArray>
#include <QProcess>

namespace QuorvelTest {

class SinkRecording {
public:
    static constexpr int kRate = 22050;
    ~SinkRecording();
    // Starts recording; false when the session has no sink or the recorder
    // did not start.
    [[nodiscard]] bool start();
    // Everything recorded so far.
    const QByteArray& recorded();
    // How many bytes have been recorded so far (a mark to listen from).
    qsizetype mark() { return recorded().size(); }
    // The loudest tenth of a second (RMS, 0 … 1) recorded after byte `from`.
    double loudest(qsizetype from);
    // Whether the last `ms` milliseconds recorded are quiet: what was played
    // earlier has passed through the sound server.
    bool quietFor(int ms);

private:
    QProcess process_;
    QByteArray recorded_;
};

} // namespace QuorvelTest
