#pragma once
// A login manager for tests: answers Inhibit with the write end of a pipe,
// as the real one hands out a lock that lasts while the caller keeps the
// descriptor open. The test reads the other end: end-of-file there means
// the caller let the lock go.
#include <QDBusContext>
#include <QDBusError>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace QuorvelTest {

class FakeLoginManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLoginManager() override {
        for (int fd : locks)
            ::close(fd);
    }

    std::mutex lock;
    QStringList calls;
    // Our ends of the locks handed out, in order.
    std::vector<int> locks;
    std::atomic<bool> refuse{false};

    // Whether the caller still holds lock number `i`.
    bool held(std::size_t i) {
        std::lock_guard g(lock);
        if (i >= locks.size()) return false;
        pollfd p{locks[i], POLLIN, 0};
        if (::poll(&p, 1, 0) < 0) return false;
        return (p.revents & (POLLHUP | POLLIN)) == 0;
    }

    // Whether lock number `i` is let go within `ms`. The reply that handed
    // the lock out holds a copy of its descriptor until the bus connection
    // has sent it, so on a busy machine the end-of-file can trail the
    // caller's close by a moment.
    bool letGo(std::size_t i, int ms = 2000) {
        int fd = -1;
        {
            std::lock_guard g(lock);
            if (i >= locks.size()) return false;
            fd = locks[i];
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) < 0) return false;
        return (p.revents & (POLLHUP | POLLIN)) != 0;
    }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Permission denied"));
            return {};
        }
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("no pipe"));
            return {};
        }
        // The reply carries its own copy of the write end.
        QDBusUnixFileDescriptor handed(ends[1]);
        ::close(ends[1]);
        std::lock_guard g(lock);
        calls << QStringList{what, who, why, mode}.join(QLatin1Char('|'));
        locks.push_back(ends[0]);
        return handed;
    }
};

} // namespace QuorvelTest
