#pragma once
// AppInstance on the D-Bus session bus: the name is requested without
// queueing, so a second owner learns at once that it is second; the two
// calls are exported at the object path, and every caller must run as this
// user (a session bus is the user's own, but nothing else should steer the
// notch or feed it sign-in URLs).
#include "Quorvel/Platform/AppInstance.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

namespace Quorvel {

class DBusAppInstance : public QObject, public AppInstance, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.quorvel.Quorvel")
public:
    // A hand-over that carries more words than this is refused whole.
    static constexpr int kMaxWords = 256;
    // How long a second start waits for the first to answer.
    static constexpr int kForwardTimeoutMs = 5000;

    // Claims the name on `bus` (the session bus unless a test passes its own).
    static std::unique_ptr<DBusAppInstance> claim(QDBusConnection bus = QDBusConnection::sessionBus());
    ~DBusAppInstance() override;

    Role role() const override { return role_; }
    void setRequests(Requests requests) override;
    bool forward(const QList<QUrl>& urls) override;

public Q_SLOTS:
    Q_SCRIPTABLE void OpenURLs(const QStringList& urls);
    Q_SCRIPTABLE void Toggle();

private:
    explicit DBusAppInstance(QDBusConnection bus);
    bool callerIsThisUser();

    QDBusConnection bus_;
    Role role_ = Role::alone;
    bool exported_ = false;
    Requests requests_;
};

} // namespace Quorvel
