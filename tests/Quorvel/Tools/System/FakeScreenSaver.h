#pragma once
// A screensaver service for tests: counts the inhibitions it holds, can
// refuse to release one, and can think for a while before it grants one.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QTimer>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <set>

namespace QuorvelTest {

class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    std::mutex lock;
    std::set<quint32> held;
    QStringList reasons;
    std::atomic<bool> refuseRelease{false};
    std::atomic<int> grantDelayMs{0}; // the inhibition is held from the call, the answer comes later
    std::atomic<int> releases{0};
    quint32 next = 40;

public Q_SLOTS:
    quint32 Inhibit(const QString& application, const QString& reason) {
        std::lock_guard g(lock);
        reasons << application + QStringLiteral(": ") + reason;
        held.insert(next);
        const quint32 cookie = next++;
        if (grantDelayMs > 0) {
            setDelayedReply(true);
            QTimer::singleShot(
                grantDelayMs.load(), this,
                [bus = connection(), answer = message().createReply(cookie)] { bus.send(answer); });
        }
        return cookie;
    }
    void UnInhibit(quint32 cookie) {
        if (refuseRelease) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not now"));
            return;
        }
        std::lock_guard g(lock);
        held.erase(cookie);
        ++releases;
    }
};

} // namespace QuorvelTest
