#pragma once
// Whether the user seems to be in a call. On Linux a call shows as a live
// recording stream on the sound server (PulseAudio, or PipeWire's PulseAudio
// service): a stream that records from a source and is not corked (paused),
// from an application other than this one. Any program that records counts
// the same way: the sound server cannot tell a call from a voice memo.
//
// Asked without waiting: refresh() asks the sound server on a worker thread
// (one short connection, no sound server is ever started) and the answer
// lands later; inCall() is the last answer. Without a sound server the
// answer is "not in a call".
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel {

class SerialQueue;

class CallActivity : public QObject {
    Q_OBJECT
public:
    // One recording stream as the sound server lists it.
    struct Recording {
        bool corked = false;
        std::optional<long long> pid; // the recording process, when the stream says
        std::string application;      // its name, for diagnostics
        friend bool operator==(const Recording&, const Recording&) = default;
    };
    // The recording streams now, blocking; none when no sound server
    // answers within the time limit.
    using Probe = std::function<std::optional<std::vector<Recording>>()>;

    static constexpr int kTimeoutMs = 2000;

    // `probe`: the session's sound server by default; tests pass their own.
    explicit CallActivity(Probe probe = soundServer(kTimeoutMs), QObject* parent = nullptr);
    ~CallActivity() override;

    void refresh();
    bool inCall() const { return inCall_; }
    // Whether the last question reached a sound server.
    bool answered() const { return answered_; }
    // Waits for the question under way (tests).
    void waitForAnswer();

    // A live recording of another process among `streams`.
    static bool liveElsewhere(const std::vector<Recording>& streams, long long ownPid);
    // The session's sound server (PULSE_SERVER, or the user's runtime
    // folder), asked within `timeoutMs`.
    static Probe soundServer(int timeoutMs = kTimeoutMs);

Q_SIGNALS:
    void changed();

private:
    Probe probe_;
    std::unique_ptr<SerialQueue> queue_;
    bool inCall_ = false;
    bool answered_ = false;
    bool asking_ = false;
};

} // namespace Quorvel
