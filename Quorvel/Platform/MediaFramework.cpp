#include "Quorvel/Platform/MediaFramework.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <dlfcn.h>

namespace Quorvel::MediaFramework {

namespace {

// The framework's start is safe from any thread and a no-op when already
// done, so Qt's own start later finds it done. It is reached by name because
// only its runtime library is installed, and Qt's multimedia plug-in loads
// that same library.
class Start : public QObject {
    Q_OBJECT
public:
    static Start& instance() {
        static QPointer<Start> one;
        if (!one) one = new Start(QCoreApplication::instance());
        return *one;
    }

    bool ready() const { return ready_; }

    void whenReady(QObject* context, std::function<void()> ready) {
        if (ready_) {
            ready();
            return;
        }
        connect(this, &Start::started, context, std::move(ready), Qt::SingleShotConnection);
        if (thread_) return;
        thread_ = QThread::create([] {
            void* library = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
            if (!library) return;
            using Init = int (*)(int*, char***, void**);
            if (auto init = reinterpret_cast<Init>(::dlsym(library, "gst_init_check")))
                init(nullptr, nullptr, nullptr);
            // The library stays loaded: Qt's plug-in uses the started framework.
        });
        thread_->setObjectName(QStringLiteral("media start"));
        connect(thread_, &QThread::finished, this, [this] {
            ready_ = true;
            Q_EMIT started();
        });
        thread_->start(QThread::LowPriority);
    }

    ~Start() override {
        // Quitting while the framework indexes: its thread ends first.
        if (thread_) thread_->wait();
    }

Q_SIGNALS:
    void started();

private:
    using QObject::QObject;

    QThread* thread_ = nullptr;
    bool ready_ = false;
};

} // namespace

void whenStarted(QObject* context, std::function<void()> ready) {
    Start::instance().whenReady(context, std::move(ready));
}

bool started() {
    return Start::instance().ready();
}

} // namespace Quorvel::MediaFramework

#include "MediaFramework.moc"
