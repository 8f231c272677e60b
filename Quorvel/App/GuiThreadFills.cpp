// Qt's software painter (Qt 6.4) splits every fill, blend and image
// conversion of more than about a hundred rows into slices, hands them to
// the global thread pool and waits until all are done. For a panel frame
// the hand-over (a wake-up, a switch of thread, a wait) costs more than
// the slices: the interface thread sits idle while one helper thread
// paints (a later tool switch: about 200 ms of CPU with the hand-over,
// 170 ms without; the System tool at rest: 28 ms a second, 13 without).
//
// The application binary therefore runs those slices where they are handed
// over: a function given to the global pool from the interface thread runs
// at once, on that thread, before start() returns. Pools of our own, and
// the global pool used from any other thread, work as Qt made them. So
// nothing of ours may hand the global pool work from the interface thread
// that it expects to run in the background: blocking work has its
// SerialQueue or a thread of its own.
//
// Only the application binary (and its test) is linked with this file,
// never the relay launcher.
#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <cstdlib>
#include <dlfcn.h>
#include <functional>

namespace {

using Start = void (*)(QThreadPool*, std::function<void()>, int);

// Qt's own QThreadPool::start(std::function<void()>, int), found behind
// this binary's definition below.
Start qtStart() {
    static const Start real =
        reinterpret_cast<Start>(dlsym(RTLD_NEXT, "_ZN11QThreadPool5startESt8functionIFvvEEi"));
    if (!real) std::abort(); // no QtCore behind the binary: nothing could run
    return real;
}

bool onInterfaceThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

// The executable's definition comes first in the dynamic lookup, so the
// painter's calls from QtGui reach this one.
void QThreadPool::start(std::function<void()> functionToRun, int priority) {
    if (this == QThreadPool::globalInstance() && onInterfaceThread()) {
        functionToRun();
        return;
    }
    qtStart()(this, std::move(functionToRun), priority);
}
