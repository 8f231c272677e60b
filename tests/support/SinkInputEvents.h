#pragma once
// The sound server's own word on what was played to it: its events
// (`pactl subscribe`), counting the sink inputs opened on it, one for each
// sound stream a program hands it.
#include <QByteArray>
#include <QProcess>

namespace QuorvelTest {

class SinkInputEvents {
public:
    ~SinkInputEvents();
    // Starts listening; true once the server's events arrive (a change
    // made to the session's sink for the purpose has been reported).
    [[nodiscard]] bool start();
    // Sink inputs opened since start().
    int opened();

private:
    QByteArray events();
    QProcess process_;
    QByteArray events_;
};

} // namespace QuorvelTest
