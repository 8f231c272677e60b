#pragma once
// A screensaver service for tests: counts the inhibitions it holds and can
// refuse to release one.
#include <QDBusContext>
#include <QDBusError>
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
    quint32 next = 40;

public Q_SLOTS:
    quint32 Inhibit(const QString& application, const QString& reason) {
        std::lock_guard g(lock);
        reasons << application + QStringLiteral(": ") + reason;
        held.insert(next);
        return next++;
    }
    void UnInhibit(quint32 cookie) {
        if (refuseRelease) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not now"));
            return;
        }
        std::lock_guard g(lock);
        held.erase(cookie);
    }
};

} // namespace QuorvelTest
