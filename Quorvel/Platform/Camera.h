#pragma once
// The camera the Mirror tool shows: which cameras exist, whether this user
// may open one, and a capture session with exactly one input and no
// output but the picture handed to a video sink. Nothing is recorded.
//
// Qt Multimedia 6.4 has no permission prompt: a camera whose device node
// exists but cannot be opened by this user reads as denied, and access is
// never "not determined". Tests install a fake backend.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QVideoSink;

namespace Quorvel {

struct CameraDevice {
    QByteArray id;
    QString name;           // shown to the user
    bool front = false;     // faces the user
    bool preferred = false; // the desktop's default camera
};

class CameraBackend : public QObject {
    Q_OBJECT
public:
    enum class Access { authorized, notDetermined, denied };

    using QObject::QObject;
    ~CameraBackend() override = default;

    // Readies what the backend needs before its first use; `ready` runs on
    // the main thread once it may be used without a long wait, at once when
    // it already may. A backend gone before then never calls it.
    virtual void prepare(std::function<void()> ready) { ready(); }

    // In the order the system lists them.
    virtual std::vector<CameraDevice> devices() const = 0;
    virtual Access access(const CameraDevice& device) const = 0;
    // Asks the user; `answer` runs later on the main thread.
    virtual void requestAccess(std::function<void(bool granted)> answer) = 0;
    // Makes `device` the session's one input; false when the device cannot
    // be opened. Called at most once while it has an input.
    virtual bool attach(const CameraDevice& device) = 0;
    virtual bool hasInput() const = 0;
    virtual bool isRunning() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Where the picture goes; nullptr: nowhere.
    virtual void setVideoSink(QVideoSink* sink) = 0;

    // The backend of this system (Qt Multimedia).
    static std::unique_ptr<CameraBackend> system();

Q_SIGNALS:
    // A camera was plugged in or removed.
    void devicesChanged();
    // The camera told to run could not start, or stopped by itself (busy,
    // taken by another application, unplugged, not supported). The backend
    // has let go of it: it has no input and is not running.
    void failed();
};

} // namespace Quorvel
