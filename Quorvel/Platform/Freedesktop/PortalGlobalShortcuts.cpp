/*
 * Binds the toggle key through the desktop portal's global shortcuts and falls back to another
 * registrar when that fails; the other keys go straight to the fallback. The first grab() of the
 * toggle key starts a chain: CreateSession, its Response signal, BindShortcuts, its Response
 * signal, then Stage::bound. Only one such request is awaited at a time, and stage_ tells
 * onResponse which one was answered. Once bound, Activated and Deactivated signals reach the
 * handler as press and release. An error at any step ends in fail(), which takes the fallback grab
 * if the key is still wanted.
 */
#include "Quorvel/Platform/Freedesktop/PortalGlobalShortcuts.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QList>
#include <QPair>

namespace Quorvel {

namespace {

constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

// One shortcut as BindShortcuts takes it: an id and its properties.
using Shortcut = QPair<QString, QVariantMap>;
using Shortcuts = QList<Shortcut>;

// The portal's answer names the session as a string in some versions and
// as an object path in others.
QString pathText(const QVariant& value) {
    // Any type other than these two gives an empty string, which the check on the session path
    // then rejects.
    if (value.userType() == qMetaTypeId<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
    if (value.userType() == QMetaType::QString) return value.toString();
    return {};
}

} // namespace

} // namespace Quorvel

// The macro specialises a template in the global namespace, so Quorvel is closed around it. It
// must also come before the first use of these types in a QVariant.
Q_DECLARE_METATYPE(Quorvel::Shortcut)
Q_DECLARE_METATYPE(Quorvel::Shortcuts)

namespace Quorvel {

// Blocks for up to kProbeTimeoutMs. An error reply means the interface cannot be used here; the
// version number itself is not looked at.
bool PortalGlobalShortcuts::offered(QDBusConnection bus) {
    if (!bus.isConnected()) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QLatin1String(kInterface) << QStringLiteral("version");
    const QDBusMessage answer = bus.call(get, QDBus::Block, kProbeTimeoutMs);
    return answer.type() == QDBusMessage::ReplyMessage;
}

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection bus, std::unique_ptr<HotkeyRegistrar> fallback)
    : bus_(std::move(bus)), fallback_(std::move(fallback)) {
    // Without this registration QtDBus cannot marshal the shortcut list that bind() sends.
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<Shortcuts>();
    // Only the portal's own signals: the bus checks the sender against the
    // name's owner, and each handler checks the session and the shortcut.
    for (const char* member : {"Activated", "Deactivated"})
        bus_.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                     QLatin1String(member), this, SLOT(onShortcutSignal(QDBusMessage)));
}

PortalGlobalShortcuts::~PortalGlobalShortcuts() {
    stopListening();
    if (!session_.isEmpty()) {
        // The portal ends the session with the connection anyway; saying so
        // frees it at once.
        bus_.asyncCall(QDBusMessage::createMethodCall(QLatin1String(kService), session_,
                                                      QStringLiteral("org.freedesktop.portal.Session"),
                                                      QStringLiteral("Close")));
    }
}

void PortalGlobalShortcuts::setHandler(Handler handler) {
    // Copied here before the move, so both the portal and the fallback report to the same handler.
    handler_ = handler;
    if (fallback_) fallback_->setHandler(std::move(handler));
}

// For the toggle key, true can mean that the binding has only begun. If it fails later, fail()
// takes the fallback grab without a new call from here.
bool PortalGlobalShortcuts::grab(Key key) {
    if (key != Key::toggle) return fallback_ && fallback_->grab(key);
    wanted_ = true;
    switch (stage_) {
    case Stage::idle:
        createSession();
        return stage_ != Stage::failed || fallbackHolds_;
    case Stage::failed:
        // Nothing sets the stage back to idle, so the portal is not tried again after a failure;
        // only the fallback is.
        if (!fallbackHolds_ && fallback_) fallbackHolds_ = fallback_->grab(Key::toggle);
        return fallbackHolds_;
    default:
        return true; // bound once per run; a pending binding completes on its own
    }
}

void PortalGlobalShortcuts::ungrab(Key key) {
    if (key != Key::toggle) {
        if (fallback_) fallback_->ungrab(key);
        return;
    }
    // The portal binding stays in place and ours() ignores its signals from now on. A later grab()
    // therefore only has to set the flag again.
    wanted_ = false;
    if (fallbackHolds_ && fallback_) fallback_->ungrab(Key::toggle);
    fallbackHolds_ = false;
}

void PortalGlobalShortcuts::setStage(Stage stage) {
    if (stage_ == stage) return;
    // Stored before the signal goes out, so a slot that reads the stage sees the new one.
    stage_ = stage;
    Q_EMIT stageChanged(stage);
}

void PortalGlobalShortcuts::fail(const char* why) {
    stopListening();
    qWarning("quorvel: the desktop's global shortcuts are not available (%s); using the X11 key grab", why);
    setStage(Stage::failed);
    // If the key was released while the binding was pending, nothing is grabbed now; a later
    // grab() gets the fallback through Stage::failed.
    if (wanted_ && !fallbackHolds_ && fallback_) fallbackHolds_ = fallback_->grab(Key::toggle);
}

void PortalGlobalShortcuts::createSession() {
    setStage(Stage::creating);
    // The session's token is separate from the request's own: with the counter at 0, the session
    // gets quorvel1 and request() then takes quorvel2.
    request(QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), QStringLiteral("quorvel%1").arg(++tokens_)}});
}

void PortalGlobalShortcuts::bind() {
    setStage(Stage::binding);
    // The list holds a single shortcut, whose id is what ours() compares in incoming signals. The
    // trigger is only a preference; the one in force is read from the answer.
    const Shortcuts shortcuts{{QLatin1String(kShortcutId),
                               {{QStringLiteral("description"), QStringLiteral("Open or close the notch")},
                                {QStringLiteral("preferred_trigger"), QLatin1String(kPreferredTrigger)}}}};
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString()}, {});
}

void PortalGlobalShortcuts::request(const QString& method, const QList<QVariant>& arguments,
                                    QVariantMap options) {
    const QString token = QStringLiteral("quorvel%1").arg(++tokens_);
    options.insert(QStringLiteral("handle_token"), token);
    // The request object's path follows from our name and the token.
    QString sender = bus_.baseService().mid(1);
    // For the connection :1.42 and the token quorvel2, the path ends in request/1_42/quorvel2.
    // Listening starts before the call is sent, so a quick answer is not missed.
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    listenForResponse(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));

    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kInterface), method);
    QList<QVariant> all = arguments;
    // The portal's methods take the options last, after their own arguments.
    all.append(options);
    call.setArguments(all);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        // This reply only confirms that the request was accepted. The outcome comes in the
        // Response signal, so success does not move the stage here.
        if (reply.isError()) {
            fail(qPrintable(reply.error().message()));
            return;
        }
        // An older portal may have picked another request path.
        const QString path = reply.value().path();
        if (path != responsePath_) listenForResponse(path);
    });
}

// Drops the previous subscription first, so at most one request path is listened to.
void PortalGlobalShortcuts::listenForResponse(const QString& path) {
    stopListening();
    responsePath_ = path;
    bus_.connect(QLatin1String(kService), path, QLatin1String(kRequestInterface), QStringLiteral("Response"),
                 this, SLOT(onResponse(uint, QVariantMap)));
}

void PortalGlobalShortcuts::stopListening() {
    // An empty path means nothing is subscribed, which makes repeated calls harmless.
    if (responsePath_.isEmpty()) return;
    bus_.disconnect(QLatin1String(kService), responsePath_, QLatin1String(kRequestInterface),
                    QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
    responsePath_.clear();
}

void PortalGlobalShortcuts::onResponse(uint response, const QVariantMap& results) {
    // Must come before bind(), which subscribes to the next request; stopping afterwards would
    // cancel that new subscription.
    stopListening();
    if (response != 0) {
        // 1: the user said no; 2: the desktop could not do it.
        fail(response == 1 ? "the binding was declined" : "the portal refused the request");
        return;
    }
    if (stage_ == Stage::creating) {
        session_ = pathText(results.value(QStringLiteral("session_handle")));
        // The session is closed again by this path: it must be the portal's.
        if (!session_.startsWith(QLatin1String("/org/freedesktop/portal/desktop/session/"))) {
            // Cleared so that the destructor does not send Close to a path outside the portal's
            // sessions.
            session_.clear();
            fail("the portal named no session");
            return;
        }
        bind();
        return;
    }
    if (stage_ == Stage::binding) {
        const QDBusArgument list = results.value(QStringLiteral("shortcuts")).value<QDBusArgument>();
        Shortcuts bound;
        // Without a marshalled array in the answer nothing is extracted, and the trigger text
        // stays as it was.
        if (list.currentType() == QDBusArgument::ArrayType) list >> bound;
        // The text comes from the desktop and is cut to 80 characters before it is stored and
        // logged.
        for (const Shortcut& s : bound)
            if (s.first == QLatin1String(kShortcutId))
                trigger_ = s.second.value(QStringLiteral("trigger_description")).toString().left(80);
        qInfo("quorvel: the notch's shortcut is bound by the desktop%s%s", trigger_.isEmpty() ? "" : ": ",
              qPrintable(trigger_));
        setStage(Stage::bound);
    }
}

// Signals count only while the binding is complete and the key is wanted. Both the session and the
// id must match, since the subscription itself does not filter by either.
bool PortalGlobalShortcuts::ours(const QDBusObjectPath& session, const QString& id) const {
    return stage_ == Stage::bound && wanted_ && session.path() == session_ &&
           id == QLatin1String(kShortcutId);
}

void PortalGlobalShortcuts::onShortcutSignal(const QDBusMessage& signal) {
    // Read by hand: a peer's malformed arguments are ignored, never trusted.
    const QList<QVariant> args = signal.arguments();
    // The types are checked before the values are read; arguments beyond the first two are
    // ignored.
    if (args.size() < 2 || args.at(0).userType() != qMetaTypeId<QDBusObjectPath>() ||
        args.at(1).userType() != QMetaType::QString)
        return;
    if (!ours(args.at(0).value<QDBusObjectPath>(), args.at(1).toString()) || !handler_) return;
    // One slot serves both signals, so the member name decides between press and release.
    if (signal.member() == QLatin1String("Activated"))
        handler_(Key::toggle, true);
    else if (signal.member() == QLatin1String("Deactivated"))
        handler_(Key::toggle, false);
}

} // namespace Quorvel
