/*
 * Decides which running start owns the service name and carries URLs and toggles to that owner.
 * claim() settles the role once, and the rest depends on it: a secondary passes its URLs on with
 * forward(), which arrive in the primary's OpenURLs(). Both exported slots check the caller first,
 * then run the handlers stored by setRequests(), so requests that come before those are set are
 * dropped.
 */
#include "Quorvel/Platform/Freedesktop/DBusAppInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>

#include <unistd.h>

namespace Quorvel {

DBusAppInstance::DBusAppInstance(QDBusConnection bus) : bus_(std::move(bus)) {}

DBusAppInstance::~DBusAppInstance() {
    if (exported_) bus_.unregisterObject(QLatin1String(kObjectPath));
    if (role_ == Role::primary && bus_.isConnected() && bus_.interface())
        bus_.interface()->unregisterService(QLatin1String(kServiceName));
}

// The result is never null; role() tells how the claim went. It stays alone when there is no bus
// or the request fails, and becomes secondary when the bus answers that the name was not granted.
std::unique_ptr<DBusAppInstance> DBusAppInstance::claim(QDBusConnection bus) {
    std::unique_ptr<DBusAppInstance> instance(new DBusAppInstance(bus));
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon) {
        qWarning("quorvel: no D-Bus session bus; a second start will not find this one");
        return instance;
    }
    // The object first, so a call that comes the moment the name is ours
    // finds someone to answer it.
    instance->exported_ = bus.registerObject(QLatin1String(kObjectPath), QLatin1String(kInterface),
                                             instance.get(), QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        daemon->registerService(QLatin1String(kServiceName), QDBusConnectionInterface::DontQueueService,
                                QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        instance->role_ = Role::primary;
        if (!instance->exported_)
            qWarning("quorvel: %s is taken on the session bus; URLs and Toggle cannot reach this start",
                     kObjectPath);
        return instance;
    }
    // Without the name this start must not answer calls. Clearing exported_ keeps the destructor
    // from unregistering the path a second time.
    if (instance->exported_) {
        bus.unregisterObject(QLatin1String(kObjectPath));
        instance->exported_ = false;
    }
    if (!reply.isValid()) {
        qWarning("quorvel: could not ask for %s on the session bus: %s", kServiceName,
                 qPrintable(reply.error().message()));
        return instance; // alone: better a notch nobody can reach than none
    }
    instance->role_ = Role::secondary;
    return instance;
}

void DBusAppInstance::setRequests(Requests requests) {
    requests_ = std::move(requests);
}

// True means the primary replied, not that it opened anything: a list with no usable URL still
// gets a normal reply. An error reply, such as for 257 words, or no reply in time gives false.
bool DBusAppInstance::forward(const QList<QUrl>& urls) {
    if (role_ != Role::secondary) return false;
    QStringList words;
    for (const QUrl& url : urls)
        words << url.toString(QUrl::FullyEncoded);
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kServiceName), QLatin1String(kObjectPath),
                                       QLatin1String(kInterface), QStringLiteral("OpenURLs"));
    call << words;
    const QDBusMessage answer = bus_.call(call, QDBus::Block, kForwardTimeoutMs);
    return answer.type() == QDBusMessage::ReplyMessage;
}

// Works only while a slot is running, since message() is the call being handled. The uid comes
// from the bus daemon rather than the caller, and a direct call within the process passes. On
// false the error reply is already sent, so slots just return.
bool DBusAppInstance::callerIsThisUser() {
    if (!calledFromDBus()) return true;
    const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
    if (uid.isValid() && uid.value() == ::getuid()) return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Quorvel answers only its own user."));
    return false;
}

void DBusAppInstance::OpenURLs(const QStringList& words) {
    if (!callerIsThisUser()) return;
    if (words.size() > kMaxWords) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Too many URLs."));
        return;
    }
    const QList<QUrl> urls = AppInstance::urls(words);
    if (!urls.isEmpty() && requests_.openUrls) requests_.openUrls(urls);
}

void DBusAppInstance::Toggle() {
    if (!callerIsThisUser()) return;
    if (requests_.toggle) requests_.toggle();
}

} // namespace Quorvel
