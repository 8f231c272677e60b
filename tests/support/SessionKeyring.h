#pragma once
// Whether the session's real keyring can be reached: inside the session
// harness there is a bus and secret-tool to look at what was stored.
#include <QDBusConnection>
#include <QStandardPaths>
#include <QString>

namespace QuorvelTest {

inline bool keyringAvailable() {
    return QDBusConnection::sessionBus().isConnected() &&
           !QStandardPaths::findExecutable("secret-tool").isEmpty();
}

} // namespace QuorvelTest
